/*
 * Looks for the engine's trained language files and builds the user-facing texts about missing
 * languages. findLanguageData checks TESSDATA_PREFIX or each installed folder through
 * languageDataIn, and its LanguageData result feeds horizontalLanguages and
 * partialLanguageDataNote.
 */
#include "text_recognition/language_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tessarin {

namespace {

LanguageData languageDataIn(const QString& folder) {
    const QDir dir(folder);
    const auto has = [&dir](const char* language) {
        return QFileInfo(dir.filePath(QLatin1String(language) + QLatin1String(".traineddata")))
            .isFile();
    };
    LanguageData data;
    data.english = has("eng");
    data.japanese = has("jpn");
    data.japaneseVertical = has("jpn_vert");
    // Vertical Japanese alone does not count, because any() checks only English and Japanese, so a
    // folder holding only that file leaves the folder field empty.
    if (data.any()) data.folder = folder;
    return data;
}

}  // namespace

QString LanguageData::horizontalLanguages() const {
    QStringList languages;
    // Japanese goes first, so with both languages present the list reads "jpn+eng"; with neither
    // it is empty.
    if (japanese) languages << QStringLiteral("jpn");
    if (english) languages << QStringLiteral("eng");
    return languages.join(u'+');
}

LanguageData findLanguageData(const QStringList& installedFolders) {
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    // A set prefix is the only folder tried, even when it holds nothing, so the installed folders
    // are never searched then.
    if (!prefix.isEmpty()) return languageDataIn(prefix);
    for (const QString& folder : installedFolders) {
        const LanguageData data = languageDataIn(folder);
        if (data.any()) return data;
    }
    return {};
}

QString missingLanguageDataMessage() {
    return QCoreApplication::translate(
        "tessarin::TextRecognition",
        "文字認識の言語データが見つかりません。"
        "パッケージ tesseract-ocr-jpn と tesseract-ocr-eng をインストールしてください。");
}

QString partialLanguageDataNote(const LanguageData& data) {
    if (data.english && !data.japanese) {
        return QCoreApplication::translate(
            "tessarin::TextRecognition",
            "日本語の言語データがないため、英語だけで認識しました。"
            "日本語も読むにはパッケージ tesseract-ocr-jpn をインストールしてください。");
    }
    if (data.japanese && !data.english) {
        return QCoreApplication::translate(
            "tessarin::TextRecognition",
            "英語の言語データがないため、日本語だけで認識しました。"
            "英語をより正確に読むにはパッケージ tesseract-ocr-eng をインストールしてください。");
    }
    return {};
}

}  // namespace tessarin
