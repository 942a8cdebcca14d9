/*
 * Checks three things: which interface language is picked from an ordered preference list, how
 * that list is read from POSIX variables through an injected getter, and how Substitute fills
 * numbered placeholders.
 */
#include "arp/Translate.h"
#include "arp/UiLanguage.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using qv::UiLanguage;

TEST(UiLanguage, TheFirstLanguageWithACatalogueWinsAndTheCLocaleKeepsChinese)
{
    // Preferences are tried in order and the first with a catalogue wins: "de" falls through to
    // "zh-CN" in one case and to "en-GB" in another. "zhx" matches nothing, and an empty list
    // gives English.
    const std::pair<std::vector<std::string>, UiLanguage> cases[] = {
        {{"en-US", "en"}, UiLanguage::English},
        {{"de-DE", "de"}, UiLanguage::English},
        {{"zh-CN", "zh"}, UiLanguage::Chinese},
        {{"zh-TW", "zh-Hant-TW"}, UiLanguage::Chinese},
        {{"de", "zh-CN", "en"}, UiLanguage::Chinese},
        {{"de", "en-GB", "zh"}, UiLanguage::English},
        {{"C"}, UiLanguage::Chinese},
        {{"POSIX"}, UiLanguage::Chinese},
        {{"zhx"}, UiLanguage::English},
        {{}, UiLanguage::English},
    };
    for (const auto& [languages, expected] : cases)
        EXPECT_EQ(qv::PickUiLanguage(languages), expected) << (languages.empty() ? "none" : languages[0]);
}

// Read as glibc reads them, for the Windows window under Wine.
TEST(UiLanguage, ThePosixVariablesNameTheLanguagesInGlibcsOrder)
{
    // Turns the map into the getter PosixUiLanguages takes, so the real environment is never read;
    // an absent name gives nullptr.
    const auto from = [](std::map<std::string, std::string> env) {
        return qv::PosixUiLanguages([&](const char* name) -> const char* {
            const auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        });
    };
    using List = std::vector<std::string>;
    EXPECT_EQ(from({{"LANG", "de_DE.UTF-8"}}), (List{"de_DE.UTF-8"}));
    // LANGUAGE is split at colons, its empty part dropped, and it goes before LANG. LC_MESSAGES
    // replaces LANG, and a C locale from LC_ALL outweighs LANGUAGE.
    EXPECT_EQ(from({{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr::zh_CN"}}),
              (List{"fr", "zh_CN", "de_DE.UTF-8"}));
    EXPECT_EQ(from({{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}), (List{"en_GB.UTF-8"}));
    EXPECT_EQ(from({{"LANG", "en_US.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "en"}}), (List{"C"}));
    EXPECT_EQ(from({}), (List{"C"}));
}

TEST(UiLanguage, PlaceholdersAreFilledInOnePass)
{
    // One pass: the text put in for %1 is not scanned again, so its %2 stays. %3 has no argument
    // and a lone % is kept as written.
    EXPECT_EQ(qv::Substitute("%2 of %1, %3", {"a%2", "b"}), "b of a%2, %3");
    EXPECT_EQ(qv::Substitute("100%", {"x"}), "100%");
}

} // namespace
