// The engine wrapper itself: vertical Japanese, a single language's data, stopping early.
#include "text_recognition/text_recognizer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "text_picture.h"

namespace tessarin {
namespace {

QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "text_recognizer_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    return *application;
}

// Debian's language data folder, where the tests find the files they copy or link.
const QString kDebianData = QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");

// Sets TESSDATA_PREFIX for one test and puts the old value back.
class PrefixOverride {
  public:
    explicit PrefixOverride(const QString& folder)
        : saved_(qgetenv("TESSDATA_PREFIX")), had_(qEnvironmentVariableIsSet("TESSDATA_PREFIX")) {
        qputenv("TESSDATA_PREFIX", folder.toLocal8Bit());
    }
    ~PrefixOverride() {
        if (had_) {
            qputenv("TESSDATA_PREFIX", saved_);
        } else {
            qunsetenv("TESSDATA_PREFIX");
        }
    }

  private:
    QByteArray saved_;
    bool had_;
};

TEST(TextRecognizer, IsAvailableInThisBuild) {
    EXPECT_TRUE(textRecognitionAvailable());
}

TEST(TextRecognizer, ReadsVerticalJapaneseInATallRegion) {
    app();
    if (!QFileInfo::exists(kDebianData + QStringLiteral("/jpn_vert.traineddata"))) {
        GTEST_SKIP() << "no vertical Japanese data (tesseract-ocr-jpn-vert)";
    }
    const QStringList columns = {QStringLiteral("選択した範囲をコピーします"),
                                 QStringLiteral("設定を保存できませんでした")};
    TextRecognizer recognizer;
    const TextRecognitionOutcome outcome =
        recognizer.recognize(test::verticalTextPicture(columns, test::ipaGothic(), 20));
    ASSERT_TRUE(outcome.error.isEmpty()) << qPrintable(outcome.error);
    // Columns from right to left, each one line of the text.
    EXPECT_EQ(outcome.text, columns.join(u'\n'));
}

TEST(TextRecognizer, WithOnlyEnglishDataReadsEnglishAndNamesTheJapanesePackage) {
    app();
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    ASSERT_TRUE(QFile::link(kDebianData + QStringLiteral("/eng.traineddata"),
                            data.filePath(QStringLiteral("eng.traineddata"))));
    const PrefixOverride prefix(data.path());
    TextRecognizer recognizer;
    const TextRecognitionOutcome outcome = recognizer.recognize(test::textPicture(
        {QStringLiteral("Copy the framed text")}, test::liberationSans(), 16, false));
    EXPECT_TRUE(outcome.error.isEmpty()) << qPrintable(outcome.error);
    EXPECT_EQ(outcome.text, QStringLiteral("Copy the framed text"));
    EXPECT_TRUE(outcome.note.contains(QStringLiteral("tesseract-ocr-jpn")))
        << qPrintable(outcome.note);
}

TEST(TextRecognizer, StopAskedWhileReadingEndsTheEngineEarly) {
    app();
    QStringList lines;
    for (int i = 0; i < 20; ++i) lines << QStringLiteral("Line %1 of a text to stop in").arg(i);
    const QImage picture = test::textPicture(lines, test::liberationSans(), 16, false);
    TextRecognizer recognizer;
    ASSERT_TRUE(recognizer.load().isEmpty());
    int asked = 0;
    const TextRecognitionOutcome stopped =
        recognizer.recognize(picture, [&asked] { return ++asked >= 3; });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_TRUE(stopped.text.isEmpty());
    EXPECT_TRUE(stopped.error.isEmpty());
    EXPECT_EQ(asked, 3);  // the engine asks line by line and stops at the first yes
    // Asked but never stopping, the engine reads on and asks again for every line.
    asked = 0;
    const TextRecognitionOutcome read = recognizer.recognize(picture, [&asked] {
        ++asked;
        return false;
    });
    EXPECT_FALSE(read.cancelled);
    EXPECT_TRUE(read.text.startsWith(QStringLiteral("Line 0 of a text to stop in")))
        << qPrintable(read.text);
    EXPECT_GE(asked, lines.size());
    EXPECT_TRUE(recognizer.isLoaded());
    recognizer.unload();
    EXPECT_FALSE(recognizer.isLoaded());
}

// Arrows and the rare kanji 矩 are in neither language's model; kana, kanji, Latin letters and
// brackets are. Each character is named once, and none before the models are loaded.
TEST(TextRecognizer, TellsTheCharactersNoModelCanPutOut) {
    app();
    const QString text = QStringLiteral("右クリック→矩形 ← [Ctrl]+ボタン→");
    TextRecognizer recognizer;
    EXPECT_EQ(recognizer.charactersOutsideModels(text), QString());
    ASSERT_TRUE(recognizer.load().isEmpty());
    EXPECT_EQ(recognizer.charactersOutsideModels(text), QStringLiteral("→矩←"));
}

}  // namespace
}  // namespace tessarin
