#pragma once

#include "arp/UiLanguage.h"

#include <QStringList>
#include <QTranslator>

#include <string>

// The window's language: our catalogue and Qt's own texts for the first
// of the user's UI languages that has one (English is the source and
// needs none). Installed for the application while this lives.
class CUiTranslations
{
public:
    CUiTranslations() = default;
    ~CUiTranslations();
    CUiTranslations(const CUiTranslations&) = delete;
    CUiTranslations& operator=(const CUiTranslations&) = delete;

    // uiLanguages best first, as QLocale::uiLanguages() gives them.
    qv::UiLanguage Install(const QStringList& uiLanguages);

    // The core's texts in the installed language.
    static std::string Translate(const char* context, const char* source);

    // Texts of Qt's own dialogs that Qt's catalogue lacks: ours holds them.
    static const char* const kQtTexts[][2];
    static const int kQtTextCount;

private:
    void Remove();

    QTranslator m_ours;
    QTranslator m_qt;
    bool m_installed = false;
};
