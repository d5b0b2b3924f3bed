#include "text_recognition/text_recognition_worker.h"

#include <QThread>
#include <QTimer>
#include <atomic>

#include "text_recognition/text_recognizer.h"

namespace tessarin {

// What the GUI thread and the engine's thread both read.
struct TextRecognitionWorker::SharedState {
    // Raised by every request and cancel: a recognition whose number is no longer the newest
    // stops and is not answered.
    std::atomic<quint64> generation{0};
    std::atomic<bool> loaded{false};
    std::atomic<int> stoppedInEngine{0};
    std::atomic<qint64> idleUnloadMs{kDefaultIdleUnloadDelay.count()};
};

// The engine and its idle timer, living on the worker's thread.
class TextRecognitionWorker::EngineSide : public QObject {
  public:
    EngineSide(TextRecognitionWorker* front, std::shared_ptr<SharedState> state)
        : front_(front), state_(std::move(state)), idleTimer_(this) {
        idleTimer_.setSingleShot(true);
        connect(&idleTimer_, &QTimer::timeout, this, [this] {
            recognizer_.unload();
            state_->loaded = false;
        });
    }

    void run(const QImage& picture, quint64 id, quint64 generation) {
        idleTimer_.stop();
        if (isCurrent(generation)) recognize(picture, id, generation);
        if (recognizer_.isLoaded()) {
            idleTimer_.start(std::chrono::milliseconds(state_->idleUnloadMs.load()));
        }
    }

    // Loads the models unless they are loaded; a failure is told by the next request.
    void preload() {
        idleTimer_.stop();
        recognizer_.load();
        state_->loaded = recognizer_.isLoaded();
        if (recognizer_.isLoaded()) {
            idleTimer_.start(std::chrono::milliseconds(state_->idleUnloadMs.load()));
        }
    }

  private:
    bool isCurrent(quint64 generation) const { return state_->generation.load() == generation; }

    void recognize(const QImage& picture, quint64 id, quint64 generation) {
        TextRecognitionResult result;
        result.id = id;
        result.error = recognizer_.load();
        state_->loaded = recognizer_.isLoaded();
        if (!isCurrent(generation)) return;  // cancelled while the models were loading
        if (result.ok()) {
            const TextRecognitionOutcome outcome = recognizer_.recognize(
                picture, [this, generation] { return !isCurrent(generation); });
            if (outcome.cancelled) {
                ++state_->stoppedInEngine;
                return;
            }
            result.text = outcome.text;
            result.error = outcome.error;
            result.note = outcome.note;
        }
        TextRecognitionWorker* front = front_;
        QMetaObject::invokeMethod(
            front, [front, generation, result] { front->deliver(generation, result); },
            Qt::QueuedConnection);
    }

    TextRecognitionWorker* const front_;  // outlives this: its destructor waits for the thread
    const std::shared_ptr<SharedState> state_;
    QTimer idleTimer_;
    TextRecognizer recognizer_;
};

TextRecognitionWorker::TextRecognitionWorker(QObject* parent)
    : QObject(parent), state_(std::make_shared<SharedState>()) {
    qRegisterMetaType<TextRecognitionResult>();
}

TextRecognitionWorker::~TextRecognitionWorker() {
    if (!thread_) return;
    ++state_->generation;  // a running recognition stops at its next line
    thread_->quit();
    thread_->wait();  // the engine side is deleted on its thread as the thread ends
}

void TextRecognitionWorker::request(const QImage& screenPixels, quint64 id) {
    const quint64 generation = ++state_->generation;
    startThread();
    EngineSide* side = engineSide_;
    QMetaObject::invokeMethod(
        side, [side, screenPixels, id, generation] { side->run(screenPixels, id, generation); },
        Qt::QueuedConnection);
}

void TextRecognitionWorker::startThread() {
    if (thread_) return;
    // The thread starts with the first request or preload, so a program that never reads text
    // has none.
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("text recognition"));
    engineSide_ = new EngineSide(this, state_);
    engineSide_->moveToThread(thread_.get());
    connect(thread_.get(), &QThread::finished, engineSide_, &QObject::deleteLater);
    thread_->start();
}

void TextRecognitionWorker::preload() {
    startThread();
    EngineSide* side = engineSide_;
    QMetaObject::invokeMethod(
        side, [side] { side->preload(); }, Qt::QueuedConnection);
}

void TextRecognitionWorker::cancel() {
    ++state_->generation;
}

void TextRecognitionWorker::setIdleUnloadDelay(std::chrono::milliseconds delay) {
    state_->idleUnloadMs = delay.count();
}

bool TextRecognitionWorker::isEngineLoaded() const {
    return state_->loaded.load();
}

int TextRecognitionWorker::stoppedInEngineCount() const {
    return state_->stoppedInEngine.load();
}

void TextRecognitionWorker::deliver(quint64 generation, const TextRecognitionResult& result) {
    // A request or cancel since this recognition began makes it stale.
    if (generation != state_->generation.load()) return;
    Q_EMIT finished(result);
}

}  // namespace tessarin
