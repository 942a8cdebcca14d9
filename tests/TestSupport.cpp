/*
 * Gives the tests shared helpers: the test data folder, fixed at build time, and whole-file reads.
 * TempDir makes a unique folder with mkdtemp and removes it with its contents when destroyed.
 * Shell runs a command through popen, collects its standard output and returns its exit code.
 */
#include "tests/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace qv::test {

std::string DataDir()
{
    return QV_TEST_DATA_DIR;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TempDir::TempDir()
{
    // mkdtemp replaces the trailing X characters in place, so the pattern must be a writable
    // buffer; on failure the path stays empty and the destructor does nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-test-XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data()))
        m_strPath = made;
}

TempDir::~TempDir()
{
    if (!m_strPath.empty()) {
        std::error_code ignored;
        // Owner permissions are added first so remove_all can enter folders a test made
        // unreadable; errors are ignored so the destructor never throws.
        std::filesystem::permissions(m_strPath, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_strPath, ignored);
    }
}

} // namespace qv::test

#include "tests/platform/NetnsEnv.h"

#include <cstdio>
#include <sys/wait.h>

namespace qv::test {

int Shell(const std::string& command, std::string* output)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    const int status = ::pclose(pipe);
    if (output)
        *output = text;
    // A command ended by a signal reports -1, the same as a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace qv::test
