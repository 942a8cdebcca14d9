/*
 * Drives the whole CMonitorDlg window through DialogFixture. Each test sets the fixture's net,
 * period or tray before MakeDialog builds the window. It then waits on passSpy or polls with
 * QTest::qWaitFor, because refresh passes and sweeps finish asynchronously while the window keeps
 * answering. Controls are found by their controlId property, and list contents are read as
 * displayed text through GetItemText, except where a cell role is queried directly. Covered are
 * layout and tab order, how each pass replaces the table while keeping selection, sort and scroll,
 * change marks, filtering, key handling, closing mid-pass and the popup scan.
 */
#include "controls/CBannerStatic.h"
#include "controls/CColorIPAddressCtrl.h"
#include "controls/CLinkStatic.h"
#include "controls/LinkAddresses.h"
#include "tests/ui/UiFixtures.h"

#include <QLabel>
#include <QContextMenuEvent>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>

namespace {

using Lines = std::vector<std::vector<QString>>;

// Captures every cell of the list, row by row, so a whole table can be compared with a literal in
// one expectation.
Lines ListLines(const CArpListCtrl& list)
{
    Lines lines;
    for (int r = 0; r < list.rowCount(); ++r) {
        lines.emplace_back();
        for (int c = 0; c < list.columnCount(); ++c)
            lines.back().push_back(list.GetItemText(r, c));
    }
    return lines;
}

// Searches all descendants for the widget whose controlId property equals id, returning null if
// none does. A widget without the property reads as 0, so the lookup only makes sense for non-zero
// ids.
QWidget* Control(QWidget& dialog, int id)
{
    for (QWidget* w : dialog.findChildren<QWidget*>())
        if (w->property("controlId").toInt() == id)
            return w;
    return nullptr;
}

using MainWindow = DialogFixture;

TEST_F(MainWindow, HasEveryControlOfTheTemplateWithItsTextAndState)
{
    auto dialog = MakeDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Quorvane"));
    // Expected class name, visibility within the dialog and enabled state for each control id.
    // Both CLinkStatic controls and the 1009 button start hidden and disabled.
    struct Expect
    {
        int id;
        const char* kind;
        bool visible;
        bool enabled;
    };
    const Expect controls[] = {
        {1000, "CArpListCtrl", true, true},        {1001, "CBannerStatic", true, false},
        {1002, "CLinkStatic", false, false},       {1003, "CLinkStatic", false, false},
        {1004, "QPushButton", true, true},         {1005, "CColorIPAddressCtrl", true, true},
        {1006, "CColorIPAddressCtrl", true, true}, {1007, "QLineEdit", true, true},
        {1008, "QLineEdit", true, true},           {1009, "QPushButton", false, false}};
    for (const Expect& e : controls) {
        QWidget* w = Control(*dialog, e.id);
        ASSERT_NE(w, nullptr) << e.id;
        // className is the most-derived class registered with the meta-object system, so an exact
        // match shows the custom control class is in use and not just its base widget.
        EXPECT_STREQ(w->metaObject()->className(), e.kind) << e.id;
        // isVisibleTo is used because this dialog is never shown; isVisible would be false for
        // every control.
        EXPECT_EQ(w->isVisibleTo(dialog.get()), e.visible) << e.id;
        EXPECT_EQ(w->isEnabled(), e.enabled) << e.id;
    }
    EXPECT_EQ(static_cast<QPushButton*>(Control(*dialog, 1004))->text(), QStringLiteral("发送 ARP"));
    EXPECT_FALSE(static_cast<QPushButton*>(Control(*dialog, 1004))->autoDefault());
    EXPECT_EQ(static_cast<QPushButton*>(Control(*dialog, 1009))->text(), QStringLiteral("Download Now!"));
    // Static labels carry no controlId. Only direct children of the dialog are collected, so
    // labels inside composite controls are left out.
    QStringList labels;
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->property("controlId").isNull() && l->parent() == dialog.get())
            labels << l->text();
    for (const char* text : {"目标 IP 地址：", "源 IP 地址：", "返回的 MAC 地址：", "适配器生产商："})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    // The returned-MAC field starts empty but stays editable; the Enter case later sets text in it
    // and expects it to be kept on accept.
    EXPECT_TRUE(dialog->m_editReturnedMac->text().isEmpty());
    EXPECT_FALSE(dialog->m_editReturnedMac->isReadOnly());
    // Both product links and the banner take their addresses from the shared LinkAddresses
    // constants, so these checks follow any change to those constants.
    EXPECT_EQ(dialog->m_linkProductName->Address(), QString::fromLatin1(qv::links::kProductPageAddress));
    EXPECT_EQ(dialog->m_linkProductText->Address(), QString::fromLatin1(qv::links::kProductPageAddress));
    EXPECT_EQ(dialog->m_banner->Address(), QString::fromLatin1(qv::links::kBannerAddress));
}

