// The interface's language from the desktop's preferred languages, and the translations that
// each language installs.
#include "app/interface_language.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "english_interface.h"

namespace tessarin {
namespace {

TEST(InterfaceLanguage, FirstEnglishOrJapaneseDecidesOtherwiseEnglishUnlessNoLanguage) {
    using enum InterfaceLanguage;
    struct Case {
        QStringList uiLanguages;
        InterfaceLanguage expected;
    } cases[] = {
        {{"ja-JP", "ja-Jpan-JP", "ja"}, Japanese},
        {{"en-US", "en-Latn-US", "en"}, English},
        {{"en-GB", "en-Latn-GB", "ja", "ja-Jpan-JP"}, English},  // LANGUAGE=en_GB:ja
        {{"ja", "en"}, Japanese},
        {{"de-DE", "ja-JP", "en-US"}, Japanese},  // Japanese before English
        {{"fr-FR", "en-GB"}, English},
        {{"fr-FR", "fr-Latn-FR", "fr"}, English},  // neither: English is read more widely
        {{"zh-TW", "zh-Hant-TW"}, English},
        {{"C"}, Japanese},  // LANG=C, C.UTF-8, POSIX or unset: no language
        {{"POSIX"}, Japanese},
        {{"und"}, Japanese},
        {{}, Japanese},
        {{"en_US.UTF-8"}, English},
        {{"EN-us"}, English},
        {{"jam-JM"}, English},  // Jamaican Creole is not Japanese
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseInterfaceLanguage(c.uiLanguages), c.expected)
            << c.uiLanguages.join(u',').toStdString();
    }
}

// Qt's own texts as the file dialog and the message boxes show them.
QString saveAsTitle() {
    return QCoreApplication::translate("QFileDialog", "Save As");
}

TEST(InterfaceLanguage, EnglishTranslatesOurTextsAndJapaneseQtsOwn) {
    int argc = 1;
    char name[] = "interface_language_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const char* context = "tessarin::MainWindow";
    const char* copied = "クリップボードにコピーしました";
    {
        test::InterfaceTranslations english(InterfaceLanguage::English);
        EXPECT_TRUE(english.loaded());
        EXPECT_EQ(QCoreApplication::translate(context, copied),
                  QStringLiteral("Copied to the clipboard."));
        EXPECT_EQ(saveAsTitle(), QStringLiteral("Save As"));
    }
    {
        // From Qt's translations folder on Debian, from the copy inside the program on Windows.
        test::InterfaceTranslations japanese(InterfaceLanguage::Japanese);
        EXPECT_TRUE(japanese.loaded());
        EXPECT_EQ(QCoreApplication::translate(context, copied), QString::fromUtf8(copied));
        EXPECT_EQ(saveAsTitle(), QStringLiteral("名前を付けて保存"));
    }
    EXPECT_EQ(QCoreApplication::translate(context, copied), QString::fromUtf8(copied));
}

}  // namespace
}  // namespace tessarin
