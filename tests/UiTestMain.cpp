// Widget tests run without a display and never touch the user's settings.
#include "tests/TestSupport.h"
#include "ui/CUiTranslations.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace qv::test {

CUiTranslations& UiTranslations()
{
    static CUiTranslations translations;
    return translations;
}

} // namespace qv::test

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static qv::test::TempDir config;
    ::setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", config.Path().c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The window in Chinese, as it was first made; the language tests switch.
    qv::test::UiTranslations().Install({QStringLiteral("zh-CN")});
    const int status = RUN_ALL_TESTS();
    qv::test::UiTranslations().Install({QStringLiteral("en")}); // removed while the application lives
    return status;
}