TEST_F(MainWindow, TheListTakesTheRoomOfAResizedWindowAndTheTabOrderIsTheTemplates)
{
    auto dialog = MakeDialog();
    // Column widths keep the template's proportions in the font in use.
    const double scale = dialog->m_list->columnWidth(0) / 110.0;
    EXPECT_NEAR(dialog->m_list->columnWidth(3), 180 * scale, 1.0);
    // Whatever the scale, the MAC column must fit a full colon-separated address in the list's
    // font.
    EXPECT_GE(dialog->m_list->columnWidth(2),
              dialog->m_list->fontMetrics().horizontalAdvance(QStringLiteral("00:00:0C:12:34:56")));
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Opens at the template's size, may shrink to the controls and three
    // rows (a 1280x720 screen at 150 %), and grows with the list taking the room.
    const QSize opened = dialog->size();
    // For example, a minimum height of 440 gives 660 after the 3/2 factor and passes, while 460
    // gives 690 and fails.
    EXPECT_LT(dialog->minimumHeight() * 3 / 2, 720 - 40);
    EXPECT_LT(dialog->minimumHeight(), opened.height());
    const QRect fields = dialog->m_ipTarget->geometry();
    const QRect list = dialog->m_list->geometry();
    // The field and list rectangles were taken before showing. Showing and waiting for exposure
    // lets later resizes take effect through the window system.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Growing by 200×300 must go entirely to the list: same top-left, 200 wider and 300 taller.
    // qWaitFor polls because the relayout is applied asynchronously, and the address fields must
    // keep their rectangle.
    dialog->resize(opened + QSize(200, 300));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->m_list->geometry() == list.adjusted(0, 0, 200, 300); }))
        << dialog->m_list->height() << " " << list.height();
    EXPECT_EQ(dialog->m_ipTarget->geometry(), fields);
    // The filter row lies below the list and still inside the window after the growth.
    EXPECT_GT(dialog->m_editFilter->geometry().top(), dialog->m_list->geometry().bottom());
    EXPECT_LT(dialog->m_editFilter->geometry().bottom(), dialog->height());
    // At the minimum size, the list must still show three rows of its default section height.
    dialog->resize(dialog->minimumSize());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return dialog->m_list->height() >= 3 * dialog->m_list->verticalHeader()->defaultSectionSize();
    }));
    dialog->resize(opened);
    // Controls sit in template order from the top: banner, fields, list.
    EXPECT_LT(dialog->m_banner->geometry().bottom(), dialog->m_ipSource->geometry().top());
    EXPECT_LT(dialog->m_ipSource->geometry().right(), dialog->m_ipTarget->geometry().left());
    EXPECT_LT(dialog->m_editAdapterVendor->geometry().bottom(), dialog->m_list->geometry().top());

    // The window is activated and the list is expected to hold initial focus, so the Tab presses
    // below start from a widget with real focus.
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->m_list->hasFocus(); }));
    // Real Tab presses, from the list round to the list: one stop per control.
    const std::vector<QWidget*> expected{dialog->m_btnSendArp,
                                         dialog->m_ipTarget->Field(0),
                                         dialog->m_ipSource->Field(0),
                                         dialog->m_editReturnedMac,
                                         dialog->m_editAdapterVendor,
                                         dialog->m_editFilter,
                                         dialog->m_list};
    // Each Tab goes to whatever has focus, so the loop follows the real focus chain. Seven presses
    // starting on the list must end back on it, and only the first octet field of each address
    // control is a stop.
    std::vector<QWidget*> order;
    QString selectedOnEntry;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(QApplication::focusWidget());
        // The selection is read on entry because later Tabs move focus away from the field.
        if (order.back() == dialog->m_ipTarget->Field(0))
            selectedOnEntry = dialog->m_ipTarget->Field(0)->selectedText();
    }
    EXPECT_EQ(order, expected);
    // Entering an address by Tab selects its first number; Shift+Tab from inside leaves it.
    EXPECT_EQ(selectedOnEntry, QStringLiteral("192"));
    // Starting from the source's third octet, Shift+Tab skips that control's own earlier octets
    // and lands on the target's first octet, the previous stop in the chain.
    dialog->m_ipSource->Field(2)->setFocus();
    QTest::keyClick(dialog->m_ipSource->Field(2), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), dialog->m_ipTarget->Field(0));
}

