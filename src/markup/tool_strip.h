#pragma once

#include <QFrame>
#include <QRectF>
#include <array>
#include <map>

#include "markup/markup_tools.h"

class QLabel;
class QToolButton;

namespace tessarin {

class MarkupEditor;

// The small strip beside the frame: one button a tool (its tool tip names it and its key), the
// palette's colours and the width or text size in use. It follows the editor and changes it; it
// never takes the keyboard, so capture mode's keys stay with the window. It is a widget of its
// own over the picture and never part of a copied or saved picture.
class ToolStrip : public QFrame {
    Q_OBJECT
  public:
    ToolStrip(MarkupEditor& editor, QWidget* parent);

    // Moves the strip beside `frame` (the parent's units): under it, or else above it, or else
    // inside its bottom edge, always inside the parent.
    void placeBeside(const QRectF& frame);

    QToolButton* toolButton(MarkupTool tool) const { return tools_.at(tool); }
    QToolButton* colorButton(int index) const { return colors_[std::size_t(index)]; }

  private:
    void showTool(MarkupTool tool);
    void showColor(QColor color);
    void showSize();

    MarkupEditor& editor_;
    std::map<MarkupTool, QToolButton*> tools_;
    std::array<QToolButton*, kPaletteSize> colors_{};
    QLabel* size_ = nullptr;
};

}  // namespace tessarin
