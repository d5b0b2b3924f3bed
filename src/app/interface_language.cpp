#include "app/interface_language.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace tessarin {

namespace {
// "en-GB", "en_GB.UTF-8", "EN": the language is the part before the first separator.
QString languageOf(const QString& name) {
    qsizetype end = 0;
    while (end < name.size() && name.at(end).isLetter()) ++end;
    return name.left(end).toLower();
}

QString resourceText(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Loads the first of the folders that has the translation; the application keeps it.
bool load(QCoreApplication& app, const QString& name, const QStringList& folders) {
    auto translator = std::make_unique<QTranslator>();
    for (const QString& folder : folders) {
        if (!translator->load(name, folder)) continue;
        translator->setParent(&app);
        return QCoreApplication::installTranslator(translator.release());
    }
    return false;
}
}  // namespace

InterfaceLanguage chooseInterfaceLanguage(const QStringList& uiLanguages) {
    bool otherLanguage = false;
    for (const QString& name : uiLanguages) {
        const QString language = languageOf(name);
        if (language == QLatin1String("ja")) return InterfaceLanguage::Japanese;
        if (language == QLatin1String("en")) return InterfaceLanguage::English;
        // "C" and "POSIX" name no language, and Qt says "und" for an undetermined one.
        if (!language.isEmpty() && language != QLatin1String("c") &&
            language != QLatin1String("posix") && language != QLatin1String("und")) {
            otherLanguage = true;
        }
    }
    return otherLanguage ? InterfaceLanguage::English : InterfaceLanguage::Japanese;
}

bool installTranslations(QCoreApplication& app, InterfaceLanguage language) {
    const QString ours = QStringLiteral(":/tessarin/i18n");
    if (language == InterfaceLanguage::English) {
        // Qt's own texts are English already.
        return load(app, QStringLiteral("tessarin_en"), {ours});
    }
    return load(app, QStringLiteral("qtbase_ja"),
                {QLibraryInfo::path(QLibraryInfo::TranslationsPath), ours});
}

QString interfaceStyleSheet(InterfaceLanguage language) {
    QString sheet = resourceText(QStringLiteral(":/tessarin/dark.qss"));
    if (language == InterfaceLanguage::English)
        sheet += resourceText(QStringLiteral(":/tessarin/english.qss"));
    return sheet;
}

}  // namespace tessarin
