/*
 * Tests findLanguageData on folders made in a temporary directory. Each test writes empty
 * .traineddata files into named subfolders and passes a list of candidate folders. It then checks
 * which folder was picked, which languages were reported, and the notes and messages naming
 * missing packages. The fixture clears TESSDATA_PREFIX before each test and afterwards restores
 * its earlier value or unsets it, so no prefix leaks into or out of a test.
 */
#include "text_recognition/language_data.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tessarin {
namespace {

// A language data folder holding the named files (empty: only their presence counts).
void addFiles(const QString& folder, const QStringList& names) {
    // mkpath also makes missing parents; with no names it leaves just an empty folder, as the
    // "empty" case needs.
    QDir().mkpath(folder);
    for (const QString& name : names) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
}

class LanguageDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        // Whether the variable was set is kept apart from its value, since qgetenv gives the same
        // empty value for an unset variable and an empty one.
        saved_ = qgetenv("TESSDATA_PREFIX");
        hadPrefix_ = qEnvironmentVariableIsSet("TESSDATA_PREFIX");
        qunsetenv("TESSDATA_PREFIX");
    }
    void TearDown() override {
        if (hadPrefix_) {
            qputenv("TESSDATA_PREFIX", saved_);
        } else {
            qunsetenv("TESSDATA_PREFIX");
        }
    }
    QString folder(const char* name) const { return scratch_.filePath(QLatin1String(name)); }

    QTemporaryDir scratch_;
    QByteArray saved_;
    bool hadPrefix_ = false;
};

TEST_F(LanguageDataTest, FirstInstalledFolderWithEitherLanguage) {
    addFiles(folder("empty"), {});
    addFiles(folder("osd-only"), {QStringLiteral("osd.traineddata")});
    addFiles(folder("both"), {QStringLiteral("eng.traineddata"), QStringLiteral("jpn.traineddata"),
                              QStringLiteral("jpn_vert.traineddata")});
    addFiles(folder("later"), {QStringLiteral("eng.traineddata")});
    // The missing folder, the empty one and the one holding only osd.traineddata are passed over.
    // "both" is the first with eng or jpn, so "later" is never reached, and its horizontal
    // languages list jpn before eng.
    const LanguageData data = findLanguageData(
        {folder("missing"), folder("empty"), folder("osd-only"), folder("both"), folder("later")});
    EXPECT_EQ(data.folder, folder("both"));
    EXPECT_TRUE(data.english && data.japanese && data.japaneseVertical);
    EXPECT_EQ(data.horizontalLanguages(), QStringLiteral("jpn+eng"));
    EXPECT_TRUE(partialLanguageDataNote(data).isEmpty());
}

TEST_F(LanguageDataTest, TessdataPrefixIsTheOnlyFolderLookedAtWhenSet) {
    addFiles(folder("installed"),
             {QStringLiteral("eng.traineddata"), QStringLiteral("jpn.traineddata")});
    addFiles(folder("prefix"), {});
    qputenv("TESSDATA_PREFIX", folder("prefix").toLocal8Bit());
    // The installed folder holds both languages, yet nothing is found, because the prefix folder
    // is set, empty and the only one searched.
    const LanguageData data = findLanguageData({folder("installed")});
    EXPECT_FALSE(data.any());
    EXPECT_TRUE(data.folder.isEmpty());
    EXPECT_TRUE(missingLanguageDataMessage().contains(QStringLiteral("tesseract-ocr-jpn")));
    EXPECT_TRUE(missingLanguageDataMessage().contains(QStringLiteral("tesseract-ocr-eng")));
}

TEST_F(LanguageDataTest, OneLanguageWorksWithANoteNamingTheMissingPackage) {
    struct Case {
        const char* file;
        const char* languages;
        const char* missingPackage;
        const char* presentPackage;
    };
    const Case cases[] = {
        {"eng.traineddata", "eng", "tesseract-ocr-jpn", "tesseract-ocr-eng"},
        {"jpn.traineddata", "jpn", "tesseract-ocr-eng", "tesseract-ocr-jpn"},
    };
    for (const Case& c : cases) {
        const QString dir = folder(c.languages);
        addFiles(dir, {QLatin1String(c.file)});
        const LanguageData data = findLanguageData({dir});
        EXPECT_EQ(data.folder, dir) << c.file;
        EXPECT_EQ(data.horizontalLanguages(), QLatin1String(c.languages)) << c.file;
        const QString note = partialLanguageDataNote(data);
        EXPECT_TRUE(note.contains(QLatin1String(c.missingPackage))) << c.file;
        EXPECT_FALSE(note.contains(QLatin1String(c.presentPackage))) << c.file;
    }
}

}  // namespace
}  // namespace tessarin