TEST_F(MainWindow, APassListsTheTableInOrderAndTheNextReplacesIt)
{
    // A 20 ms period makes passes repeat quickly, so a change made to net shows up well within the
    // waits.
    period = std::chrono::milliseconds(20);
    auto dialog = MakeDialog();
    ASSERT_TRUE(WaitForPass(*dialog));
    const Lines expected{
        {"10.0.0.1", "router.test", "00:00:0C:01:02:03", "Cisco Systems, Inc", "Dynamic"},
        {"10.0.0.3", "10.0.0.3", "AA:00:04:01:02:03", "DIGITAL EQUIPMENT CORPORATION", "Static"}};
    EXPECT_TRUE(QTest::qWaitFor([&] { return ListLines(*dialog->m_list) == expected; }, 10000));
    // A single row of MIB_IPNETROW type 2, shown as Invalid, whose MAC has the locally
    // administered bit set in its first octet and so shows that instead of a vendor.
    net->SetRows({FakeNetworkServices::Row("10.0.0.7", {0x02, 0, 0, 0, 0, 7}, 2)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->m_list->rowCount() == 1; }, 10000));
    // The row count can change before every column is final, so the check waits for one more
    // completed pass before reading the whole line.
    const int applied = passSpy->count(); // the pass that inserted the line is still running or just done
    ASSERT_TRUE(QTest::qWaitFor([&] { return passSpy->count() > applied; }, 10000));
    EXPECT_EQ(ListLines(*dialog->m_list),
              (Lines{{"10.0.0.7", "10.0.0.7", "02:00:00:00:00:07", "Locally administered", "Invalid"}}));
}

// A name the device gives arrives while the name server is still silent: it
// replaces the IP text within the pass, and the cell's tip says where it came from.
TEST_F(MainWindow, ALateNameReplacesTheAddressWithoutAPassAndItsTipGivesItsSource)
{
    // An hour-long period means only the first pass runs during this test, so any later update
    // must arrive within that pass.
    period = std::chrono::hours(1);
    net->blockResolver = true;
    net->SetLanName("10.0.0.3", qv::NameSource::Mdns, "printer.local");
    auto dialog = MakeDialog();
    dialog->show();
    // Finds the row by address on every call because its index is not fixed; returns an invalid
    // index until the row exists.
    const auto nameOf3 = [&] {
        for (int r = 0; r < dialog->m_list->rowCount(); ++r)
            if (dialog->m_list->GetItemText(r, 0) == QStringLiteral("10.0.0.3"))
                return dialog->m_list->model()->index(r, 1);
        return QModelIndex();
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return passSpy->count() > 0 && nameOf3().isValid() &&
                   nameOf3().data().toString() == QStringLiteral("printer.local");
        },
        10000));
    // A single pass signal shows the mDNS name was applied while that pass was still waiting on
    // the resolver, not by a second pass.
    EXPECT_EQ(passSpy->count(), 1) << "the name waited for another pass";
    // The name cell's note role records where the name came from, here multicast DNS.
    EXPECT_EQ(nameOf3().data(CArpListCtrl::kCellNoteRole).toString(),
              QStringLiteral("设备通过多播 DNS 给出的名称"));
    // Unblocks the resolver so the worker can finish before the fixture is torn down.
    net->ReleaseResolver();
}

