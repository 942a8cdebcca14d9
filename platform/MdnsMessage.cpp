/*
 * Builds a multicast DNS question for the PTR record of a reverse name, then reads the matching
 * answer out of a raw response. ReverseName turns an address into the name to ask for.
 * BuildPtrQuery encodes that name label by label behind a header that carries a caller-chosen id.
 * ParsePtrAnswer checks the response's id and flags, skips its questions and walks its answers
 * until a PTR record of class IN owned by the asked name appears. ReadName decodes each name,
 * following compression pointers, and SameName compares the owner with the asked name without
 * regard to case.
 */
#include "platform/MdnsMessage.h"

#include "platform/PlainText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace qv::mdns {

namespace {

constexpr std::uint16_t kTypePtr = 12;
constexpr std::uint16_t kClassIn = 1;
// Caps how many compression pointers one name may follow; pointers must also go backward, so this
// is a second bound on long chains.
constexpr int kMaxJumps = 16;

// Big-endian 16-bit read; the caller must make sure two bytes exist at at.
std::uint16_t Read16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// The name at offset, in dotted text; next is where the name ends in place
// (after its first pointer). Empty optional for anything malformed.
std::optional<std::string> ReadName(const std::uint8_t* message, std::size_t length, std::size_t offset,
                                    std::size_t& next)
{
    std::string name;
    std::size_t at = offset;
    bool jumped = false;
    // jumps counts the pointers followed. jumped records that next is already fixed, because after
    // the first pointer the name's end in place no longer moves.
    for (int jumps = 0;;) {
        if (at >= length)
            return std::nullopt;
        const std::uint8_t size = message[at];
        if ((size & 0xC0) == 0xC0) {
            if (at + 1 >= length || ++jumps > kMaxJumps)
                return std::nullopt;
            // A pointer is two bytes: the low six bits of the first byte and all of the second
            // form an offset, so C0 0C points to offset 12, where the first question's name
            // starts.
            const std::size_t target = static_cast<std::size_t>((size & 0x3F) << 8 | message[at + 1]);
            // Only back: a pointer forward or to itself could loop.
            if (target >= at)
                return std::nullopt;
            if (!jumped)
                next = at + 2;
            jumped = true;
            at = target;
            continue;
        }
        // 0x40 and 0x80 are no label's: a label has at most 63 bytes.
        if ((size & 0xC0) != 0)
            return std::nullopt;
        if (size == 0) {
            if (!jumped)
                next = at + 1;
            return name;
        }
        // The label's bytes must lie inside the message: a label of size 5 at offset 20 needs
        // bytes 21 through 25, so length must be at least 26.
        if (at + 1 + size > length)
            return std::nullopt;
        if (!name.empty())
            name += '.';
        name.append(reinterpret_cast<const char*>(message + at + 1), size);
        // The dotted text, dots included, is held to kMaxName, which also ends any long run of
        // labels reached through pointers.
        if (name.size() > kMaxName)
            return std::nullopt;
        at += 1 + size;
    }
}

// Byte-for-byte comparison after std::tolower in the current C locale; names of different lengths
// never match.
bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::string ReverseName(const IpAddress& addr)
{
    char text[8];
    std::string name;
    if (!addr.IsV6()) {
        const std::uint32_t v4 = addr.V4(); // network order: the first byte is the lowest
        for (int i = 3; i >= 0; --i) {
            std::snprintf(text, sizeof text, "%u.", static_cast<unsigned>((v4 >> (8 * i)) & 0xFF));
            name += text;
        }
        return name + "in-addr.arpa";
    }
    // Each of the 16 bytes, last first, gives two nibble labels with the low nibble first, so a
    // final byte 0xAB starts the name with b.a. and the name has 32 nibble labels before ip6.arpa.
    for (int i = 15; i >= 0; --i) {
        std::snprintf(text, sizeof text, "%x.%x.", addr.V6()[i] & 0x0F, addr.V6()[i] >> 4);
        name += text;
    }
    return name + "ip6.arpa";
}

bool BuildPtrQuery(std::uint16_t id, const std::string& name, std::vector<std::uint8_t>& message)
{
    if (name.empty() || name.size() > kMaxName)
        return false;
    message.clear();
    Put16(message, id);
    Put16(message, 0); // a standard query
    Put16(message, 1); // one question
    // No answer, authority or additional records.
    Put16(message, 0);
    Put16(message, 0);
    Put16(message, 0);
    std::size_t start = 0;
    // start moves one past name.size() after the last label, which ends the loop. An empty label
    // from a leading, doubled or trailing dot refuses the name, as does one over kMaxLabel: "a..b"
    // fails at its second label.
    while (start <= name.size()) {
        const std::size_t dot = std::min(name.find('.', start), name.size());
        const std::size_t size = dot - start;
        if (size == 0 || size > kMaxLabel)
            return false;
        message.push_back(static_cast<std::uint8_t>(size));
        message.insert(message.end(), name.begin() + static_cast<std::ptrdiff_t>(start),
                       name.begin() + static_cast<std::ptrdiff_t>(dot));
        start = dot + 1;
    }
    // The root label ends the name; the question's type and class follow.
    message.push_back(0);
    Put16(message, kTypePtr);
    Put16(message, 0x8000 | kClassIn); // QU: answer by unicast
    return true;
}

std::optional<std::string> ParsePtrAnswer(const std::uint8_t* message, std::size_t length, std::uint16_t id,
                                          const std::string& asked)
{
    // A header is 12 bytes. A reply must carry the same id, have the response bit set in the first
    // flags byte and have a zero response code in the low four bits of the second.
    if (length < 12 || Read16(message) != id || !(message[2] & 0x80) || (message[3] & 0x0F) != 0)
        return std::nullopt;
    const std::uint16_t questions = Read16(message + 4);
    const std::uint16_t answers = Read16(message + 6);
    std::size_t at = 12;
    // Each question is skipped whole: its name, then four bytes of type and class.
    for (std::uint16_t q = 0; q < questions; ++q) {
        std::size_t next = 0;
        if (!ReadName(message, length, at, next) || next + 4 > length)
            return std::nullopt;
        at = next + 4;
    }
    for (std::uint16_t a = 0; a < answers; ++a) {
        std::size_t next = 0;
        const std::optional<std::string> owner = ReadName(message, length, at, next);
        // After the owner name, each answer has ten fixed bytes: type, class, a 32-bit TTL and the
        // data length.
        if (!owner || next + 10 > length)
            return std::nullopt;
        const std::uint16_t type = Read16(message + next);
        const std::uint16_t klass = Read16(message + next + 2) & 0x7FFF; // the cache-flush bit aside
        const std::size_t dataLength = Read16(message + next + 8);
        const std::size_t data = next + 10;
        if (data + dataLength > length)
            return std::nullopt;
        // Records of another type, class or owner are stepped over by their data length. The first
        // matching PTR decides the result, and a bad target refuses the message without looking
        // further.
        if (type == kTypePtr && klass == kClassIn && SameName(*owner, asked)) {
            std::size_t end = 0;
            std::optional<std::string> target = ReadName(message, length, data, end);
            // The target name must end inside this record's data, though its pointers may reach
            // back anywhere earlier in the message.
            if (!target || target->empty() || end > data + dataLength || !IsPlainText(*target))
                return std::nullopt;
            return target;
        }
        at = data + dataLength;
    }
    return std::nullopt;
}

} // namespace qv::mdns
