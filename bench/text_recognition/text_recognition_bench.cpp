// Text recognition of a 1000 x 200 region of screen text (English and Japanese lines at 15
// pixels): the first use with the engine's load (goal 600 ms), later uses (goal 300 ms), the
// tesseract command on the same picture, and the resident memory before the first use, with
// the engine loaded, and after the idle unload (goal: within 5 MB of before); last, the first
// use when the engine was loaded ahead as capture mode opened.
//   text_recognition_bench [--idle-seconds N] [--runs N]
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "text_picture.h"
#include "text_recognition/text_recognition_worker.h"

using namespace tessarin;

namespace {

// A figure of /proc/self/status in kB (VmRSS, VmHWM).
long statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

double mb(long kb) {
    return kb / 1024.0;
}

QImage regionPicture() {
    QImage picture(1000, 200, QImage::Format_RGB32);
    picture.fill(QColor(0xfa, 0xfa, 0xfa));
    QPainter painter(&picture);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    const QStringList lines = {
        QStringLiteral(
            "Save the selected region as a PNG file, or copy it to the clipboard (Ctrl+C)."),
        QStringLiteral(
            "選択した範囲をクリップボードにコピーします。保存先のフォルダを選んでください。"),
        QStringLiteral("Version 1.8 was released on 13 December 2026 with text recognition."),
        QStringLiteral(
            "設定を保存できませんでした（ディスクがいっぱいです）。もう一度お試しください。"),
        QStringLiteral("Frame: 1920 x 1080 pixels, 24-bit colour, 96 dpi, scale 100 %"),
        QStringLiteral(
            "Qt 6.4 で作られた画面キャプチャのツールです。文字認識は Tesseract 5 です。"),
    };
    int y = 26;
    for (int i = 0; i < lines.size(); ++i) {
        QFont font(i % 2 ? test::ipaPGothic() : test::liberationSans());
        font.setPixelSize(15);
        painter.setFont(font);
        painter.drawText(12, y, lines[i]);
        y += 30;
    }
    return picture;
}

// Processor time of the whole process in milliseconds (the worker's thread included): a
// figure that a busy machine inflates less than the wall-clock time.
double processorMs() {
    return std::clock() * 1000.0 / CLOCKS_PER_SEC;
}

// Runs one request through the worker and returns its time in milliseconds; cpuMs gets the
// processor time it took.
double timedRequest(TextRecognitionWorker& worker, const QImage& picture, quint64 id,
                    TextRecognitionResult* result, double* cpuMs) {
    QEventLoop loop;
    const QMetaObject::Connection connection = QObject::connect(
        &worker, &TextRecognitionWorker::finished, &loop, [&](const TextRecognitionResult& r) {
            *result = r;
            loop.quit();
        });
    QElapsedTimer timer;
    const double cpuStart = processorMs();
    timer.start();
    worker.request(picture, id);
    loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    *cpuMs = processorMs() - cpuStart;
    QObject::disconnect(connection);
    return ms;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    int idleSeconds = 60;
    int runs = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--idle-seconds")) idleSeconds = args[i + 1].toInt();
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
    }
    const QImage picture = regionPicture();
    TextRecognitionWorker worker;
    worker.setIdleUnloadDelay(std::chrono::seconds(idleSeconds));
    waitMs(200);
    const long before = statusKb("VmRSS");
    const long anonBefore = statusKb("RssAnon");

    TextRecognitionResult result;
    double firstCpu = 0;
    const double first = timedRequest(worker, picture, 1, &result, &firstCpu);
    if (!result.ok()) {
        std::fprintf(stderr, "text recognition failed: %s\n", qPrintable(result.error));
        return 1;
    }
    const long loaded = statusKb("VmRSS");
    std::vector<double> later;
    std::vector<double> laterCpu;
    for (int i = 0; i < runs; ++i) {
        double cpu = 0;
        later.push_back(timedRequest(worker, picture, 2 + i, &result, &cpu));
        laterCpu.push_back(cpu);
    }
    const long during = statusKb("VmRSS");
    const long peak = statusKb("VmHWM");

    std::printf("text recognition of a 1000 x 200 region (6 lines, English and Japanese, 15 px)\n");
    std::printf("  first use, with the engine's load: %6.0f ms (processor %.0f ms)   goal 600 ms\n",
                first, firstCpu);
    std::printf("  later uses, median of %d:          %6.0f ms (processor %.0f ms)   goal 300 ms\n",
                runs, median(later), median(laterCpu));

    const QString command = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    QTemporaryDir scratch;
    if (!command.isEmpty() && scratch.isValid()) {
        const QString file = scratch.filePath(QStringLiteral("region.png"));
        picture.save(file);
        for (const bool oneThread : {false, true}) {
            std::vector<double> times;
            for (int i = 0; i < runs; ++i) {
                QProcess process;
                if (oneThread) {
                    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
                    process.setProcessEnvironment(environment);
                }
                QElapsedTimer timer;
                timer.start();
                process.start(command, {file, QStringLiteral("stdout"), QStringLiteral("-l"),
                                        QStringLiteral("jpn+eng"), QStringLiteral("--psm"),
                                        QStringLiteral("6")});
                process.waitForFinished(60000);
                times.push_back(timer.nsecsElapsed() / 1e6);
            }
            std::printf(
                "  tesseract command%s, median of %d: %5.0f ms   (a process each: load and read)\n",
                oneThread ? " (OMP_THREAD_LIMIT=1)" : "", runs, median(times));
        }
    } else {
        std::printf("  tesseract command: not installed (Debian package tesseract-ocr)\n");
    }

    std::printf("resident memory (VmRSS)\n");
    std::printf("  idle, before the first use:         %7.1f MB\n", mb(before));
    std::printf("  engine loaded, after the first use: %7.1f MB\n", mb(loaded));
    std::printf("  after %d uses:                      %7.1f MB   (peak %.1f MB)\n", runs + 1,
                mb(during), mb(peak));
    std::fflush(stdout);
    waitMs(idleSeconds * 1000 + 1000);
    const long after = statusKb("VmRSS");
    const long anonAfter = statusKb("RssAnon");
    std::printf(
        "  %d s idle later (engine %s):  %7.1f MB   (%+.1f MB from before; goal within 5 MB)\n",
        idleSeconds, worker.isEngineLoaded() ? "still loaded" : "let go", mb(after),
        mb(after - before));
    // Of the rest: memory the program itself holds (RssAnon), and pages of the engine's
    // libraries that were read (file-backed and shared: the system takes them back when it
    // needs them).
    std::printf(
        "    of which the program's own memory (RssAnon) %+.1f MB, library pages read %+.1f MB\n",
        mb(anonAfter - anonBefore), mb((after - anonAfter) - (before - anonBefore)));
    // The first use when capture mode has loaded the engine ahead (preload() as it opens): the
    // [F4] a second or more later finds the models in memory.
    {
        TextRecognitionWorker preloaded;
        QElapsedTimer loading;
        loading.start();
        preloaded.preload();
        while (!preloaded.isEngineLoaded() && loading.elapsed() < 60000) waitMs(20);
        const double loadMs = loading.nsecsElapsed() / 1e6;
        waitMs(200);
        double cpu = 0;
        TextRecognitionResult preloadedResult;
        const double ms = timedRequest(preloaded, picture, 1, &preloadedResult, &cpu);
        std::printf(
            "first use after a preload (%.0f ms of loading before it): %.0f ms "
            "(processor %.0f ms)\n",
            loadMs, ms, cpu);
    }
    std::printf("  text read:\n%s\n", qPrintable(result.text));
    return 0;
}
