/*
 * Chooses the catalogue language from the user's ordered UI languages and, on POSIX, builds that
 * list from the environment as glibc does.
 */
#include "arp/UiLanguage.h"

namespace qv {

namespace {

bool IsC(const std::string& name)
{
    // C.UTF-8 and other names starting "C." count as C too.
    return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

bool StartsWith(const std::string& name, const char* language)
{
    const std::size_t n = std::char_traits<char>::length(language);
    // The language must end at a separator, so "en_GB" and "en" match "en" but "eng" does not.
    return name.compare(0, n, language) == 0 &&
           (name.size() == n || name[n] == '-' || name[n] == '_' || name[n] == '.' || name[n] == '@');
}

} // namespace

UiLanguage PickUiLanguage(const std::vector<std::string>& uiLanguages)
{
    for (const std::string& name : uiLanguages) {
        if (IsC(name) || StartsWith(name, "zh"))
            return UiLanguage::Chinese;
        if (StartsWith(name, "en"))
            return UiLanguage::English;
    }
    return UiLanguage::English;
}

std::vector<std::string> PosixUiLanguages(const std::function<const char*(const char*)>& getenv)
{
    std::string locale;
    // The first non-empty one of these, in this order of precedence.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = getenv(variable); value && *value) {
            locale = value;
            break;
        }
    // Under C, LANGUAGE is ignored, and the single "C" picks Chinese.
    if (IsC(locale))
        return {"C"};
    std::vector<std::string> names;
    if (const char* list = getenv("LANGUAGE")) {
        std::string rest = list;
        // Splits on colons, skipping empty pieces: "de::fr" gives de and fr.
        for (std::size_t colon; !rest.empty();
             rest.erase(0, colon == std::string::npos ? rest.size() : colon + 1)) {
            colon = rest.find(':');
            if (const std::string name = rest.substr(0, colon); !name.empty())
                names.push_back(name);
        }
    }
    // The locale comes last, after any LANGUAGE entries.
    names.push_back(locale);
    return names;
}

} // namespace qv
