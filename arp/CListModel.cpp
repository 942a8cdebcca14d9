/*
 * Keeps every line of the last pass with a numeric address key, and answers a window's questions
 * from indices into those lines. m_byAddress orders the lines by address so SetName can
 * binary-search them; m_shown holds the lines the filter passes, in the user's order, and Show
 * rebuilds it whenever lines, filter or order change. Marks are keyed by address text rather than
 * by line, so they, the filter and the sort survive ReplaceRows.
 */
#include "arp/CListModel.h"

#include "arp/EntryStateText.h"
#include "arp/NameSourceText.h"

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Only A to Z fold; every other byte, including UTF-8 bytes of non-ASCII letters, is compared
// exactly.
char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// The filter arrives already folded from SetFilter, so only the cell's side folds in the
// predicate: filter "Ab" becomes "ab" and matches a cell "xABc".
bool CListModel::Matches(const Line& line) const
{
    const std::string& folded = m_foldedFilter;
    if (folded.empty())
        return true;
    for (int column = 0; column < kColumns; ++column) {
        const std::string& cell = Cell(line, column);
        // Without a letter case plays no part: the library's own search is faster.
        if (m_filterHasLetter ? std::search(cell.begin(), cell.end(), folded.begin(), folded.end(),
                                            [](char a, char b) { return FoldAscii(a) == b; }) != cell.end()
                              : cell.find(folded) != std::string::npos)
            return true;
    }
    return false;
}

// Any column outside 0 to 3, a negative one too, yields the Type text, so callers check the range
// first.
const std::string& CListModel::Cell(const Line& line, int column) const
{
    switch (column) {
    case 0:
        return line.text.strIp;
    case 1:
        return line.text.strDnsName;
    case 2:
        return line.text.strMac;
    case 3:
        return line.text.strVendor;
    default:
        return line.text.strType;
    }
}

// Orders by key, then by address text, so lines of one text sit together; the sort in ReplaceRows
// and the search in SetName must use this same order.
bool CListModel::AddressBefore(std::uint32_t line, const qv::AddressKey& key, const std::string& ip) const
{
    const Line& l = m_lines[line];
    return l.key != key ? l.key < key : l.text.strIp < ip;
}

void CListModel::ReplaceRows(std::vector<ArpRowText> rows)
{
    m_byAddress.clear();
    m_lines.clear();
    // Frees the old capacity before reserving, so two full tables are not held at once.
    m_lines.shrink_to_fit();
    m_lines.reserve(rows.size());
    for (ArpRowText& row : rows) {
        const qv::AddressKey key = qv::AddressSortKey(row.strIp);
        m_lines.push_back({std::move(row), key});
    }
    // The rows were moved from; assigning an empty vector releases their buffer before the trim
    // below.
    rows = std::vector<ArpRowText>();
    m_byAddress.resize(m_lines.size());
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        m_byAddress[i] = static_cast<std::uint32_t>(i);
    // Stable, so lines with the same key and text keep the table's order.
    std::stable_sort(m_byAddress.begin(), m_byAddress.end(), [this](std::uint32_t a, std::uint32_t b) {
        return AddressBefore(a, m_lines[b].key, m_lines[b].text.strIp);
    });
    Show();
#ifdef __GLIBC__
    // The last pass's lines and the worker's copies of the table are free
    // now; without this the allocator keeps their pages for ever.
    ::malloc_trim(0);
#endif
}

CListModel::Change CListModel::SetName(const std::string& ip, const std::string& name, qv::NameSource source)
{
    const qv::AddressKey key = qv::AddressSortKey(ip);
    // The searched value 0u is ignored: the comparator judges each line against key and ip,
    // finding the first line not before them.
    auto it = std::lower_bound(m_byAddress.begin(), m_byAddress.end(), 0u,
                               [&](std::uint32_t line, unsigned) { return AddressBefore(line, key, ip); });
    bool renamed = false;
    bool changed = false;
    // Every line of ip follows the first one, since equal text gives an equal key.
    for (; it != m_byAddress.end() && m_lines[*it].text.strIp == ip; ++it) {
        Line& line = m_lines[*it];
        changed = changed || line.text.nameSource != source;
        line.text.nameSource = source;
        if (line.text.strDnsName == name)
            continue;
        line.text.strDnsName = name;
        renamed = true;
    }
    // Only a filter or an order by name can move lines for a name.
    if (renamed && (!m_filter.empty() || m_sortColumn == 1)) {
        Show();
        return Change::Rows;
    }
    // A source change alone leaves the text and order as they were, so only cells are redrawn.
    return renamed || changed ? Change::Cells : Change::None;
}

