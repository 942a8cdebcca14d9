/*
 * Reads the IEEE registry CSV files and the folder's .lastupdate stamp. CsvCursor splits text into
 * records, and ReadRegistryCsv checks the header and each record and cleans the name and street
 * fields. ReadRegistryFile adds a size-bounded read and checks that every row belongs to the
 * expected registry. Any broken record fails the whole file, with error naming the record.
 */
#include "oui/RegistryCsv.h"

#include "platform/BoundedFile.h"
#include "platform/PlainText.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

// Splits text into records of fields by RFC 4180's rules.
class CsvCursor
{
public:
    explicit CsvCursor(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_at >= m_text.size(); }

    // The next record; false on an unclosed quote, text after a closing
    // one, or a field over kMaxRegistryField bytes.
    bool Next(std::vector<std::string>& fields)
    {
        // Read lets a field grow one byte past the limit, so this check is what rejects it.
        if (!Read(fields))
            return false;
        for (const std::string& field : fields)
            if (field.size() > kMaxRegistryField)
                return false;
        return true;
    }

private:
    bool Read(std::vector<std::string>& fields)
    {
        // A record starts as one empty field. Text that ends mid-record returns what was read.
        fields.assign(1, std::string());
        for (;;) {
            if (m_at >= m_text.size())
                return true;
            const char c = m_text[m_at];
            // A quote opens a quoted section only at the start of a field, and only once per
            // field. Anywhere else it is an ordinary character.
            if (c == '"' && fields.back().empty() && !m_quotedDone) {
                if (!ReadQuoted(fields.back()))
                    return false;
                // After the closing quote, only a comma or a line break may follow.
                m_quotedDone = true;
                continue;
            }
            ++m_at;
            if (c == ',') {
                fields.emplace_back();
                m_quotedDone = false;
            } else if (c == '\n' || c == '\r') {
                // CR, LF and CR LF each end one record.
                if (c == '\r' && m_at < m_text.size() && m_text[m_at] == '\n')
                    ++m_at;
                m_quotedDone = false;
                return true;
            } else if (m_quotedDone) {
                return false;
            } else if (fields.back().size() <= kMaxRegistryField) {
                fields.back() += c;
            }
        }
    }

    bool ReadQuoted(std::string& field)
    {
        // Skips the opening quote.
        ++m_at;
        for (;;) {
            const std::size_t quote = m_text.find('"', m_at);
            if (quote == std::string_view::npos)
                return false;
            if (field.size() <= kMaxRegistryField)
                field.append(m_text.substr(m_at, std::min(quote - m_at, kMaxRegistryField + 1)));
            m_at = quote + 1;
            // A doubled quote stands for one quote and the section goes on; for example, "a""b"
            // gives a"b.
            if (m_at < m_text.size() && m_text[m_at] == '"') {
                field += '"';
                ++m_at;
                continue;
            }
            return true;
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    // Set when a field's quoted section closes, and cleared at each comma and at each record's
    // end.
    bool m_quotedDone = false;
};

bool IsUpperHex(const std::string& text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// A street keeps its line breaks, which the document writes as references.
std::string PlainKeepingLines(const std::string& text)
{
    // Each line goes through PlainOnly on its own and its break is kept, so CR LF comes out as CR,
    // an empty segment, then LF.
    std::string plain;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find_first_of("\r\n", at)) != std::string::npos; at = end + 1)
        plain += PlainOnly(std::string_view(text).substr(at, end - at)) + text[end];
    return plain + PlainOnly(std::string_view(text).substr(at));
}

std::string Trimmed(std::string text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.back()))
        text.pop_back();
    std::size_t begin = 0;
    while (begin < text.size() && space(text[begin]))
        ++begin;
    return text.substr(begin);
}

} // namespace

// 0 for any other name, which callers take as an unknown registry.
std::size_t AssignmentDigits(std::string_view registry)
{
    if (registry == "MA-L")
        return 6;
    if (registry == "MA-M")
        return 7;
    if (registry == "MA-S" || registry == "IAB")
        return 9;
    return 0;
}

bool ReadRegistryCsv(std::string_view text, std::vector<RegistryRow>& rows, std::string& error)
{
    // A UTF-8 byte-order mark is skipped.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    CsvCursor cursor(text);
    std::vector<std::string> fields;
    // Only the first two header names are checked, along with the count of four fields.
    if (!cursor.Next(fields) || fields.size() != 4 || fields[0] != "Registry" || fields[1] != "Assignment") {
        error = "not an IEEE registry CSV (no Registry,Assignment header)";
        return false;
    }
    rows.clear();
    // line counts records, starting at 2 after the header, so a quoted field that spans lines
    // still counts once.
    for (std::size_t line = 2; !cursor.AtEnd(); ++line) {
        if (!cursor.Next(fields)) {
            error = "record " + std::to_string(line) + ": broken quoting or a field over " +
                    std::to_string(kMaxRegistryField) + " bytes";
            return false;
        }
        if (fields.size() == 1 && fields[0].empty())
            continue; // a blank line
        if (fields.size() != 4) {
            error =
                "record " + std::to_string(line) + ": " + std::to_string(fields.size()) + " fields, not 4";
            return false;
        }
        const std::size_t digits = AssignmentDigits(fields[0]);
        // For example, MA-M needs exactly seven upper-case hex digits, so both "741ae09" and
        // "741AE0" fail.
        if (digits == 0 || fields[1].size() != digits || !IsUpperHex(fields[1])) {
            error = "record " + std::to_string(line) + ": not an assignment of a known registry";
            return false;
        }
        // Names and streets are shown: what would not show as itself is left out.
        rows.push_back({std::move(fields[0]), std::move(fields[1]), Trimmed(PlainOnly(fields[2])),
                        Trimmed(PlainKeepingLines(fields[3]))});
    }
    return true;
}

bool ReadRegistryFile(const std::string& path, std::string_view registry, std::vector<RegistryRow>& rows,
                      std::string& error)
{
    std::string text;
    // Any result other than ReadFile::Read fails, with error as ReadBoundedFile set it.
    if (ReadBoundedFile(path, kMaxRegistryBytes, text, error) != ReadFile::Read)
        return false;
    if (!ReadRegistryCsv(text, rows, error))
        return false;
    // The file may hold only its own registry. rows keeps what was read even when this check
    // fails.
    for (const RegistryRow& row : rows)
        if (row.registry != registry) {
            error = "holds " + row.registry + " rows, not " + std::string(registry);
            return false;
        }
    if (rows.empty()) {
        error = "no assignments";
        return false;
    }
    return true;
}

long long ReadLastUpdate(const std::string& folder)
{
    std::string text, reason;
    // At most 64 bytes are read. The result is -1 when the stamp cannot be read.
    if (ReadBoundedFile(folder + "/.lastupdate", 64, text, reason) != ReadFile::Read)
        return -1;
    char* end = nullptr;
    // Text after the leading number is ignored. No digits or a negative value gives -1.
    const long long seconds = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || seconds < 0)
        return -1;
    return seconds;
}

} // namespace qv
