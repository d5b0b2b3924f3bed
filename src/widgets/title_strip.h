#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace tessarin {

// A compact title bar of the program's own, for a window the desktop draws no title bar around
// (GNOME and sway on Wayland): the title and a close box. A press anywhere else on it starts
// the desktop's own move of the window, as on a title bar the desktop draws.
class TitleStrip : public QFrame {
    Q_OBJECT
  public:
    static constexpr int kHeight = 18;

    explicit TitleStrip(const QString& title, QWidget* parent = nullptr);

    QLabel* titleLabel = nullptr;
    QPushButton* closeButton = nullptr;

  Q_SIGNALS:
    void closeClicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace tessarin
