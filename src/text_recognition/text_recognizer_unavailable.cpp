// The stand-in for builds without the text recognition engine (Windows): it reads nothing and
// says so.
#include <QCoreApplication>

#include "text_recognition/text_recognizer.h"

namespace tessarin {

bool textRecognitionAvailable() {
    return false;
}

struct TextRecognizer::Engines {};

TextRecognizer::TextRecognizer() = default;
TextRecognizer::~TextRecognizer() = default;

QString TextRecognizer::load() {
    return QCoreApplication::translate("tessarin::TextRecognition",
                                       "このビルドには文字認識の機能がありません。");
}

TextRecognitionOutcome TextRecognizer::recognize(const QImage&, const std::function<bool()>&) {
    TextRecognitionOutcome outcome;
    outcome.error = load();
    return outcome;
}

bool TextRecognizer::isLoaded() const {
    return false;
}

QString TextRecognizer::charactersOutsideModels(const QString&) const {
    return {};
}

void TextRecognizer::unload() {}

}  // namespace tessarin