TEST_F(MainWindow, APassIsOneChangeThatKeepsTheSelectedAddressCellAndScroll)
{
    // 300 rows make the list scroll, so a scroll value of 120 can be reached.
    std::vector<MIB_IPNETROW> rows;
    for (int i = 1; i <= 300; ++i)
        rows.push_back(
            FakeNetworkServices::Row(("10.0.1." + std::to_string(i)).c_str(), {2, 0, 0, 0, 1, 1}, 3));
    net->rows = rows;
    period = std::chrono::milliseconds(20);
    auto dialog = MakeDialog();
    dialog->show();
    ASSERT_TRUE(WaitForPass(*dialog));
    CArpListCtrl& list = *dialog->m_list;
    ASSERT_EQ(list.rowCount(), 300);
    // Row 199 holds 10.0.1.200. After the first row is removed it sits at row 198, so the checks
    // show the current cell follows the address and column, not the row index, while the scroll
    // value stays at 120.
    list.setCurrentCell(199, 2);
    list.verticalScrollBar()->setValue(120);

    rows.erase(rows.begin()); // every line moves up by one
    net->SetRows(rows);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.rowCount() == 299; }, 10000));
    EXPECT_EQ(list.GetItemText(list.currentRow(), 0), QStringLiteral("10.0.1.200"));
    EXPECT_EQ(list.currentIndex().column(), 2);
    // Exactly one selected row afterwards shows the replacement left no second selection behind.
    EXPECT_EQ(list.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(list.verticalScrollBar()->value(), 120);
}

TEST_F(MainWindow, TheUsersSortHoldsAcrossPassesAndCtrlCCopiesTheLine)
{
    net->rows = {FakeNetworkServices::Row("10.0.0.10", {0xAA, 0x00, 0x04, 1, 2, 3}, 4),
                 FakeNetworkServices::Row("10.0.0.9", {0x00, 0x00, 0x0C, 1, 2, 3}, 3),
                 FakeNetworkServices::Row("10.0.0.100", {0x02, 0, 0, 0, 0, 1}, 3)};
    period = std::chrono::milliseconds(20);
    auto dialog = MakeDialog();
    dialog->show();
    ASSERT_TRUE(WaitForPass(*dialog));
    CArpListCtrl& list = *dialog->m_list;
    const auto column = [&](int c) {
        QStringList texts;
        for (int r = 0; r < list.rowCount(); ++r)
            texts.push_back(list.GetItemText(r, c));
        return texts.join(QLatin1Char(' '));
    };
    EXPECT_EQ(column(0), QStringLiteral("10.0.0.10 10.0.0.9 10.0.0.100")); // the table's order until asked
    QHeaderView* header = list.horizontalHeader();
    // A real mouse click five pixels into section 0 goes through the header itself rather than
    // calling OnHeaderClicked directly.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(column(0), QStringLiteral("10.0.0.9 10.0.0.10 10.0.0.100")); // as numbers
    // A second click on the same heading reverses the order to descending.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(column(0), QStringLiteral("10.0.0.100 10.0.0.10 10.0.0.9"));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // A click on the vendor heading sorts that column as text, ascending on the first click.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(3) + 5, 5));
    EXPECT_EQ(column(3),
              QStringLiteral("Cisco Systems, Inc DIGITAL EQUIPMENT CORPORATION Locally administered"));

    // A new pass in the table's order comes out in the user's.
    net->SetRows({net->rows[2], net->rows[1], net->rows[0],
                  FakeNetworkServices::Row("10.0.0.1", {0x00, 0x00, 0x0C, 9, 9, 9}, 3)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.rowCount() == 4; }, 10000));
    EXPECT_EQ(column(0), QStringLiteral("10.0.0.9 10.0.0.1 10.0.0.10 10.0.0.100"));
    // ListToText serialises the list in its displayed, sorted order with tab-separated cells.
    const QString saved = CArpListCtrl::ListToText(&list);
    EXPECT_TRUE(saved.startsWith(QStringLiteral("10.0.0.9\t"))) << saved.toStdString();

    // The current cell is in the Type column, yet Ctrl+C copies the whole row, tab-separated and
    // ending in a newline.
    list.setCurrentCell(2, 4);
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(
        QGuiApplication::clipboard()->text(),
        QStringLiteral("10.0.0.10\t10.0.0.10\tAA:00:04:01:02:03\tDIGITAL EQUIPMENT CORPORATION\tStatic\n"));
}

