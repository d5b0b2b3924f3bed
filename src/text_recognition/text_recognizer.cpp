#include "text_recognition/text_recognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>

#include <QFile>
#endif
#if defined(_OPENMP)
#include <omp.h>
#endif

#include "text_recognition/language_data.h"
#include "text_recognition/recognized_text_cleanup.h"
#include "text_recognition/screen_text_preparation.h"

namespace tessarin {

bool textRecognitionAvailable() {
    return true;
}

namespace {

// Where the distribution installs the language data (TESSARIN_TESSDATA_FOLDERS, from the
// engine's pkg-config prefix, separated by ':').
QStringList installedLanguageDataFolders() {
    return QString::fromUtf8(TESSARIN_TESSDATA_FOLDERS).split(u':', Qt::SkipEmptyParts);
}

// A region this much taller than wide may hold vertical Japanese: it is read both ways.
constexpr int kVerticalAspect = 2;

struct EngineText {
    QString text;
    int confidence = 0;
    bool cancelled = false;
    bool failed = false;
};

// What the engine's cancel callback asks, and whether it said yes.
struct StopQuestion {
    const std::function<bool()>& stop;
    bool stopped = false;
};

bool stopRequested(void* question, int /*words*/) {
    auto* q = static_cast<StopQuestion*>(question);
    if (!q->stopped && q->stop) q->stopped = q->stop();
    return q->stopped;
}

std::unique_ptr<tesseract::TessBaseAPI> startEngine(const QString& folder,
                                                    const QString& languages) {
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    const QByteArray path = folder.toLocal8Bit();
    const QByteArray langs = languages.toLatin1();
    if (api->Init(path.constData(), langs.constData(), tesseract::OEM_LSTM_ONLY) != 0) return {};
    return api;
}

// A line read with less confidence than this is read once more on its own, enlarged further: in
// a block, small screen text next to other text (a button beside radio buttons, a line of
// brackets and plus signs) was misread where the line alone at one and a half times was not.
constexpr float kRereadBelowConfidence = 85.0f;
// So many lines at most are read again: a picture full of doubtful lines (a photograph) takes
// at most this many lines' time more.
constexpr int kMostRereadLines = 8;

// The line in box of a picture read again on its own, one and a half times as large; the new
// reading, or an empty text when it is not more confident than before.
QString rereadLine(tesseract::TessBaseAPI& api, const QImage& image, const QRect& box,
                   float confidence, tesseract::ETEXT_DESC& monitor) {
    constexpr int kPad = 8;
    const QRect area = box.adjusted(-kPad, -kPad, kPad, kPad).intersected(image.rect());
    if (area.height() < 8 || area.width() < 8) return {};
    // With background round it as the block had (the block's margin is its background level).
    constexpr int kMargin = 12;
    const QImage framed = withBackgroundMargin(image, area, kMargin, image.constScanLine(0)[0]);
    const QImage grey = framed
                            .scaled(framed.width() * 3 / 2, framed.height() * 3 / 2,
                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
    api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1,
                 static_cast<int>(grey.bytesPerLine()));
    api.SetSourceResolution(300);
    if (api.Recognize(&monitor) != 0) return {};
    const std::unique_ptr<char[]> utf8(api.GetUTF8Text());
    const float again = static_cast<float>(api.MeanTextConf());
    if (!utf8 || again <= confidence) return {};
    return QString::fromUtf8(utf8.get()).trimmed();
}

EngineText read(tesseract::TessBaseAPI& api, const PreparedScreenText& prepared,
                tesseract::PageSegMode mode, const std::function<bool()>& stop) {
    EngineText result;
    api.SetPageSegMode(mode);
    const QImage& image = prepared.image;
    api.SetImage(image.constBits(), image.width(), image.height(), 1,
                 static_cast<int>(image.bytesPerLine()));
    // Screen pictures carry no resolution; the engine warns without one. (The value made no
    // difference to the readings measured between 96 and 300.)
    api.SetSourceResolution(300);
    tesseract::ETEXT_DESC monitor;
    StopQuestion question{stop};
    monitor.cancel = &stopRequested;
    monitor.cancel_this = &question;
    const int failed = api.Recognize(&monitor);
    if (failed != 0 || question.stopped) {
        result.cancelled = question.stopped;
        result.failed = !result.cancelled;
        api.Clear();
        return result;
    }
    // Line by line, so that the lines and the gaps between them follow the picture rather than
    // the engine's guess at paragraphs.
    std::vector<RecognizedLine> lines;
    std::vector<std::pair<QRect, float>> places;  // each line's box and confidence
    const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        do {
            if (it->Empty(tesseract::RIL_TEXTLINE)) continue;
            const std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            RecognizedLine line;
            line.text = QString::fromUtf8(utf8 ? utf8.get() : "");
            int left = 0;
            int right = 0;
            it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &line.top, &right, &line.bottom);
            lines.push_back(line);
            places.emplace_back(QRect(QPoint(left, line.top), QPoint(right - 1, line.bottom - 1)),
                                it->Confidence(tesseract::RIL_TEXTLINE));
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    result.confidence = std::max(api.MeanTextConf(), 0);
    if (mode == tesseract::PSM_SINGLE_BLOCK) {
        int reread = 0;
        for (std::size_t i = 0; i < lines.size() && reread < kMostRereadLines && !question.stopped;
             ++i) {
            if (places[i].second >= kRereadBelowConfidence) continue;
            ++reread;
            const QString again =
                rereadLine(api, image, places[i].first, places[i].second, monitor);
            if (!again.isEmpty()) lines[i].text = again;
        }
        if (question.stopped) {
            result.cancelled = true;
            api.Clear();
            return result;
        }
    }
    result.text = joinRecognizedLines(lines, mode == tesseract::PSM_SINGLE_BLOCK_VERT_TEXT);
    api.Clear();
    return result;
}

// Hands back to the system the pages of the engine's own libraries that the process has read
// in (their code and constant data: some 5 MB after a recognition), which would otherwise count
// as the idle program's memory until the system ran short. A hint only: the pages are read in
// again from the files when the engine next runs, and a page that anything else maps stays.
void releaseEngineLibraryPages() {
#if defined(__linux__) && defined(MADV_PAGEOUT)
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (!line.contains("/libtesseract.so") && !line.contains("/liblept.so")) continue;
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash <= 0 || space <= dash) continue;
        bool ok = false;
        bool okEnd = false;
        const quintptr start = line.left(dash).toULongLong(&ok, 16);
        const quintptr end = line.mid(dash + 1, space - dash - 1).toULongLong(&okEnd, 16);
        if (!ok || !okEnd || end <= start) continue;
        // Fails harmlessly (EINVAL) on a kernel older than 5.4, which has no such hint.
        madvise(reinterpret_cast<void*>(start), end - start, MADV_PAGEOUT);
    }
#endif
}

