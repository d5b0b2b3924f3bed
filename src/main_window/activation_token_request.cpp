/*
 * Runs the blocking token request on a global pool thread and hands the result back through a
 * QPromise watched by a QFutureWatcher parented to context, so `done` runs on context's thread and
 * the watcher dies with context.
 */
#include "main_window/activation_token_request.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <memory>

#include "platform/activation_token.h"

namespace tessarin {

void requestActivationToken(QObject* context, int timeoutMs,
                            std::function<void(const std::string& token)> done) {
    // Shared so the pool task keeps the promise alive after this function returns.
    auto promise = std::make_shared<QPromise<std::string>>();
    auto* watcher = new QFutureWatcher<std::string>(context);
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
            // With no result in the future, `done` gets an empty token.
            const std::string token =
                watcher->future().resultCount() > 0 ? watcher->result() : std::string();
            watcher->deleteLater();
            done(token);
        });
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, timeoutMs] {
        promise->addResult(newActivationToken(timeoutMs));
        promise->finish();
    });
}

}  // namespace tessarin