TEST_F(MainWindow, AChangedGatewayIsMarkedRedAcrossPassesAndToldThroughTheTray)
{
    period = std::chrono::milliseconds(20);
    auto dialog = MakeDialog();
    ASSERT_TRUE(WaitForPass(*dialog));
    CChangeTracker::Event event{CChangeTracker::Kind::GatewayChanged,
                                qv::InetAddr("10.0.0.1"),
                                {0x02, 0x66, 0, 0, 0, 1},
                                {0x00, 0x00, 0x0C, 1, 2, 3},
                                0,
                                CChangeTracker::Clock::now()};
    dialog->OnNeighbourEvent(event);
    // The tray is told at once, before any further pass runs.
    ASSERT_EQ(tray->messages.size(), 1u);
    EXPECT_TRUE(tray->messages[0].contains(QStringLiteral("10.0.0.1")));
    EXPECT_TRUE(tray->messages[0].contains(QStringLiteral("00:00:0C:01:02:03（Cisco Systems, Inc）")));
    EXPECT_TRUE(tray->messages[0].contains(QStringLiteral("02:66:00:00:00:01（Locally administered）")));
    // The mark only appears in the list after a later pass, so the test waits for one more pass
    // signal.
    const int applied = passSpy->count();
    ASSERT_TRUE(QTest::qWaitFor([&] { return passSpy->count() > applied; }, 10000));
    CArpListCtrl& list = *dialog->m_list;
    EXPECT_TRUE(list.IsMarked(0));
    EXPECT_FALSE(list.IsMarked(1));
    const auto cell = [&](int row, int column, int role) {
        return list.model()->index(row, column).data(role);
    };
    EXPECT_EQ(cell(0, 4, Qt::BackgroundRole).value<QColor>(), QColor(255, 138, 128));
    EXPECT_TRUE(cell(0, 2, Qt::ToolTipRole).toString().contains(QStringLiteral("00:00:0C:01:02:03")));
    EXPECT_FALSE(cell(1, 0, Qt::BackgroundRole).isValid());
    EXPECT_TRUE(dialog->m_labelLegend->isVisibleTo(dialog.get()));

    // The address that answers with the gateway's MAC is marked too.
    event.kind = CChangeTracker::Kind::Shared;
    // A Shared event names in other the address that answers with that MAC; it is marked
    // immediately, without waiting for a pass.
    event.other = qv::InetAddr("10.0.0.3");
    dialog->OnNeighbourEvent(event);
    EXPECT_TRUE(list.IsMarked(1));
    // Its popup clears a mark; with none left the legend goes.
    for (int row : {1, 0}) {
        list.setCurrentCell(row, 0);
        // OnRclick opens the popup for the current row at the given global point, and the menu is
        // then found as the visible child QMenu.
        list.OnRclick(list.viewport()->mapToGlobal(QPoint(-10, -10)));
        QMenu* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QMenu* m : list.findChildren<QMenu*>())
                if (m->isVisible())
                    menu = m;
            return menu != nullptr;
        }));
        // The clear-mark action is relied on by index, as the third of exactly three actions.
        ASSERT_EQ(menu->actions().size(), 3);
        EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("清除标记"));
        menu->actions()[2]->trigger();
        menu->close();
        EXPECT_FALSE(list.IsMarked(row));
    }
    // With both marks cleared, the legend is hidden.
    EXPECT_FALSE(dialog->m_labelLegend->isVisibleTo(dialog.get()));
}

TEST_F(MainWindow, EmptyOrFailingSnapshotsEmptyTheList)
{
    period = std::chrono::milliseconds(20);
    auto dialog = MakeDialog();
    ASSERT_TRUE(WaitForPass(*dialog));
    ASSERT_EQ(dialog->m_list->rowCount(), 2);
    // A failing fill empties the list rather than keeping the last good table. The next successful
    // pass refills it, and an empty but successful snapshot empties it again.
    net->failFill = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->m_list->rowCount() == 0; }, 10000));
    net->failFill = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->m_list->rowCount() == 2; }, 10000));
    net->SetRows({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->m_list->rowCount() == 0; }, 10000));
}

TEST_F(MainWindow, ClosingDuringAPassEndsPromptlyEvenWithAStuckResolver)
{
    // The resolver blocks every lookup, so the first pass stays inside a name lookup until it is
    // released.
    net->blockResolver = true;
    auto dialog = MakeDialog();
    dialog->show();
    // Once lookups is above zero, the worker is blocked inside the resolver.
    ASSERT_TRUE(QTest::qWaitFor([&] { return net->lookups.load() > 0; }, 10000));
    // The window still answers while the worker waits on the resolver.
    QTest::keyClicks(dialog->m_editAdapterVendor, QStringLiteral("typed"));
    EXPECT_EQ(dialog->m_editAdapterVendor->text(), QStringLiteral("typed"));
    // The dialog is rejected and destroyed while the worker is still blocked, and both calls must
    // return without waiting for it.
    dialog->reject();
    dialog.reset();
    // Gone while the worker still waits inside its lookup.
    EXPECT_GT(net.use_count(), 1) << "the close waited on the resolver";
    net->ReleaseResolver();
    // The worker lets go of what it shared once its lookup returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return net.use_count() == 1; }, 10000));
}

