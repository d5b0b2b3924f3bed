#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

namespace tessarin {

// True in builds that carry the text recognition engine (Linux with Tesseract); false in the
// Windows build, which has none.
bool textRecognitionAvailable();

struct TextRecognitionOutcome {
    QString text;            // the text read, cleaned up for the clipboard; empty on failure
    QString error;           // why nothing was read, for the user; empty on success
    QString note;            // something the user should know about a success (a language missing)
    bool cancelled = false;  // stopped on request: neither text nor error
    int confidence = 0;      // the engine's mean word confidence, 0 to 100
};

// The text recognition engine (Tesseract 5) reading Japanese and English. Its models are loaded
// by the first recognize() and kept until unload(). Synchronous and for one thread at a time:
// TextRecognitionWorker calls it on its own thread.
class TextRecognizer {
  public:
    TextRecognizer();
    ~TextRecognizer();
    TextRecognizer(const TextRecognizer&) = delete;
    TextRecognizer& operator=(const TextRecognizer&) = delete;

    // Loads the models unless they are loaded; returns why they could not be (for the user), or
    // an empty text. recognize() loads them too.
    QString load();

    // Reads the text in a region of screen pixels (device pixels). stop is asked after every
    // line the engine has read; when it returns true the engine ends early and the outcome is
    // marked cancelled.
    TextRecognitionOutcome recognize(const QImage& screenPixels,
                                     const std::function<bool()>& stop = {});

    bool isLoaded() const;
    // The characters of text that none of the loaded models can put out (arrows and other
    // pictograms, rare kanji): no reading of a picture can give them back. Empty before load().
    QString charactersOutsideModels(const QString& text) const;
    // Lets go of the models and hands the freed memory back to the system.
    void unload();

  private:
    struct Engines;
    std::unique_ptr<Engines> engines_;
};

}  // namespace tessarin
