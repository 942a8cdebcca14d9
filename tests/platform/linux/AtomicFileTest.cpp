/*
 * Checks WriteFileAtomically, RemoveStaleTemporaries and MoveAside against real files in a
 * temporary folder. The first test runs only as root. It sets up links, a FIFO, a folder and
 * another user's file in a sticky world-writable folder. It then checks that every refused path is
 * left as it was, that the reason says why, and that no temporary file remains. The other tests
 * check which leftover temporaries are deleted, and that moving a file aside picks a new name
 * instead of overwriting one.
 */
#include "platform/AtomicFile.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using qv::test::ReadFile;

// The uid that owns the "other user's" links and files; it must differ from root's.
constexpr uid_t kNobody = 65534;

// Every write uses the same text, so any target written by mistake would show it.
bool Write(const std::string& path, std::string& reason)
{
    return qv::WriteFileAtomically(path, "metrics text\n", reason);
}

// Root writing into a shared sticky folder as the watch does, at paths
// another user prepared; the kernel's own rules for links decide.
TEST(AtomicFile, WritesOnlyWhereTheSystemWouldFollowALinkForUs)
{
    // Only root may chown or lchown a file to another user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the writer is checked as root against another user's files";
    qv::test::TempDir dir;
    const std::string pub = dir.Path() + "/pub", secret = dir.Path() + "/secret";
    ASSERT_EQ(::mkdir(pub.c_str(), 01777), 0);
    // mkdir's mode is reduced by the umask, so the sticky world-writable mode is set again with
    // chmod.
    ASSERT_EQ(::chmod(pub.c_str(), 01777), 0);
    std::ofstream(secret) << "root only";
    ::chmod(secret.c_str(), 0600);
    const auto link = [](const std::string& to, const std::string& at, uid_t owner) {
        ASSERT_EQ(::symlink(to.c_str(), at.c_str()), 0);
        // lchown changes the owner of the link itself, which is what the kernel's link rules
        // check.
        ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0);
    };
    link(secret, pub + "/theirs.prom", kNobody);
    link(dir.Path() + "/cron", pub + "/dangling.prom", kNobody);
    ASSERT_EQ(::mkfifo((pub + "/fifo.prom").c_str(), 0644), 0);
    // Root's own link outside the shared folder is followed, so its refusal can only come from the
    // target being a device.
    link("/dev/null", dir.Path() + "/null.prom", 0);
    ASSERT_EQ(::mkdir((dir.Path() + "/folder.prom").c_str(), 0755), 0);
    std::ofstream(pub + "/their-file.prom") << "theirs";
    ASSERT_EQ(::chown((pub + "/their-file.prom").c_str(), kNobody, kNobody), 0);
    const struct
    {
        std::string path, reason;
    } refused[] = {
        {pub + "/theirs.prom", "a link of another user in a shared folder"},
        {pub + "/dangling.prom", "a link of another user in a shared folder"},
        {pub + "/fifo.prom", "not a regular file"},
        {dir.Path() + "/null.prom", "not a regular file"},
        {dir.Path() + "/folder.prom", "Is a directory"},
        {pub + "/their-file.prom", "a file of another user in a shared folder"},
        {dir.Path() + "/no/such/folder.prom", "No such file or directory"},
    };
    for (const auto& [path, why] : refused) {
        std::string reason;
        EXPECT_FALSE(Write(path, reason)) << path;
        EXPECT_NE(reason.find(why), std::string::npos) << path << ": " << reason;
    }
    EXPECT_EQ(ReadFile(secret), "root only");
    // Nothing was created at the dangling link's target.
    EXPECT_FALSE(fs::exists(dir.Path() + "/cron"));
    EXPECT_TRUE(fs::is_fifo(pub + "/fifo.prom"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(ReadFile(pub + "/their-file.prom"), "theirs");
    // No temporary left by any refusal.
    EXPECT_EQ(std::distance(fs::directory_iterator(pub), {}), 4);

    // Our own link, and the folder owner's, are followed: the target is
    // replaced, the link stays, the mode is kept.
    std::ofstream(dir.Path() + "/ours") << "old";
    ::chmod((dir.Path() + "/ours").c_str(), 0640);
    // The link is owned by root, who also owns the folder, so the kernel follows it.
    link(dir.Path() + "/ours", pub + "/ours.prom", 0);
    std::string reason;
    ASSERT_TRUE(Write(pub + "/ours.prom", reason)) << reason;
    EXPECT_TRUE(fs::is_symlink(pub + "/ours.prom"));
    EXPECT_EQ(ReadFile(dir.Path() + "/ours"), "metrics text\n");
    // The 0640 set above (owner read and write, group read) survives the replacement.
    EXPECT_EQ(fs::status(dir.Path() + "/ours").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(AtomicFile, StaleTemporariesOfOursGoAndNothingElseDoes)
{
    qv::test::TempDir dir;
    const std::string state = dir.Path() + "/state.jsonl";
    for (const char* name : {"state.jsonl.qv-ab12cd34", "state.jsonl.qv-zz99zz99", "state.jsonl.backup",
                             "state.jsonl.qv-short", "other.qv-ab12cd34"})
        std::ofstream(dir.Path() + "/" + name) << "x";
    ASSERT_EQ(::mkdir((dir.Path() + "/state.jsonl.qv-0000dir0").c_str(), 0755), 0);
    // The files were just created, so none is older than 60 seconds.
    EXPECT_EQ(qv::RemoveStaleTemporaries(state, 60), 0); // too new to be a killed write's
    // "qv-short" has five characters after the marker, ".backup" has no marker, "other" has a
    // different base name, and the eight-character "0000dir0" is a folder. So the two removed are
    // "ab12cd34" and "zz99zz99", and the suffix may be any eight characters, not only hex digits.
    EXPECT_EQ(qv::RemoveStaleTemporaries(state, 0), 2);
    EXPECT_FALSE(fs::exists(dir.Path() + "/state.jsonl.qv-ab12cd34"));
    for (const char* kept :
         {"state.jsonl.backup", "state.jsonl.qv-short", "other.qv-ab12cd34", "state.jsonl.qv-0000dir0"})
        EXPECT_TRUE(fs::exists(dir.Path() + "/" + kept)) << kept;
}

TEST(AtomicFile, MovingAsideNeverReplacesWhatIsThere)
{
    qv::test::TempDir dir;
    const std::string file = dir.Path() + "/state.jsonl";
    std::ofstream(file) << "first";
    std::string reason;
    // The first move takes the plain suffix.
    EXPECT_EQ(qv::MoveAside(file, ".bad", reason), file + ".bad");
    std::ofstream(file) << "second";
    // With ".bad" taken, the next free name is ".bad.2".
    EXPECT_EQ(qv::MoveAside(file, ".bad", reason), file + ".bad.2");
    EXPECT_EQ(ReadFile(file + ".bad"), "first");
    EXPECT_EQ(ReadFile(file + ".bad.2"), "second");
    // A missing file gives an empty path, with the system's error text as the reason.
    EXPECT_EQ(qv::MoveAside(dir.Path() + "/missing", ".bad", reason), "");
    EXPECT_EQ(reason, "No such file or directory");
}

} // namespace
