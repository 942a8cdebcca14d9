/*
 * Checks that the interface texts come out in the language picked from a user's list, including
 * the texts Qt itself supplies. The first test loads Qt's own Chinese catalogue and builds a
 * non-native save dialog. It then gathers every label, button text, tooltip, the folder's type
 * string and each column heading, and rejects any run of three or more Latin letters. The second
 * test runs four language lists through UiTranslations().Install and builds a fresh main window
 * from DialogFixture for each. It reads the send button, the list popup, the tray menu, the About
 * title and a file dialog's Cancel button, and finally installs zh-CN again.
 */
#include "tests/ui/UiFixtures.h"
#include "ui/CAboutDlg.h"
#include "ui/CUiTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The save dialog as the window runs it, with Qt's Chinese and ours: no
// English word is left in its labels, buttons or file types.
TEST(SaveDialogTexts, AreChineseThroughout)
{
    QTranslator qtTexts;
    // When the system has no qtbase_zh_CN catalogue, the test is skipped instead of failed.
    if (!qtTexts.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        GTEST_SKIP() << "qtbase_zh_CN is not installed (qt6-translations-l10n)";
    {
        QFileDialog dialog(nullptr, QString(), QDir::tempPath(), QStringLiteral("Text Files (*.txt)"));
        // Only the widget-based dialog has a QObject tree of labels and buttons that findChildren
        // can walk.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.show();
        // Three or more Latin letters in a row count as an English word, so one- or two-letter
        // fragments pass.
        const QRegularExpression english(QStringLiteral("[A-Za-z]{3,}"));
        QStringList texts;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text();
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            texts << button->text() << button->toolTip();
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        // QFileSystemModel loads folders in the background, so the test waits until the temp
        // folder has an index before asking for its type.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->index(QDir::tempPath()).isValid(); }));
        // The type string the model gives for the folder is shown in the dialog and must be
        // translated too.
        texts << model->type(model->index(QDir::tempPath()));
        for (int column = 0; column < model->columnCount(); ++column)
            texts << model->headerData(column, Qt::Horizontal).toString();
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains(english)) << text.toStdString();
    }
}

// The same window in each language a user may have: the texts it shows
// first, the popup's Save, the tray menu, the About title, and Qt's own.
TEST_F(DialogFixture, TheWindowSpeaksTheFirstOfTheUsersLanguagesThatItHas)
{
    // The cases show the rule. A list with no language the window has, such as de-DE then de,
    // gives English. The list de then zh-CN skips de and gives Chinese. The bare C locale gives
    // Chinese.
    const struct
    {
        QStringList languages;
        const char *send, *save, *show, *about, *cancel;
    } cases[] = {
        {{"en-US", "en"}, "Send ARP", "Save…", "Show window", "About Quorvane", "Cancel"},
        {{"de-DE", "de"}, "Send ARP", "Save…", "Show window", "About Quorvane", "Cancel"},
        {{"de", "zh-CN"}, "发送 ARP", "保存", "显示窗口", "关于 Quorvane", "取消"},
        {{"C"}, "发送 ARP", "保存", "显示窗口", "关于 Quorvane", "取消"},
    };
    for (const auto& c : cases) {
        qv::test::UiTranslations().Install(c.languages);
        const std::string which = c.languages.join(',').toStdString();
        auto dialog = MakeDialog();
        dialog->show();
        EXPECT_EQ(dialog->m_btnSendArp->text(), QString::fromUtf8(c.send)) << which;
        // A mouse context-menu event at (5,5) in the viewport opens the list's popup, with the
        // global position mapped from the same point.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                dialog->m_list->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(dialog->m_list->viewport(), &click);
        // The popup is looked up as a child of the list once sendEvent has handled the click.
        QMenu* popup = dialog->m_list->findChild<QMenu*>();
        ASSERT_NE(popup, nullptr) << which;
        EXPECT_EQ(popup->actions().value(0)->text(), QString::fromUtf8(c.save)) << which;
        popup->close();
        // Emitting the fake tray's RightButtonUp makes the dialog build its tray menu, which is
        // read back through TrayMenu().
        emit tray->RightButtonUp(QPoint(200, 200));
        ASSERT_NE(dialog->TrayMenu(), nullptr) << which;
        EXPECT_EQ(dialog->TrayMenu()->actions().value(0)->text(), QString::fromUtf8(c.show)) << which;
        dialog->TrayMenu()->close();
        // modalTitles records the title of every dialog passed to the fixture's runModal, so it is
        // cleared first to leave only the About box.
        modalTitles.clear();
        dialog->ShowAboutBox();
        ASSERT_EQ(modalTitles.size(), 1u) << which;
        EXPECT_EQ(modalTitles[0], QString::fromUtf8(c.about)) << which;
        // A new QFileDialog is made in each case, so Qt's own Cancel text follows the language
        // just installed.
        QFileDialog files(nullptr, QString(), QDir::tempPath());
        files.setOption(QFileDialog::DontUseNativeDialog);
        auto* box = files.findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(c.cancel)) << which;
    }
    // Chinese is put back because the installed language lasts for the rest of the run and other
    // tests expect Chinese texts.
    qv::test::UiTranslations().Install({QStringLiteral("zh-CN")});
}

} // namespace
