#pragma once

#include "arp/AddressOrder.h"
#include "arp/ArpRowText.h"
#include "arp/Translate.h"
#include "arp/ListText.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

// The neighbour list as a window shows it, with no toolkit in it: every line
// of the last pass, the lines the filter shows in the user's order, and the
// marks of changed addresses. A window draws the rows it is asked for and
// forwards its input here; saving reads it as a table of the rows shown.
class CListModel : public ITextTable
{
public:
    static constexpr int kColumns = 5;

    // The columns as the windows lay them out: headings, and widths for the
    // template's 8-point font.
    struct Column
    {
        const char* heading;
        int width;
    };
    static constexpr std::array<Column, kColumns> kLayout{
        {{"IP address", 110}, {"DNS Name", 150}, {"MAC Address", 110}, {"Producer", 180}, {"Type", 60}}};

    // What a change did to the rows shown: nothing, texts of rows in place,
    // or the rows themselves (their number or order).
    enum class Change { None, Cells, Rows };

    struct Mark
    {
        bool gateway = false; // red: the gateway's MAC changed; amber otherwise
        std::string tip;      // what the address had before
    };

    // The whole list becomes rows, in the table's order, in one change.
    void ReplaceRows(std::vector<ArpRowText> rows);
    // Every line of ip shows name, from source.
    Change SetName(const std::string& ip, const std::string& name, qv::NameSource source);

    // Shows only the lines holding text in any cell, case-insensitive (ASCII
    // letters); empty shows them all. It holds across passes.
    void SetFilter(const std::string& text);
    const std::string& Filter() const { return m_filter; }

    // The user's order: a column and its direction, or -1 for the table's.
    // A click on a heading sorts by it, a second click reverses it. Lines
    // with equal keys keep the table's order; addresses sort as numbers,
    // IPv4 before IPv6.
    void ClickHeading(int column);
    int SortColumn() const { return m_sortColumn; }
    bool Ascending() const { return m_ascending; }

    // The rows shown.
    int RowCount() const override { return static_cast<int>(m_shown.size()); }
    int ColumnCount() const override { return kColumns; }
    std::string CellText(int row, int column) const override;
    std::string HeadingText(int column) const override;
    const ArpRowText& Row(int row) const { return m_lines[m_shown[static_cast<std::size_t>(row)]].text; }
    // Every line, whatever the filter shows.
    int TotalCount() const { return static_cast<int>(m_lines.size()); }
    // The first row shown of ip, or -1.
    int FindRow(const std::string& ip) const;
    // What a cell's value rests on, for its tip, in translate's language:
    // where a name came from, what the system says of the entry beside its
    // type; empty for the other cells.
    std::string CellNote(int row, int column, const qv::Translate& translate) const;
    // A row's five cells, tab-separated, with a line end.
    std::string LineText(int row) const;

    // Lines of ip are marked from now on, across passes; a gateway's mark
    // stays red.
    void MarkChanged(const std::string& ip, bool gateway, const std::string& tip);
    bool ClearMark(const std::string& ip);
    const Mark* MarkOf(int row) const;
    const Mark* FindMark(const std::string& ip) const;
    bool HasMarks() const { return !m_marks.empty(); }

private:
    struct Line
    {
        ArpRowText text;
        qv::AddressKey key;
    };
    const std::string& Cell(const Line& line, int column) const;
    bool Matches(const Line& line) const;
    void Show();

    std::vector<Line> m_lines;
    // The lines in their addresses' order, to find an address's lines: four
    // bytes a line, where a map from its text cost over fifty.
    std::vector<std::uint32_t> m_byAddress;
    bool AddressBefore(std::uint32_t line, const qv::AddressKey& key, const std::string& ip) const;
    std::vector<std::size_t> m_shown;
    std::string m_filter;
    std::string m_foldedFilter;
    bool m_filterHasLetter = false;
    int m_sortColumn = -1;
    bool m_ascending = true;
    std::unordered_map<std::string, Mark> m_marks;
};
