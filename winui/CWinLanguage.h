#pragma once

#include "arp/UiLanguage.h"

#include <windows.h>

#include <cstddef>
#include <string>

// The Windows window's language. Its texts are English in the code and the
// resources; the Chinese comes from the same catalogue as the Qt window's,
// compiled into a table at build time.
class CWinLanguage
{
public:
    struct Entry
    {
        const char* context;
        const char* source;
        const char* text;
    };

    // The user's: GetUserDefaultUILanguage, or under Wine the locale
    // variables, which Wine passes on; the same rules as on Linux.
    static qv::UiLanguage FromSystem();
    static void Choose(qv::UiLanguage language);
    static qv::UiLanguage Current();

    // source in the chosen language (UTF-8).
    static std::string Text(const char* context, const char* source);
    // A dialog's caption and controls, or a menu's items, given in English
    // by the resources.
    static void TranslateDialog(HWND dialog, const char* context);
    static void TranslateMenu(HMENU menu, const char* context);

    static const Entry kChinese[];
    static const std::size_t kChineseCount;
};

// CWinLanguage::Text by the name the catalogue tools look for.
inline std::string WinText(const char* context, const char* source)
{
    return CWinLanguage::Text(context, source);
}
