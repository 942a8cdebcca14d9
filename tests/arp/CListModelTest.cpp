#include "arp/CListModel.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Column(const CListModel& model, int column)
{
    std::vector<std::string> cells;
    for (int row = 0; row < model.RowCount(); ++row)
        cells.push_back(model.CellText(row, column));
    return cells;
}

CListModel Listed()
{
    CListModel model;
    model.ReplaceRows({{"10.0.0.10", "b.lan", "02:00:00:00:00:0A", "Locally administered", "Dynamic"},
                       {"fd00::1", "router.lan", "00:00:0C:01:02:03", "Cisco", "Dynamic"},
                       {"10.0.0.9", "a.lan", "02:00:00:00:00:09", "Locally administered", "Static"},
                       {"10.0.0.9", "a.lan", "02:00:00:00:00:99", "Locally administered", "Dynamic"}});
    return model;
}

// The user's order: addresses as numbers, IPv4 first; a second click
// reverses; equal keys keep the table's order both ways; a filter and the
// order hold across passes.
TEST(CListModel, OrderAndFilterHoldAcrossPassesAndEqualKeysKeepTheTablesOrder)
{
    CListModel model = Listed();
    model.ClickHeading(0);
    EXPECT_EQ(Column(model, 2), (std::vector<std::string>{"02:00:00:00:00:09", "02:00:00:00:00:99",
                                                          "02:00:00:00:00:0A", "00:00:0C:01:02:03"}));
    model.ClickHeading(0);
    EXPECT_EQ(Column(model, 0), (std::vector<std::string>{"fd00::1", "10.0.0.10", "10.0.0.9", "10.0.0.9"}));
    EXPECT_EQ(Column(model, 2)[2], "02:00:00:00:00:09");
    // Case-insensitive, within one cell only; anywhere in it.
    model.SetFilter("LOCALLY");
    EXPECT_EQ(model.RowCount(), 3);
    model.SetFilter("0.9");
    EXPECT_EQ(model.RowCount(), 2);
    model.SetFilter("lan\tLocally");
    EXPECT_EQ(model.RowCount(), 0);
    model.SetFilter("a.lan");
    model.ReplaceRows({{"10.0.0.7", "a.lan", "", "", ""}, {"10.0.0.8", "x", "", "", ""}});
    EXPECT_EQ(Column(model, 0), std::vector<std::string>{"10.0.0.7"});
    EXPECT_EQ(model.TotalCount(), 2);
}

// A name names every line of its address; it moves lines only under a
// filter or an order by name.
TEST(CListModel, ANameReachesEveryLineOfItsAddressAndMovesLinesOnlyWhenShownBy)
{
    CListModel model = Listed();
    EXPECT_EQ(model.SetName("10.0.0.9", "nas", qv::NameSource::Netbios), CListModel::Change::Cells);
    EXPECT_EQ(Column(model, 1), (std::vector<std::string>{"b.lan", "router.lan", "nas", "nas"}));
    EXPECT_EQ(model.Row(3).nameSource, qv::NameSource::Netbios);
    EXPECT_EQ(model.SetName("10.0.0.9", "nas", qv::NameSource::Netbios), CListModel::Change::None);
    EXPECT_EQ(model.SetName("10.9.9.9", "gone", qv::NameSource::Dns), CListModel::Change::None);
    model.ClickHeading(1);
    EXPECT_EQ(model.SetName("fd00::1", "a-router", qv::NameSource::Dns), CListModel::Change::Rows);
    EXPECT_EQ(Column(model, 1).front(), "a-router");
    EXPECT_EQ(model.LineText(0), "fd00::1\ta-router\t00:00:0C:01:02:03\tCisco\tDynamic\n");
}

// A name's tip says where it came from, a type's what the system says of
// the entry; a line read back from text says neither.
TEST(CListModel, TheNameAndTypeCellsTellWhatTheyRestOn)
{
    ArpRowText line{"fd00::1", "router.local", "00:00:0C:01:02:03", "Cisco", "Dynamic", qv::NameSource::Mdns};
    line.entry.state = qv::NeighbourState::Stale;
    line.entry.router = true;
    CListModel model;
    model.ReplaceRows({line, {"10.0.0.9", "10.0.0.9", "", "", "Other"}});
    EXPECT_EQ(model.CellNote(0, 1, qv::Untranslated), "Name the device gives over multicast DNS");
    EXPECT_EQ(model.CellNote(0, 4, qv::Untranslated),
              "Stale: not heard from lately, asked again when next used\nA router");
    for (const int column : {0, 2, 3})
        EXPECT_EQ(model.CellNote(0, column, qv::Untranslated), "");
    EXPECT_EQ(model.CellNote(1, 1, qv::Untranslated), "");
    EXPECT_EQ(model.CellNote(1, 4, qv::Untranslated), "");
    EXPECT_EQ(model.CellNote(2, 4, qv::Untranslated), "");
}

// Marks outlive passes; a gateway's stays red whatever comes after.
TEST(CListModel, MarksOutlivePassesAndAGatewaysStaysRed)
{
    CListModel model = Listed();
    model.MarkChanged("10.0.0.9", true, "was 02:00:00:00:00:01");
    model.MarkChanged("10.0.0.9", false, "was 02:00:00:00:00:02");
    model.ReplaceRows({{"10.0.0.1", "", "", "", ""}, {"10.0.0.9", "", "", "", ""}});
    EXPECT_EQ(model.MarkOf(0), nullptr);
    ASSERT_NE(model.MarkOf(1), nullptr);
    EXPECT_TRUE(model.MarkOf(1)->gateway);
    EXPECT_EQ(model.MarkOf(1)->tip, "was 02:00:00:00:00:02");
    EXPECT_TRUE(model.ClearMark("10.0.0.9"));
    EXPECT_FALSE(model.HasMarks());
}

} // namespace
