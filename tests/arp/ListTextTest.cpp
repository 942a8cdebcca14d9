#include "arp/ListText.h"
#include "arp/SaveTarget.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Table : ITextTable
{
    std::vector<std::vector<std::string>> cells;
    int RowCount() const override { return static_cast<int>(cells.size()); }
    int ColumnCount() const override { return 5; }
    std::string CellText(int r, int c) const override { return cells[r][c]; }
};

TEST(ListText, EveryCellEndsInATabAndEveryRowInACarriageReturn)
{
    Table t;
    t.cells = {{"192.168.0.1", "gateway", "00:11:22:33:44:55", "N/A", "Dynamic"}};
    EXPECT_EQ(qv::ListToText(t), "192.168.0.1\tgateway\t00:11:22:33:44:55\tN/A\tDynamic\t\r");
    t.cells.push_back({"10.0.0.1", "", "", "N/A", ""});
    const std::string text = qv::ListToText(t);
    EXPECT_EQ(text.substr(text.find('\r') + 1), "10.0.0.1\t\t\tN/A\t\t\r");
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(ListText, AnEmptyListGivesNoBytes)
{
    EXPECT_EQ(qv::ListToText(Table{}), "");
}

} // namespace

// What a spreadsheet would run as a formula stays text; TSV and the text
// format keep the bytes as they are.
TEST(ListText, CsvCellsThatWouldBeFormulasStartWithAQuote)
{
    Table t;
    t.cells = {{"10.0.0.1", "=cmd|' /C calc'!A0", "-", "+plugg srl", "@pos.com"},
               {"10.0.0.2", "\tname", "\rx", "a=b", "x, \"y\""}};
    EXPECT_EQ(qv::ListToCsv(t), ",,,,\r\n10.0.0.1,'=cmd|' /C calc'!A0,'-,'+plugg srl,'@pos.com\r\n"
                                "10.0.0.2,'\tname,\"'\rx\",a=b,\"x, \"\"y\"\"\"\r\n");
    EXPECT_EQ(qv::ListToTsv(t).substr(5, 15), "10.0.0.1\t=cmd|'");
}

// A typed .tsv or .csv says the type; a name without an extension gets the
// chosen type's, a dot in a folder's name is no extension.
TEST(SaveTarget, TheTypedExtensionSaysTheTypeAndANameWithoutOneGetsTheChosens)
{
    const auto target = [](const char* path, std::size_t chosen) {
        const qv::SaveTarget t = qv::ChooseSaveTarget(path, chosen);
        return t.path + " " + qv::kSaveTypes[t.type].extension + (t.extended ? " +" : "");
    };
    EXPECT_EQ(target("/tmp/list.CSV", 0), "/tmp/list.CSV csv");
    EXPECT_EQ(target("/tmp/list", 1), "/tmp/list.tsv tsv +");
    EXPECT_EQ(target("/tmp/list.", 2), "/tmp/list..csv csv +");
    EXPECT_EQ(target("/tmp/list.txt", 1), "/tmp/list.txt tsv");
    EXPECT_EQ(target("/tmp/v1.2/list", 0), "/tmp/v1.2/list.txt txt +");
}
