// How well screen text is read: lines of English and Japanese drawn in the faces a desktop uses,
// at 12 to 20 pixels and display scales of 100, 150 and 200 %, dark on light and light on dark.
// Each set's character error rate must stay within its bound, and the engine here must read
// no worse than the tesseract command on the same pictures (-l jpn+eng --psm 6, at their own
// size): over each language's sets together, and within one character on any single set (a
// set has some 600 to 900 characters, and single characters come and go with a pixel's change).
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "text_picture.h"
#include "text_recognition/text_recognizer.h"

namespace tessarin {
namespace {

QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "text_recognition_accuracy_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    return *application;
}

const QStringList kEnglish = {
    QStringLiteral("Save the selected region as a PNG file."),
    QStringLiteral("Copy to the clipboard (Ctrl+C) and close the window"),
    QStringLiteral("Version 1.8 was released on 13 December 2026."),
    QStringLiteral("Frame: 1920 x 1080 pixels, 24-bit colour"),
};

const QStringList kJapanese = {
    QStringLiteral("選択した範囲をクリップボードにコピーします。"),
    QStringLiteral("ファイル名: スクリーンショット_2026-12-13.png"),
    QStringLiteral("設定を保存できませんでした（ディスクがいっぱいです）。"),
    QStringLiteral("Qt 6.4 で作られた画面キャプチャのツールです"),
};

// Compared as a reader would: compatibility forms folded (full-width digits, the colon) and
// spaces left out, since where the engine puts them is not a reading error.
QList<uint> comparable(const QString& text) {
    QString folded = text.normalized(QString::NormalizationForm_KC);
    folded.remove(QChar(u' ')).remove(QChar(u'\n')).remove(QChar(u'\t')).remove(QChar(u'\f'));
    return folded.toUcs4();
}

int editDistance(const QList<uint>& a, const QList<uint>& b) {
    std::vector<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

struct ErrorCount {
    int errors = 0;
    int characters = 0;
    void add(const QString& expected, const QString& read) {
        const QList<uint> reference = comparable(expected);
        errors += editDistance(reference, comparable(read));
        characters += static_cast<int>(reference.size());
    }
    double percent() const { return characters ? 100.0 * errors / characters : 0.0; }
};

QString tesseractCommand() {
    return QStandardPaths::findExecutable(QStringLiteral("tesseract"));
}

struct TextSet {
    const char* name;
    QStringList lines;
    bool japanese;
    double scale;
    bool lightOnDark;
    double maxPercent;
};

struct SetErrors {
    ErrorCount ours;
    ErrorCount theirs;
};

// Reads one set's pictures with the engine here and with the command.
void readSet(const TextSet& set, TextRecognizer& recognizer, const QString& command,
             SetErrors& counts) {
    const QString japaneseFamilies[] = {test::ipaPGothic(), test::ipaGothic()};
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString expected = set.lines.join(u'\n');
    // The set's pictures, written for the command, which reads them all in one run (its models
    // loaded once) while the engine here reads them one by one.
    const int sizes[] = {12, 13, 14, 16, 18, 20};
    std::vector<QImage> pictures;
    QStringList files;
    for (const int size : sizes) {
        const QString family =
            set.japanese ? japaneseFamilies[pictures.size() % 2] : test::liberationSans();
        const int pixels = static_cast<int>(std::lround(size * set.scale));
        pictures.push_back(test::textPicture(set.lines, family, pixels, set.lightOnDark));
        files << scratch.filePath(QStringLiteral("%1.png").arg(size));
        ASSERT_TRUE(pictures.back().save(files.back()));
    }
    QFile list(scratch.filePath(QStringLiteral("pictures.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write((files.join(u'\n') + u'\n').toUtf8());
    list.close();
    QProcess process;
    // The command's engine in one thread, as ours runs: the same reading, sooner.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(command,
                  {list.fileName(), QStringLiteral("stdout"), QStringLiteral("-l"),
                   QStringLiteral("jpn+eng"), QStringLiteral("--psm"), QStringLiteral("6")});

    ErrorCount& ours = counts.ours;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const TextRecognitionOutcome outcome = recognizer.recognize(pictures[i]);
        ASSERT_TRUE(outcome.error.isEmpty()) << qPrintable(outcome.error);
        ours.add(expected, outcome.text);
        if (comparable(outcome.text) != comparable(expected)) {
            std::printf("  %s, %d px, read:\n%s\n", set.name,
                        static_cast<int>(std::lround(sizes[i] * set.scale)),
                        qPrintable(outcome.text));
        }
    }
    ASSERT_TRUE(process.waitForFinished(120000));
    // The command ends each page with a form feed.
    const QStringList commandPages =
        QString::fromUtf8(process.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
    ErrorCount& theirs = counts.theirs;
    for (qsizetype i = 0; i < static_cast<qsizetype>(pictures.size()); ++i) {
        theirs.add(expected, i < commandPages.size() ? commandPages[i] : QString());
    }
}

const TextSet kSets[] = {
    {"English 100% dark on light", kEnglish, false, 1.0, false, 1.0},
    {"English 100% light on dark", kEnglish, false, 1.0, true, 1.0},
    {"English 150% dark on light", kEnglish, false, 1.5, false, 1.0},
    {"English 150% light on dark", kEnglish, false, 1.5, true, 1.0},
    {"English 200% dark on light", kEnglish, false, 2.0, false, 1.0},
    {"English 200% light on dark", kEnglish, false, 2.0, true, 1.0},
    {"Japanese 100% dark on light", kJapanese, true, 1.0, false, 4.0},
    {"Japanese 100% light on dark", kJapanese, true, 1.0, true, 4.0},
    {"Japanese 150% dark on light", kJapanese, true, 1.5, false, 4.0},
    {"Japanese 150% light on dark", kJapanese, true, 1.5, true, 4.0},
    {"Japanese 200% dark on light", kJapanese, true, 2.0, false, 4.0},
    {"Japanese 200% light on dark", kJapanese, true, 2.0, true, 4.0},
};

TEST(TextRecognitionAccuracy, ReadsEverySetWithinItsBoundAndNoWorseThanTheCommand) {
    app();
    ASSERT_TRUE(textRecognitionAvailable());
    const QString command = tesseractCommand();
    if (command.isEmpty()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true")) {
            FAIL() << "the tesseract command is missing (Debian package tesseract-ocr)";
        }
        GTEST_SKIP() << "the tesseract command is missing (Debian package tesseract-ocr)";
    }
    ASSERT_FALSE(test::liberationSans().isEmpty()) << "fonts-liberation2 is missing";
    ASSERT_FALSE(test::ipaPGothic().isEmpty()) << "fonts-ipafont-gothic is missing";

    TextRecognizer recognizer;
    SetErrors english;
    SetErrors japanese;
    for (const TextSet& set : kSets) {
        SetErrors counts;
        readSet(set, recognizer, command, counts);
        std::printf(
            "%-28s characters %4d  errors: ours %5.2f %% (%d)  tesseract command %5.2f %% (%d)\n",
            set.name, counts.ours.characters, counts.ours.percent(), counts.ours.errors,
            counts.theirs.percent(), counts.theirs.errors);
        std::fflush(stdout);
        EXPECT_LE(counts.ours.percent(), set.maxPercent) << set.name;
        EXPECT_LE(counts.ours.errors, counts.theirs.errors + 1) << set.name;
        SetErrors& language = set.japanese ? japanese : english;
        language.ours.errors += counts.ours.errors;
        language.ours.characters += counts.ours.characters;
        language.theirs.errors += counts.theirs.errors;
        language.theirs.characters += counts.theirs.characters;
    }
    for (const auto& [name, counts] :
         {std::pair<const char*, const SetErrors&>{"English", english}, {"Japanese", japanese}}) {
        std::printf(
            "%-28s characters %4d  errors: ours %5.2f %% (%d)  tesseract command %5.2f %% (%d)\n",
            name, counts.ours.characters, counts.ours.percent(), counts.ours.errors,
            counts.theirs.percent(), counts.theirs.errors);
        EXPECT_LE(counts.ours.errors, counts.theirs.errors) << name;
    }
    recognizer.unload();
}

}  // namespace
}  // namespace tessarin
