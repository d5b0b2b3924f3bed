#pragma once

#include <QString>
#include <QStringList>

namespace tessarin {

// The engine's trained language data that this computer has: the folder of the *.traineddata
// files and which of the languages the program reads are in it.
struct LanguageData {
    QString folder;  // empty when no folder holds any of them
    bool english = false;
    bool japanese = false;
    bool japaneseVertical = false;

    bool any() const { return english || japanese; }
    // The engine's language list for horizontal text: "jpn+eng", "jpn" or "eng".
    QString horizontalLanguages() const;
};

// The folder named by TESSDATA_PREFIX when that is set (the engine reads only that one then),
// else the first of the installed folders that holds English or Japanese data.
LanguageData findLanguageData(const QStringList& installedFolders);

// What the user is told when no language data is found: the Debian packages to install.
QString missingLanguageDataMessage();

// A note for a result read with only one of the two languages (empty when both are there).
QString partialLanguageDataNote(const LanguageData& data);

}  // namespace tessarin
