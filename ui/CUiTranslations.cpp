/*
 * Puts a translation catalogue of the program's own and Qt's own catalogue into the application
 * for the first of the user's UI languages that has one, and takes both out again when asked or on
 * destruction. Install always calls Remove first, so calling it twice does not leave two sets of
 * translators. Translate reads whatever translators are installed at the time of the call.
 */
#include "ui/CUiTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

// Debian's qtbase_zh_CN leaves these English in the save dialog.
const char* const CUiTranslations::kQtTexts[][2] = {
    {"QAbstractFileIconProvider", QT_TRANSLATE_NOOP("QAbstractFileIconProvider", "Folder")},
    {"QAbstractFileIconProvider", QT_TRANSLATE_NOOP("QAbstractFileIconProvider", "File")},
    {"QAbstractFileIconProvider", QT_TRANSLATE_NOOP("QAbstractFileIconProvider", "%1 File")},
    {"QAbstractFileIconProvider", QT_TRANSLATE_NOOP("QAbstractFileIconProvider", "Drive")},
    {"QAbstractFileIconProvider", QT_TRANSLATE_NOOP("QAbstractFileIconProvider", "Alias")},
    {"QFileDialogTrees", QT_TRANSLATE_NOOP("QFileDialogTrees", "Folder")},
    {"QFileDialog", QT_TRANSLATE_NOOP("QFileDialog", "Cancel")},
    {"QPlatformTheme", QT_TRANSLATE_NOOP("QPlatformTheme", "&Save")},
};
// Rows in the table: eight here, one per context-and-source pair.
const int CUiTranslations::kQtTextCount = sizeof kQtTexts / sizeof kQtTexts[0];

CUiTranslations::~CUiTranslations()
{
    Remove();
}

void CUiTranslations::Remove()
{
    // Nothing was installed, either before any Install or after an English pick, so there is
    // nothing to take out.
    if (!m_installed)
        return;
    QCoreApplication::removeTranslator(&m_ours);
    QCoreApplication::removeTranslator(&m_qt);
    m_installed = false;
}

qv::UiLanguage CUiTranslations::Install(const QStringList& uiLanguages)
{
    Remove();
    std::vector<std::string> names;
    for (const QString& name : uiLanguages)
        names.push_back(name.toStdString());
    const qv::UiLanguage language = qv::PickUiLanguage(names);
    // English is the source language, so no catalogue is loaded and m_installed stays false.
    if (language == qv::UiLanguage::English)
        return language;
    // Ours are carried inside the program; Qt's come with Debian's qt6-translations-l10n.
    if (m_ours.load(QStringLiteral(":/i18n/quorvane_zh_CN.qm")))
        QCoreApplication::installTranslator(&m_ours);
    // Looked for in Qt's own translations directory, as QLibraryInfo reports it.
    if (m_qt.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_qt);
    // Set even when one or both loads failed.
    m_installed = true;
    return language;
}

std::string CUiTranslations::Translate(const char* context, const char* source)
{
    // With no matching translator installed, QCoreApplication::translate gives back source
    // unchanged.
    return QCoreApplication::translate(context, source).toStdString();
}
