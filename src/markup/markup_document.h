#pragma once

#include <QObject>
#include <QRectF>
#include <QUndoStack>
#include <vector>

#include "markup/mark.h"

namespace tessarin {

// The marks on one frozen picture, bottom first, with the undo history of every change to them
// and the mark the user selected. The marks live until the picture leaves (clear()).
class MarkupDocument : public QObject {
    Q_OBJECT
  public:
    explicit MarkupDocument(QObject* parent = nullptr);

    const std::vector<Mark>& marks() const { return marks_; }
    int count() const { return int(marks_.size()); }
    const Mark& mark(int index) const { return marks_[std::size_t(index)]; }
    // Where mark `index` paints, in picture pixels (kept with the mark).
    QRectF bounds(int index) const { return bounds_[std::size_t(index)]; }

    QUndoStack& undoStack() { return undo_; }

    // Undoable changes, one step each.
    void add(const Mark& mark);
    void remove(int index);
    void replace(int index, const Mark& after);
    // One undo step for a change already shown with setLive (a drag): undo brings `before`.
    void commitLive(int index, const Mark& before);

    // Changes mark `index` without an undo step, for what a drag shows before it ends.
    void setLive(int index, const Mark& mark);

    // The topmost mark whose shape (widened by `tolerance` picture pixels) holds `at`, or -1.
    int markAt(QPointF at, double tolerance) const;

    // The number for the next step: one more than the highest step number on the picture.
    int nextStepNumber() const;

    // The selected mark, or -1. Undo and redo that add or remove marks drop the selection.
    int selected() const { return selected_; }
    void setSelected(int index);

    // Drops every mark and the whole history (the picture left).
    void clear();

    // Used by the undo commands.
    void insertAt(int index, const Mark& mark);
    void removeAt(int index);
    void setAt(int index, const Mark& mark);

  Q_SIGNALS:
    // What changed on the picture, in picture pixels: repaint that.
    void changed(QRectF pictureArea);
    void selectionChanged(int index);

  private:
    std::vector<Mark> marks_;
    std::vector<QRectF> bounds_;
    QUndoStack undo_;
    int selected_ = -1;
};

}  // namespace tessarin
