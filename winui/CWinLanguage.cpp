/*
 * Holds the Windows window's chosen language in one process-wide value and turns English UTF-8
 * texts into it with the compiled kChinese table. Choose sets the value and Text reads it, so
 * Choose must run before any dialog or menu is translated. TranslateDialog and TranslateMenu read
 * each English text a window or menu item holds, pass it through Text, and write it back.
 */
#include "winui/CWinLanguage.h"

#include "platform/windows/WideText.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// English until Choose is called.
qv::UiLanguage g_language = qv::UiLanguage::English;

bool UnderWine()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    // A module that exports wine_get_version is taken as running under Wine.
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace

qv::UiLanguage CWinLanguage::FromSystem()
{
    if (UnderWine()) {
        // Wine makes its UI language from LANG, but C.UTF-8 into English.
        static std::string value;
        return qv::PickUiLanguage(qv::PosixUiLanguages([](const char* name) -> const char* {
            char buffer[256];
            const DWORD length = ::GetEnvironmentVariableA(name, buffer, sizeof buffer);
            // Zero means the variable is unset or empty, and a length of 256 or more is the size
            // the value would need. Both are treated as absent.
            if (length == 0 || length >= sizeof buffer)
                return nullptr;
            value.assign(buffer, length);
            return value.c_str();
        }));
    }
    // Every Chinese sublanguage shares the primary LANG_CHINESE, so each of them gives Chinese.
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_CHINESE ? qv::UiLanguage::Chinese
                                                                       : qv::UiLanguage::English;
}

void CWinLanguage::Choose(qv::UiLanguage language)
{
    g_language = language;
}

qv::UiLanguage CWinLanguage::Current()
{
    return g_language;
}

std::string CWinLanguage::Text(const char* context, const char* source)
{
    if (g_language == qv::UiLanguage::Chinese)
        for (std::size_t i = 0; i < kChineseCount; ++i)
            if (std::strcmp(kChinese[i].source, source) == 0 &&
                std::strcmp(kChinese[i].context, context) == 0)
                return kChinese[i].text;
    // English, or no table entry for this context and source, gives the source text back.
    return source;
}

void CWinLanguage::TranslateDialog(HWND dialog, const char* context)
{
    const auto translate = [context](HWND window) {
        const int length = ::GetWindowTextLengthW(window);
        // One more than the length for the terminator, then cut down to what GetWindowTextW
        // actually copied.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), length + 1)));
        const std::wstring translated =
            text.empty() ? text : qv::Wide(Text(context, qv::Narrow(text).c_str()));
        // Only a text that changes is written back.
        if (translated != text)
            ::SetWindowTextW(window, translated.c_str());
    };
    translate(dialog);
    // Walks only the dialog's direct children, not their own children.
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT))
        translate(child);
}

void CWinLanguage::TranslateMenu(HMENU menu, const char* context)
{
    for (int i = 0, count = ::GetMenuItemCount(menu); i < count; ++i) {
        wchar_t text[256] = {};
        // Separators and items with no text give zero and are skipped. Texts longer than 255
        // characters come back cut short.
        if (::GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION) <= 0)
            continue;
        const std::wstring translated = qv::Wide(Text(context, qv::Narrow(text).c_str()));
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_STRING;
        // translated outlives the SetMenuItemInfoW call that reads this pointer.
        item.dwTypeData = const_cast<wchar_t*>(translated.c_str());
        ::SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item);
    }
}
