/*
 * Tests the main window's tray behaviour against FakeTrayIcon, whose counters and shown flag
 * record what the window asked of the notification area. The Tray fixture builds and shows the
 * window in SetUp. Minimise waits for a new Add on the icon, OpenMenu emits a right click on the
 * icon and waits for the menu to show, and Choose triggers the action whose data holds a command
 * id. The tests cover hiding and restoring, the menu's entries, a dismissed menu, exit, desktops
 * without a tray or with a refusing one, the worker running while hidden, and the About box.
 */
#include "controls/CLinkStatic.h"
#include "controls/LinkAddresses.h"
#include "tests/ui/UiFixtures.h"
#include "ui/CAboutDlg.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

struct Tray : DialogFixture
{
    std::unique_ptr<CMonitorDlg> dialog;
    void SetUp() override
    {
        DialogFixture::SetUp();
        dialog = MakeDialog();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void Minimise()
    {
        // Minimising counts as done once the window has called Add again, so adds is compared with
        // its value before.
        const int before = tray->adds;
        dialog->setWindowState(dialog->windowState() | Qt::WindowMinimized);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tray->adds > before; }));
    }
    QMenu* OpenMenu()
    {
        emit tray->RightButtonUp(QPoint(200, 200));
        QMenu* menu = dialog->TrayMenu();
        // OpenMenu returns nullptr both when the window made no menu and when its menu never
        // became visible.
        if (menu && !QTest::qWaitFor([&] { return menu->isVisible(); }))
            return nullptr;
        return menu;
    }
    void Choose(QMenu* menu, int id)
    {
        // Every action whose data equals id is triggered, and the menu is then closed as a user's
        // choice would close it.
        for (QAction* action : menu->actions())
            if (action->data().toInt() == id)
                action->trigger();
        menu->close();
    }
};

TEST_F(Tray, MinimisingHidesTheWindowBehindOneIcon)
{
    Minimise();
    EXPECT_TRUE(dialog->IsInTray());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(tray->shown);
    EXPECT_EQ(tray->adds, 1);
    EXPECT_EQ(tray->tip, QStringLiteral("Quorvane"));
}

TEST_F(Tray, ALeftClickBringsTheWindowBackAndRemovesTheIcon)
{
    Minimise();
    emit tray->LeftButtonUp();
    emit tray->LeftButtonUp(); // the second click of a double click finds no icon
    // The restore is awaited instead of checked at once, until the icon's shown flag goes false.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tray->shown; }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(dialog->IsInTray());
    // Every trip adds the icon anew; there is never more than one.
    Minimise();
    // adds counts every Add call, so the second trip to the tray makes it 2.
    EXPECT_EQ(tray->adds, 2);
    EXPECT_TRUE(tray->shown);
}

TEST_F(Tray, TheMenuOffersShowAboutAndExitAndAboutKeepsTheTrayState)
{
    Minimise();
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    // Separators are skipped, so exactly four texts are expected, in menu order.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("显示窗口"), QStringLiteral("扫描网络"),
                                  QStringLiteral("关于"), QStringLiteral("退出")}));
    // About runs through the fixture's runModal, which records the title and returns at once
    // without showing anything.
    Choose(menu, CMonitorDlg::ID_TRAY_ABOUT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return modalTitles.size() == 1; }));
    EXPECT_EQ(modalTitles[0], QStringLiteral("关于 Quorvane"));
    // After About, the window is still hidden in the tray and nothing has asked the program to
    // exit.
    EXPECT_TRUE(dialog->IsInTray());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(exits.empty());
}

// "显示窗口" and a click on a notice bring the window back where it was.
TEST_F(Tray, ShowWindowAndAClickedNoticeBringTheWindowBack)
{
    const QPoint before = dialog->pos();
    Minimise();
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    Choose(menu, CMonitorDlg::ID_TRAY_SHOW);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->IsInTray() && dialog->isVisible(); }));
    // The window must reappear at the position it had before it was minimised.
    EXPECT_EQ(dialog->pos(), before);
    Minimise();
    emit tray->MessageClicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->IsInTray() && dialog->isVisible(); }));
}

