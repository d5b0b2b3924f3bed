// The worker reads on its own thread, answers the newest request only, stops the engine on
// cancel, loads the engine ahead on request, lets it go when idle and names the packages when the
// language data is missing.
#include "text_recognition/text_recognition_worker.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "text_picture.h"

namespace tessarin {
namespace {

using namespace std::chrono_literals;

QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "text_recognition_worker_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    return *application;
}

QImage shortText(const QString& text) {
    return test::textPicture({text}, test::liberationSans(), 16, false);
}

// Enough text to keep the engine busy for a good while.
QImage longText() {
    QStringList lines;
    for (int i = 0; i < 60; ++i) {
        lines << QStringLiteral(
                     "Line %1 of a long text that keeps the engine reading for a while, "
                     "with words and numbers 0123456789 in it")
                     .arg(i);
    }
    return test::textPicture(lines, test::liberationSans(), 16, false);
}

TextRecognitionResult resultAt(const QSignalSpy& spy, int index) {
    return spy.at(index).at(0).value<TextRecognitionResult>();
}

class TextRecognitionWorkerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        ASSERT_FALSE(test::liberationSans().isEmpty()) << "fonts-liberation2 is missing";
    }
};

TEST_F(TextRecognitionWorkerTest, AnswersOnlyTheNewestRequestWithItsId) {
    TextRecognitionWorker worker;
    EXPECT_FALSE(worker.isEngineLoaded());  // nothing is loaded before the first use
    QSignalSpy finished(&worker, &TextRecognitionWorker::finished);
    worker.request(shortText(QStringLiteral("Replaced before it is read")), 7);
    worker.request(shortText(QStringLiteral("Copy the framed text")), 8);
    ASSERT_TRUE(finished.wait(60000));
    QTest::qWait(300);  // time for a wrong second answer to arrive
    ASSERT_EQ(finished.count(), 1);
    const TextRecognitionResult result = resultAt(finished, 0);
    EXPECT_EQ(result.id, 8u);
    EXPECT_TRUE(result.ok()) << qPrintable(result.error);
    EXPECT_EQ(result.text, QStringLiteral("Copy the framed text"));
    EXPECT_TRUE(result.note.isEmpty());
    EXPECT_TRUE(worker.isEngineLoaded());
}

TEST_F(TextRecognitionWorkerTest, CancelStopsTheEngineAndDropsTheResult) {
    TextRecognitionWorker worker;
    QSignalSpy finished(&worker, &TextRecognitionWorker::finished);
    worker.request(longText(), 1);
    // Loading comes first in a job: once loaded, the engine is at work on the long text.
    ASSERT_TRUE(QTest::qWaitFor([&worker] { return worker.isEngineLoaded(); }, 60000));
    worker.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&worker] { return worker.stoppedInEngineCount() == 1; }, 60000));
    // The engine is free again at once: the next request is read and is the only answer.
    worker.request(shortText(QStringLiteral("After the cancel")), 2);
    ASSERT_TRUE(finished.wait(60000));
    QTest::qWait(300);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(resultAt(finished, 0).id, 2u);
    EXPECT_EQ(resultAt(finished, 0).text, QStringLiteral("After the cancel"));
}

TEST_F(TextRecognitionWorkerTest, LetsTheEngineGoWhenIdleAndLoadsItAgain) {
    TextRecognitionWorker worker;
    worker.setIdleUnloadDelay(200ms);
    QSignalSpy finished(&worker, &TextRecognitionWorker::finished);
    worker.request(shortText(QStringLiteral("First use")), 1);
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_TRUE(QTest::qWaitFor([&worker] { return !worker.isEngineLoaded(); }, 10000));
    worker.request(shortText(QStringLiteral("Second use")), 2);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(resultAt(finished, 1).text, QStringLiteral("Second use"));
}

TEST_F(TextRecognitionWorkerTest, PreloadLoadsWithoutAnAnswerAndIsLetGoWhenIdle) {
    TextRecognitionWorker worker;
    worker.setIdleUnloadDelay(300ms);
    QSignalSpy finished(&worker, &TextRecognitionWorker::finished);
    worker.preload();
    ASSERT_TRUE(QTest::qWaitFor([&worker] { return worker.isEngineLoaded(); }, 60000));
    EXPECT_EQ(finished.count(), 0);
    // Unused, the preloaded engine goes as a used one does.
    ASSERT_TRUE(QTest::qWaitFor([&worker] { return !worker.isEngineLoaded(); }, 10000));
    // A preload while a request is read leaves the request be: it is answered.
    worker.setIdleUnloadDelay(60s);
    worker.request(shortText(QStringLiteral("Read after a preload")), 5);
    worker.preload();
    ASSERT_TRUE(finished.wait(60000));
    QTest::qWait(300);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(resultAt(finished, 0).id, 5u);
    EXPECT_EQ(resultAt(finished, 0).text, QStringLiteral("Read after a preload"));
    EXPECT_TRUE(worker.isEngineLoaded());
}

TEST_F(TextRecognitionWorkerTest, MissingLanguageDataNamesThePackages) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QByteArray saved = qgetenv("TESSDATA_PREFIX");
    const bool hadPrefix = qEnvironmentVariableIsSet("TESSDATA_PREFIX");
    qputenv("TESSDATA_PREFIX", empty.path().toLocal8Bit());
    TextRecognitionWorker worker;
    QSignalSpy finished(&worker, &TextRecognitionWorker::finished);
    worker.request(shortText(QStringLiteral("Unread")), 3);
    const bool answered = finished.wait(60000);
    if (hadPrefix) {
        qputenv("TESSDATA_PREFIX", saved);
    } else {
        qunsetenv("TESSDATA_PREFIX");
    }
    ASSERT_TRUE(answered);
    const TextRecognitionResult result = resultAt(finished, 0);
    EXPECT_EQ(result.id, 3u);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.text.isEmpty());
    EXPECT_TRUE(result.error.contains(QStringLiteral("tesseract-ocr-jpn")))
        << qPrintable(result.error);
    EXPECT_TRUE(result.error.contains(QStringLiteral("tesseract-ocr-eng")))
        << qPrintable(result.error);
    EXPECT_FALSE(worker.isEngineLoaded());
}

TEST_F(TextRecognitionWorkerTest, AnEmptyRegionSaysNoTextWasFound) {
    TextRecognitionWorker worker;
    QSignalSpy finished(&worker, &TextRecognitionWorker::finished);
    QImage blank(300, 80, QImage::Format_RGB32);
    blank.fill(Qt::white);
    worker.request(blank, 4);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(resultAt(finished, 0).ok());
    EXPECT_TRUE(resultAt(finished, 0).text.isEmpty());
}

TEST_F(TextRecognitionWorkerTest, DestroyedWhileReadingEndsWithoutAnAnswer) {
    auto worker = std::make_unique<TextRecognitionWorker>();
    worker->request(longText(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&worker] { return worker->isEngineLoaded(); }, 60000));
    worker.reset();     // stops the engine and joins its thread
    QTest::qWait(100);  // a late answer would reach a deleted object here
}

}  // namespace
}  // namespace tessarin