QString noTextMessage() {
    return QCoreApplication::translate("tessarin::TextRecognition",
                                       "枠の中に文字が見つかりませんでした。");
}

QString engineFailedMessage() {
    return QCoreApplication::translate("tessarin::TextRecognition",
                                       "文字認識エンジンを開始できませんでした。");
}

}  // namespace

struct TextRecognizer::Engines {
    LanguageData data;
    std::unique_ptr<tesseract::TessBaseAPI> horizontal;
    std::unique_ptr<tesseract::TessBaseAPI> vertical;  // started when a tall region needs it
};

TextRecognizer::TextRecognizer() = default;

TextRecognizer::~TextRecognizer() {
    unload();
}

bool TextRecognizer::isLoaded() const {
    return engines_ != nullptr;
}

QString TextRecognizer::charactersOutsideModels(const QString& text) const {
    if (!engines_) return {};
    QString outside;
    for (const uint c : text.toUcs4()) {
        const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        if (QChar::isSpace(c) || outside.contains(character)) continue;
        const QByteArray utf8 = character.toUtf8();
        const bool known =
            engines_->horizontal->IsValidCharacter(utf8.constData()) ||
            (engines_->vertical && engines_->vertical->IsValidCharacter(utf8.constData()));
        if (!known) outside += character;
    }
    return outside;
}

void TextRecognizer::unload() {
    if (!engines_) return;
    engines_.reset();
    // The engine keeps the dictionaries of every model it loaded in a cache of its own, unused
    // ones too, until told to drop them.
    tesseract::TessBaseAPI::ClearPersistentCache();
#if defined(__GLIBC__)
    // The models are many small blocks that glibc keeps for the process when they are freed:
    // measured, 70 MB stayed resident after the unload without this and 2 MB with it.
    malloc_trim(0);
#endif
    releaseEngineLibraryPages();
}

QString TextRecognizer::load() {
    if (engines_) return {};
    auto engines = std::make_unique<Engines>();
    engines->data = findLanguageData(installedLanguageDataFolders());
    if (!engines->data.any()) return missingLanguageDataMessage();
    // Both languages in one engine: Japanese alone reads in half the time but made 1 to 2 % of
    // the characters of English screen text wrong, against none with English beside it.
    engines->horizontal = startEngine(engines->data.folder, engines->data.horizontalLanguages());
    if (!engines->horizontal) return engineFailedMessage();
    engines_ = std::move(engines);
    return {};
}

TextRecognitionOutcome TextRecognizer::recognize(const QImage& screenPixels,
                                                 const std::function<bool()>& stop) {
    TextRecognitionOutcome outcome;
    outcome.error = load();
    if (!outcome.error.isEmpty()) return outcome;
#if defined(_OPENMP)
    // The engine's parallel loops run on this thread alone: on a desktop's few busy cores its
    // team of threads made a recognition three to four times slower and used twice the time of
    // a processor (the setting is this thread's own).
    omp_set_max_active_levels(0);
#endif
    if (screenPixels.isNull()) {
        outcome.error = noTextMessage();
        return outcome;
    }
    const PreparedScreenText prepared = prepareScreenText(screenPixels);
    EngineText best = read(*engines_->horizontal, prepared, tesseract::PSM_SINGLE_BLOCK, stop);
    const bool tall = screenPixels.height() >= kVerticalAspect * screenPixels.width();
    if (tall && !best.cancelled && engines_->data.japaneseVertical) {
        if (!engines_->vertical) {
            engines_->vertical = startEngine(engines_->data.folder, QStringLiteral("jpn_vert"));
        }
        if (engines_->vertical) {
            EngineText vertical =
                read(*engines_->vertical, prepared, tesseract::PSM_SINGLE_BLOCK_VERT_TEXT, stop);
            if (vertical.cancelled || (!vertical.failed && vertical.confidence > best.confidence)) {
                best = vertical;
            }
        }
    }
    if (best.cancelled) {
        outcome.cancelled = true;
        return outcome;
    }
    if (best.failed) {
        outcome.error =
            QCoreApplication::translate("tessarin::TextRecognition", "文字認識に失敗しました。");
        return outcome;
    }
    if (best.text.isEmpty()) {
        outcome.error = noTextMessage();
        return outcome;
    }
    outcome.text = best.text;
    outcome.confidence = best.confidence;
    outcome.note = partialLanguageDataNote(engines_->data);
    return outcome;
}

}  // namespace tessarin