TEST_F(MainWindow, ClosingWhileManyPassesRunDoesNotCrash)
{
    // A zero period and 300 rows keep passes running back to back. Each round closes after 0, 3,
    // 6, 9 or 12 ms, so the close lands at different stages of a pass.
    period = std::chrono::milliseconds(0);
    for (int i = 0; i < 300; ++i)
        net->rows.push_back(FakeNetworkServices::Row("10.0.1.1", {1, 2, 3, 4, 5, 6}, 3));
    for (int round = 0; round < 5; ++round) {
        auto dialog = MakeDialog();
        QTest::qWait(round * 3);
        dialog->reject();
    }
    SUCCEED();
}

TEST_F(MainWindow, AFilterShowsMatchingRowsAcrossPassesAndEscClearsIt)
{
    // With a gateway address set, the dialog fills it in as the first target, which is checked
    // after the first pass.
    net->gatewayAddress = "10.0.0.1";
    period = std::chrono::milliseconds(200);
    auto dialog = MakeDialog();
    dialog->show();
    ASSERT_TRUE(WaitForPass(*dialog));
    // The first target worth asking is the gateway.
    EXPECT_STREQ(dialog->m_ipTarget->GetAddressText(), "10.0.0.1");
    // Ctrl+F on the list moves focus to the filter box.
    QTest::keyClick(dialog->m_list, Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), dialog->m_editFilter);
    // Matching ignores case: ROUTER finds router.test in the name column, and the count label
    // shows matches over total, 1 of 2.
    QTest::keyClicks(dialog->m_editFilter, QStringLiteral("ROUTER"));
    const auto shown = [&] {
        QStringList ips;
        for (int row = 0; row < dialog->m_list->rowCount(); ++row)
            ips << dialog->m_list->GetItemText(row, 0);
        return ips.join(QLatin1Char(' '));
    };
    EXPECT_EQ(shown(), QStringLiteral("10.0.0.1"));
    EXPECT_TRUE(dialog->m_labelFilterCount->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->m_labelFilterCount->text(), QStringLiteral("显示 1 / 2 行"));
    // The next pass keeps it, and a new row that matches shows.
    net->SetRows(
        {net->rows[0], net->rows[1], FakeNetworkServices::Row("10.0.0.9", {0, 0, 0x0C, 9, 9, 9}, 3)});
    // The new row only matches once its name resolves to router2.test, so the filter is reapplied
    // to each pass's rows and names.
    net->SetName("10.0.0.9", "router2.test");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == QStringLiteral("10.0.0.1 10.0.0.9"); }, 10000))
        << shown().toStdString();
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    // Escape in the filter clears it instead of cancelling the dialog, so finished stays at zero
    // and all three rows return.
    QTest::keyClick(dialog->m_editFilter, Qt::Key_Escape);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(dialog->m_editFilter->text(), QString());
    EXPECT_EQ(shown(), QStringLiteral("10.0.0.1 10.0.0.3 10.0.0.9"));
    EXPECT_FALSE(dialog->m_labelFilterCount->isVisibleTo(dialog.get()));
}

