#pragma once

#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class QThread;

namespace tessarin {

// The answer to one request: the text read, or why there is none.
struct TextRecognitionResult {
    quint64 id = 0;  // the id given to request()
    QString text;    // the recognised text (plain, lines separated by '\n'); empty on failure
    QString error;   // for the user, when nothing was read; empty on success
    QString note;    // for the user beside a success (a language's data missing); often empty
    bool ok() const { return error.isEmpty(); }
};

// Text recognition off the GUI thread. The engine runs on a thread of its own, started at the
// first request; its models are loaded then and let go once it has been idle for a while, so the
// idle program stays small. A request replaces any earlier one; cancel() stops the engine at its
// next line and drops the result. Results come through finished(), in the thread of this object.
class TextRecognitionWorker : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kDefaultIdleUnloadDelay{60000};

    explicit TextRecognitionWorker(QObject* parent = nullptr);
    // Stops a running recognition and waits for the engine's thread to end.
    ~TextRecognitionWorker() override;

    // Reads the text of a region of screen pixels (device pixels). An earlier request that has
    // not finished yet is cancelled: only the newest request is answered.
    void request(const QImage& screenPixels, quint64 id);
    // Loads the engine's models on the engine's thread now, ahead of a request that may come
    // (when capture mode opens), so that the first request finds them loaded; they are let go
    // after the idle delay like after a request. Cancels nothing: a request in progress goes on.
    void preload();
    // Cancels the request in progress, if any: the engine stops at its next line and no
    // finished() comes for it.
    void cancel();

    // How long the engine stays loaded after its last use (taken at the end of each recognition).
    void setIdleUnloadDelay(std::chrono::milliseconds delay);

    // Whether the engine's models are in memory now (for tests and diagnostics).
    bool isEngineLoaded() const;
    // How many recognitions a cancel() ended inside the engine (for tests and diagnostics).
    int stoppedInEngineCount() const;

  Q_SIGNALS:
    void finished(const tessarin::TextRecognitionResult& result);

  private:
    struct SharedState;
    void startThread();
    class EngineSide;

    void deliver(quint64 generation, const TextRecognitionResult& result);

    std::shared_ptr<SharedState> state_;
    std::unique_ptr<QThread> thread_;
    EngineSide* engineSide_ = nullptr;  // lives on thread_, deleted there when it finishes
};

}  // namespace tessarin

Q_DECLARE_METATYPE(tessarin::TextRecognitionResult)