// Folds once here so Matches need not; "10.0" has no letter, so Matches takes the plain search.
void CListModel::SetFilter(const std::string& text)
{
    m_filter = text;
    m_foldedFilter.clear();
    m_filterHasLetter = false;
    for (const char c : text) {
        m_foldedFilter += FoldAscii(c);
        m_filterHasLetter =
            m_filterHasLetter || (m_foldedFilter.back() >= 'a' && m_foldedFilter.back() <= 'z');
    }
    Show();
}

void CListModel::ClickHeading(int column)
{
    if (column < 0 || column >= kColumns)
        return;
    // The same column while ascending turns descending; any other click sorts ascending. Clicking
    // column 2 three times gives ascending, descending, ascending.
    m_ascending = !(column == m_sortColumn && m_ascending);
    m_sortColumn = column;
    Show();
}

void CListModel::Show()
{
    m_shown.clear();
    m_shown.reserve(m_lines.size());
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (Matches(m_lines[i]))
            m_shown.push_back(i);
    if (m_sortColumn < 0)
        return;
    const auto less = [&](std::size_t a, std::size_t b) {
        if (m_sortColumn == 0)
            return m_lines[a].key < m_lines[b].key;
        return Cell(m_lines[a], m_sortColumn) < Cell(m_lines[b], m_sortColumn);
    };
    if (m_ascending)
        std::stable_sort(m_shown.begin(), m_shown.end(), less);
    else
        std::stable_sort(m_shown.begin(), m_shown.end(),
                         [&](std::size_t a, std::size_t b) { return less(b, a); });
}

std::string CListModel::CellText(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= kColumns)
        return std::string();
    return Cell(m_lines[m_shown[static_cast<std::size_t>(row)]], column);
}

std::string CListModel::HeadingText(int column) const
{
    return column >= 0 && column < kColumns ? kLayout[static_cast<std::size_t>(column)].heading
                                            : std::string();
}

// A linear scan in display order; a line the filter hides gives -1.
int CListModel::FindRow(const std::string& ip) const
{
    for (std::size_t row = 0; row < m_shown.size(); ++row)
        if (m_lines[m_shown[row]].text.strIp == ip)
            return static_cast<int>(row);
    return -1;
}

std::string CListModel::CellNote(int row, int column, const qv::Translate& translate) const
{
    if (row < 0 || row >= RowCount())
        return std::string();
    if (column == 1)
        return qv::NameSourceText(Row(row).nameSource, translate);
    if (column == 4)
        return qv::EntryStateText(Row(row).entry, translate);
    return std::string();
}

std::string CListModel::LineText(int row) const
{
    if (row < 0 || row >= RowCount())
        return std::string();
    std::string line;
    // Tabs separate the cells and a newline follows the fifth.
    for (int column = 0; column < kColumns; ++column)
        line += CellText(row, column) + (column + 1 < kColumns ? '\t' : '\n');
    return line;
}

// The gateway flag only ever turns on, while the tip is replaced on each call.
void CListModel::MarkChanged(const std::string& ip, bool gateway, const std::string& tip)
{
    Mark& mark = m_marks[ip];
    mark.gateway = mark.gateway || gateway;
    mark.tip = tip;
}

bool CListModel::ClearMark(const std::string& ip)
{
    return m_marks.erase(ip) > 0;
}

const CListModel::Mark* CListModel::MarkOf(int row) const
{
    // With no marks at all it returns before reading the row.
    if (m_marks.empty() || row < 0 || row >= RowCount())
        return nullptr;
    return FindMark(Row(row).strIp);
}

const CListModel::Mark* CListModel::FindMark(const std::string& ip) const
{
    const auto mark = m_marks.find(ip);
    return mark == m_marks.end() ? nullptr : &mark->second;
}
