#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// What the tests ask of a desktop session: input, a reference screenshot, the clipboard and
// the window list. Each call answers when it is done; an error is a non-empty text.
class Desktop {
  public:
    virtual ~Desktop() = default;
    // Prepares the input devices (GNOME's virtual keyboard loses its first key).
    virtual QString start() = 0;
    // Presses the keys in order and releases them in reverse order (Linux input key codes).
    virtual QString keys(const QVector<int>& codes) = 0;
    // Moves the pointer to a point of the desktop (logical units) and clicks a button there
    // (Linux input button code, 0 for none).
    virtual QString pointer(int x, int y, int button) = 0;
    // The whole desktop at its pixels, saved as PNG (KDE: not saved when path is empty).
    virtual QString screenshot(const QString& path) = 0;
    // The clipboard's content of one type.
    virtual QString clipboard(const QString& mimeType, QByteArray& data) = 0;
    // One line a window: app id, title, geometry ("x,y,w,h"; x,y are "-" where the desktop
    // does not say), flags (active, fullscreen, minimized or hidden).
    virtual QString windows(QString& list) = 0;
};