TEST_F(MainWindow, EnterOnTheButtonSendsAndElsewhereEndsTheDialogLikeOkAndEscLikeCancel)
{
    {
        auto dialog = MakeDialog();
        dialog->show();
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        QSignalSpy answered(dialog.get(), &CMonitorDlg::ArpAnswered);
        // Return on the focused send button must send exactly one ARP request without finishing
        // the dialog. ArpAnswered is awaited because the request completes asynchronously.
        dialog->m_btnSendArp->setFocus();
        QTest::keyClick(dialog->m_btnSendArp, Qt::Key_Return);
        ASSERT_TRUE(answered.wait(10000));
        EXPECT_EQ(finished.count(), 0) << "Enter on the button ended the program";
        EXPECT_EQ(net->arpCalls.load(), 1);
        // The call counter lives on net, which outlives each dialog here, so it is reset between
        // cases.
        net->arpCalls = 0;
    }
    // Enter that finishes an address sends, and the window stays.
    for (int field = 0; field < 2; ++field) {
        auto dialog = MakeDialog();
        dialog->show();
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        QSignalSpy answered(dialog.get(), &CMonitorDlg::ArpAnswered);
        CColorIPAddressCtrl* address = field == 0 ? dialog->m_ipTarget : dialog->m_ipSource;
        // Return in the last octet of either address control also sends one request.
        address->Field(3)->setFocus();
        QTest::keyClick(address->Field(3), Qt::Key_Return);
        ASSERT_TRUE(answered.wait(10000)) << field;
        EXPECT_EQ(finished.count(), 0) << "Enter in an address field ended the program";
        EXPECT_EQ(net->arpCalls.load(), 1);
        net->arpCalls = 0;
    }
    // Enter in the filter moves on to the list; Enter on a row takes its
    // address as the target. Neither ends the window.
    {
        auto dialog = MakeDialog();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        ASSERT_TRUE(WaitForPass(*dialog));
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        dialog->m_editFilter->setFocus();
        QTest::keyClicks(dialog->m_editFilter, QStringLiteral("10.0.0.3"));
        QTest::keyClick(dialog->m_editFilter, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), dialog->m_list);
        dialog->m_list->setCurrentCell(0, 2);
        QTest::keyClick(dialog->m_list, Qt::Key_Return);
        EXPECT_STREQ(dialog->m_ipTarget->GetAddressText(), "10.0.0.3");
        // With no current row, keypad Enter leaves the target unchanged and still does not close
        // the dialog.
        dialog->m_list->setCurrentCell(-1, 0);
        QTest::keyClick(dialog->m_list, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_STREQ(dialog->m_ipTarget->GetAddressText(), "10.0.0.3");
        EXPECT_EQ(finished.count(), 0) << "Enter in the filter or on a row ended the program";
        EXPECT_EQ(net->arpCalls.load(), 0);
    }
    {
        auto dialog = MakeDialog();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->m_editReturnedMac->setFocus();
        dialog->m_editReturnedMac->setText(QStringLiteral("kept"));
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        // Return in any other field accepts like OK, and the returned-MAC text is copied into
        // m_strReturnedMac on accept.
        QTest::keyClick(dialog->m_editReturnedMac, Qt::Key_Return);
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->m_strReturnedMac, QStringLiteral("kept"));
        EXPECT_EQ(net->arpCalls.load(), 0) << "Enter must not send a request";
    }
    auto dialog = MakeDialog();
    dialog->show();
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    // Escape on the list rejects like Cancel, unlike Escape in the filter box.
    QTest::keyClick(dialog->m_list, Qt::Key_Escape);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// The sweep from the list's popup: off the UI thread, the list growing as
// stations answer, its progress where the filter count stands.
TEST_F(MainWindow, AScanFromThePopupFillsTheListAndEndsWithTheCount)
{
    for (int i = 20; i < 26; ++i)
        net->sweepFinds.push_back(FakeNetworkServices::Row(
            ("10.0.0." + std::to_string(i)).c_str(), {0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(i)}, 3));
    auto dialog = MakeDialog();
    dialog->show();
    ASSERT_TRUE(WaitForPass(*dialog));
    const int before = dialog->m_list->rowCount();
    // A real context-menu event on the viewport builds the popup. The scan action is found by its
    // data id rather than its position.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                            dialog->m_list->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(dialog->m_list->viewport(), &click);
    QMenu* popup = dialog->m_list->findChild<QMenu*>();
    ASSERT_NE(popup, nullptr);
    QAction* scan = nullptr;
    for (QAction* action : popup->actions())
        if (action->data().toInt() == CArpListCtrl::ID_LIST_SCAN)
            scan = action;
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->text(), QStringLiteral("扫描网络"));
    scan->trigger();
    popup->close();
    // Scanning reports true straight after the trigger, and again once rows have started arriving.
    EXPECT_TRUE(dialog->Scanning());
    // It grows while the sweep runs, and the window answers meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->m_list->rowCount() > before; }, 10000));
    EXPECT_TRUE(dialog->Scanning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Scanning(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->m_list->rowCount() == before + 6; }, 10000));
    // When the sweep ends, the filter-count label shows the result, here six answers.
    EXPECT_EQ(dialog->m_labelFilterCount->text(), QStringLiteral("扫描完成：6 个应答"));
    EXPECT_TRUE(dialog->m_labelFilterCount->isVisibleTo(dialog.get()));
}

} // namespace
