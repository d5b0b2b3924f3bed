// Export figures: PNG and JPEG files of a generated desktop picture by our writers and by Qt's
// default PNG writer, and the time from a copy to a second process (xclip) holding the PNG.
// Run under X (bench/export/run.sh starts a private Xvfb); prints one table per size.

#include "desktop_picture.h"
#include "export/clipboard_image.h"
#include "export/image_export.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace tessarin;
using bench::desktopPicture;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median milliseconds of `runs` calls of `f`.
double timeMs(int runs, const std::function<void()>& f) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(ms);
}

QString pasteFile;

// Runs xclip to read one target of the clipboard into a file while this event loop answers
// it; returns the size of what xclip received.
qint64 paste(const QString& target) {
    QProcess xclip;
    xclip.setStandardOutputFile(pasteFile);
    QEventLoop loop;
    QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    xclip.start("xclip", {"-selection", "clipboard", "-t", target, "-o"});
    loop.exec();
    return QFileInfo(pasteFile).size();
}

// A short pause with the event loop running, like a person switching programs.
void idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct PasteTimes {
    double first, second;
    qint64 bytes;
};

// From the copy call to xclip holding the PNG (first), then a second paste of the same copy.
PasteTimes pasteTimes(int runs, const std::function<void()>& copy, int pauseMs) {
    std::vector<double> first, second;
    qint64 bytes = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        copy();
        if (pauseMs > 0) idle(pauseMs);
        const qint64 pauseNs = t.nsecsElapsed();
        bytes = paste("image/png");
        first.push_back((t.nsecsElapsed() - (pauseMs > 0 ? pauseNs : 0)) / 1e6);
        t.restart();
        paste("image/png");
        second.push_back(t.nsecsElapsed() / 1e6);
    }
    return {median(first), median(second), bytes};
}

void fileRow(const char* what, double ms, const QString& path) {
    std::printf("  %-34s %8.1f ms %10lld bytes\n", what, ms, QFileInfo(path).size());
}

void benchSize(int width, int height, const QString& dir, bool clipboard) {
    const QImage image = desktopPicture(width, height);
    std::printf("%d x %d (median of runs)\n", width, height);
    const int runs = width > 2000 ? 7 : 11;

    const QString ours = dir + "/ours.png", qt = dir + "/qt.png", jpeg = dir + "/ours.jpg";
    fileRow("our PNG (saveImageFile)", timeMs(runs, [&] { saveImageFile(image, ours); }), ours);
    fileRow("Qt default PNG (QImageWriter)",
            timeMs(runs,
                   [&] {
                       QImageWriter writer(qt, "png");
                       writer.write(image);
                   }),
            qt);
    std::printf("  %-34s %8.1f ms\n", "our PNG in memory (pngBytes)",
                timeMs(runs, [&] { pngBytes(image); }));
    std::printf("  %-34s %8.1f ms\n", "Qt default PNG in memory", timeMs(runs, [&] {
                    QByteArray bytes;
                    QBuffer buffer(&bytes);
                    buffer.open(QIODevice::WriteOnly);
                    QImageWriter(&buffer, "png").write(image);
                }));
    fileRow("our JPEG (saveImageFile)", timeMs(runs, [&] { saveImageFile(image, jpeg); }), jpeg);
    const double ratio = double(QFileInfo(ours).size()) / double(QFileInfo(qt).size());
    std::printf("  our PNG size / Qt default size       %8.3f\n", ratio);
    if (!clipboard) return;

    const int pasteRuns = 5;
    auto pasteRow = [&](const char* what, const PasteTimes& t) {
        std::printf("  %-38s first %7.1f ms  second %7.1f ms  (%lld bytes)\n", what, t.first,
                    t.second, static_cast<long long>(t.bytes));
    };
    using Encoding = ClipboardImage::Encoding;
    auto copyWith = [](const QImage& picture, Encoding e) {
        return [&picture, e] {
            QGuiApplication::clipboard()->setMimeData(new ClipboardImage(picture, e));
        };
    };
    // What xclip and the X server cost by themselves: the same paste of a 1 x 1 picture.
    QImage tiny(1, 1, QImage::Format_ARGB32);
    tiny.fill(Qt::red);
    pasteRow("1 x 1 picture (xclip and X alone)",
             pasteTimes(pasteRuns, copyWith(tiny, Encoding::OnFirstRequest), 0));
    {
        // The floor of the X transport: the same size of PNG served by xclip itself.
        QProcess server;
        server.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-i", "-quiet",
                               dir + "/ours.png"});
        server.waitForStarted();
        idle(300);
        std::vector<double> ms;
        qint64 bytes = 0;
        for (int i = 0; i < pasteRuns; ++i) {
            QElapsedTimer t;
            t.start();
            bytes = paste("image/png");
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("  %-38s paste %7.1f ms                   (%lld bytes)\n",
                    "same PNG served by xclip", median(ms), static_cast<long long>(bytes));
        server.kill();
        server.waitForFinished();
    }
    pasteRow("ours, encoded in background",
             pasteTimes(pasteRuns, copyWith(image, Encoding::InBackground), 0));
    pasteRow("ours, encoded at first request",
             pasteTimes(pasteRuns, copyWith(image, Encoding::OnFirstRequest), 0));
    pasteRow("ours, background, paste after 0.5 s",
             pasteTimes(pasteRuns, copyWith(image, Encoding::InBackground), 500));
    pasteRow("ours, first request, paste after 0.5 s",
             pasteTimes(pasteRuns, copyWith(image, Encoding::OnFirstRequest), 500));
    pasteRow("Qt QClipboard::setImage",
             pasteTimes(
                 pasteRuns, [&] { QGuiApplication::clipboard()->setImage(image); }, 0));

    // Our own share of a later paste: answering the request for the PNG bytes.
    const ClipboardImage data(image);
    data.data("image/png");
    const double serve = timeMs(pasteRuns, [&] { data.data("image/png"); });
    std::printf("  our answer to a later image/png request  %8.4f ms\n", serve);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const bool clipboard = QGuiApplication::platformName() == QLatin1String("xcb");
    if (!clipboard) std::printf("(not on X11: clipboard figures left out)\n");
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    pasteFile = dir.filePath("pasted.png");
    benchSize(3840, 2160, dir.path(), clipboard);
    benchSize(1920, 1080, dir.path(), clipboard);
    return 0;
}