TEST_F(Tray, ADismissedMenuChangesNothing)
{
    Minimise();
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    menu->close();
    // A single event-loop pass lets any handler of the closed menu run before the test checks that
    // nothing changed.
    QTest::qWait(0);
    EXPECT_TRUE(dialog->IsInTray());
    EXPECT_TRUE(tray->shown);
    EXPECT_TRUE(modalTitles.empty());
    EXPECT_TRUE(exits.empty());
}

TEST_F(Tray, ExitRemovesTheIconAndEndsWithStatusZero)
{
    Minimise();
    Choose(OpenMenu(), CMonitorDlg::ID_TRAY_EXIT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !exits.empty(); }));
    // exitProcess is the fixture's recorder, so status 0 is captured instead of ending the test
    // run.
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_FALSE(tray->shown);
}

TEST_F(Tray, WithoutANotificationAreaTheWindowMinimisesNormally)
{
    // With no notification area the window must stay visible and out of the tray, and Add is never
    // called; two event-loop passes let the state change be handled.
    tray->available = false;
    dialog->setWindowState(Qt::WindowMinimized);
    QTest::qWait(0);
    QTest::qWait(0);
    EXPECT_FALSE(dialog->IsInTray());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(tray->adds, 0);

    dialog->showNormal();
    tray->available = true;
    // A tray that refuses the icon still receives exactly one Add, which returns false, and the
    // window then stays visible instead of hiding.
    tray->refuse = true;
    dialog->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray->adds == 1; }));
    EXPECT_FALSE(dialog->IsInTray());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(Tray, TheWorkerGoesOnWhileTheWindowIsInTheTray)
{
    // A 20 ms period replaces the fixture's hour, and the window is rebuilt because the period is
    // read only in MakeDialog.
    period = std::chrono::milliseconds(20);
    dialog = MakeDialog();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    Minimise();
    ASSERT_TRUE(dialog->IsInTray());
    // Leaving one row on the fake network must reach the list while the window is hidden, within
    // ten seconds.
    net->SetRows({net->rows.front()});
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->m_list->rowCount() == 1; }, 10000));
    EXPECT_TRUE(dialog->IsInTray());
}

TEST_F(Tray, F1AndTheTrayShowTheSameAboutBox)
{
    // F1 on the list opens the About box before the window goes to the tray.
    QTest::keyClick(dialog->m_list, Qt::Key_F1);
    ASSERT_EQ(modalTitles.size(), 1u);
    Minimise();
    Choose(OpenMenu(), CMonitorDlg::ID_TRAY_ABOUT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return modalTitles.size() == 2; }));
    // Both routes show an About box with the same title.
    EXPECT_EQ(modalTitles[0], modalTitles[1]);
}

TEST(AboutBox, HasItsTemplateTextsAndLinks)
{
    QWidget owner;
    // The vendor data text is passed in and must appear unchanged as one of the labels.
    CAboutDlg about(&owner, QStringLiteral("厂商数据 2022-08-27（内置）"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于 Quorvane"));
    EXPECT_TRUE(about.isModal());
    EXPECT_EQ(about.windowModality(), Qt::WindowModal); // the tray icon still answers
    EXPECT_EQ(about.parentWidget(), &owner);
    QStringList texts;
    for (QLabel* label : about.findChildren<QLabel*>()) {
        texts << label->text();
        // Every text fits its control in the font in use.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << label->text().toStdString();
        EXPECT_LE(label->geometry().right(), about.width());
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Quorvane 版本 " QV_VERSION)));
    EXPECT_TRUE(texts.contains(QStringLiteral("厂商数据 2022-08-27（内置）")));
    EXPECT_TRUE(about.m_linkNotice->isEnabled());
    EXPECT_FALSE(about.m_linkExtra->isEnabled());
    // Both links carry fixed control ids and the same address, and only the notice link is
    // enabled.
    EXPECT_EQ(about.m_linkNotice->property("controlId").toInt(), 1003);
    EXPECT_EQ(about.m_linkExtra->property("controlId").toInt(), 1004);
    EXPECT_EQ(about.m_linkNotice->Address(), QString::fromLatin1(qv::links::kLinkAddress));
    EXPECT_EQ(about.m_linkExtra->Address(), QString::fromLatin1(qv::links::kLinkAddress));
    EXPECT_EQ(about.m_btnOk->text(), QStringLiteral("确定"));
    EXPECT_TRUE(about.m_btnOk->isDefault());
    // The About box has no minimise button.
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMinimizeButtonHint);
}

} // namespace
