#pragma once

#include <QDialog>
#include <QString>

class QKeyEvent;
class QPlainTextEdit;

namespace tessarin {

// The small message that shows the text recognised in the frame (already on the clipboard):
// the text can be selected and copied again in part; [Return], [Enter] or [Esc] close it.
class TextResultView : public QDialog {
    Q_OBJECT
  public:
    // note: a line shown above the text when not empty (a language's data missing).
    TextResultView(const QString& text, const QString& note, QWidget* parent = nullptr);

    QPlainTextEdit* textView() const { return textView_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPlainTextEdit* textView_;
};

}  // namespace tessarin
