/*
 * Exercises CArpListCtrl on its own, without the dialog: column set-up, how ReplaceRows lays out
 * and pads lines, and sorting by the address column. Each test calls SetUpColumns first, because
 * the column count, headings and widths checked here come from it.
 */
#include "ui/CArpListCtrl.h"

#include <QHeaderView>

#include <gtest/gtest.h>

namespace {

TEST(ArpList, HasTheFiveColumnsWithTheirHeadingsAndWidths)
{
    CArpListCtrl list;
    list.SetUpColumns();
    // Expected heading and raw pixel width for each column index, compared in order against the
    // header model and columnWidth.
    const std::pair<const char*, int> columns[] = {
        {"IP address", 110}, {"DNS Name", 150}, {"MAC Address", 110}, {"Producer", 180}, {"Type", 60}};
    ASSERT_EQ(list.columnCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list.model()->headerData(i, Qt::Horizontal).toString(), QString::fromLatin1(columns[i].first));
        EXPECT_EQ(list.columnWidth(i), columns[i].second);
    }
    EXPECT_TRUE(list.showGrid());
    EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(list.isSortingEnabled());
    EXPECT_EQ(list.editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST(ArpList, LinesStayInInsertionOrder)
{
    CArpListCtrl list;
    list.SetUpColumns();
    // The first line has a single cell and the second has four. Missing trailing cells and
    // explicitly empty ones both read back as an empty string, and the lines keep the order given
    // rather than being sorted.
    list.ReplaceRows({{QStringLiteral("10.0.0.9")}, {QStringLiteral("10.0.0.1"), {}, {}, QStringLiteral("N/A")}});
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(list.GetItemText(1, 0), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(list.GetItemText(1, 3), QStringLiteral("N/A"));
    EXPECT_EQ(list.GetItemText(1, 1), QString());
    EXPECT_EQ(list.GetItemText(7, 3), QString()); // no such line
    // An empty list removes every row but leaves the five columns in place.
    list.ReplaceRows(QList<QStringList>{});
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.columnCount(), 5);
}

TEST(ArpList, SortingByAddressPutsIpv4BeforeIpv6EachAsNumbers)
{
    CArpListCtrl list;
    list.SetUpColumns();
    QList<QStringList> lines;
    for (const char* ip : {"fd99::10", "10.0.0.10", "fe80::1%h0", "fd99::9", "10.0.0.9", "not an address"})
        lines.push_back({QString::fromLatin1(ip), {}, {}, {}, {}});
    list.ReplaceRows(lines);
    // One click on the first heading sorts ascending.
    list.OnHeaderClicked(0);
    QStringList order;
    for (int row = 0; row < list.rowCount(); ++row)
        order << list.GetItemText(row, 0);
    EXPECT_EQ(order.join(QLatin1Char(' ')),
              QStringLiteral("10.0.0.9 10.0.0.10 fd99::9 fd99::10 fe80::1%h0 not an address"));
}

} // namespace
