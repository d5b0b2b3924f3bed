#pragma once

#include <QStringList>

class QCoreApplication;

namespace tessarin {

// The texts in the code are Japanese; English is their translation (resources/translations).
enum class InterfaceLanguage { Japanese, English };

// The desktop's preferred languages, most wanted first (QLocale::uiLanguages(): "en-GB",
// "ja-JP", ...): the first English or Japanese one decides. Other languages alone give English,
// the more widely read of the two; no language at all ("C" or "POSIX", as under LANG=C, or an
// empty list) gives the program's own Japanese texts.
InterfaceLanguage chooseInterfaceLanguage(const QStringList& uiLanguages);

// Installs into the application what the language needs: our English texts, or Qt's own texts
// in Japanese (file dialog, standard buttons), from Qt's translations folder or else from the
// copy carried inside the program (where Qt ships none, as in our Windows build). Returns false
// when a translation could not be loaded; the texts in the code are shown then.
bool installTranslations(QCoreApplication& app, InterfaceLanguage language);

// The program's style sheet: the one dark look, with a proportional face for English text.
QString interfaceStyleSheet(InterfaceLanguage language);

}  // namespace tessarin
