/*
 * Keeps the marks and their painted bounds in two parallel vectors, changed only through insertAt,
 * removeAt and setAt, each of which emits the picture area to repaint. The public edits wrap these
 * in undo commands, and pushing a command runs its redo at once, so the change happens on push.
 * Each added or changed mark also has its export preparation queued on the global thread pool. A
 * drag calls setLive repeatedly, then commitLive records one step from the saved before state.
 */
#include "markup/markup_document.h"

#include <QThreadPool>
#include <QUndoCommand>
#include <algorithm>

#include "markup/mark_painter.h"

namespace tessarin {

namespace {

// Adds at a fixed index, so undo removes that same slot; the stack undoes later commands first, so
// the slot still holds this mark.
class AddMarkCommand : public QUndoCommand {
  public:
    AddMarkCommand(MarkupDocument& document, int index, const Mark& mark)
        : document_(document), index_(index), mark_(mark) {}
    void redo() override { document_.insertAt(index_, mark_); }
    void undo() override { document_.removeAt(index_); }

  private:
    MarkupDocument& document_;
    int index_;
    Mark mark_;
};

// Copies the mark when constructed, before push runs redo and erases it, so undo can put it back
// at the same index.
class RemoveMarkCommand : public QUndoCommand {
  public:
    RemoveMarkCommand(MarkupDocument& document, int index)
        : document_(document), index_(index), mark_(document.mark(index)) {}
    void redo() override { document_.removeAt(index_); }
    void undo() override { document_.insertAt(index_, mark_); }

  private:
    MarkupDocument& document_;
    int index_;
    Mark mark_;
};

// A mark moved, recoloured or retyped: its state before and after.
class ChangeMarkCommand : public QUndoCommand {
  public:
    ChangeMarkCommand(MarkupDocument& document, int index, const Mark& before, const Mark& after)
        : document_(document), index_(index), before_(before), after_(after) {}
    void redo() override { document_.setAt(index_, after_); }
    void undo() override { document_.setAt(index_, before_); }

  private:
    MarkupDocument& document_;
    int index_;
    Mark before_, after_;
};

// What the export keeps of a finished mark is made on the thread pool meanwhile, so the export
// after editing only blends it.
void prepareInTheBackground(const Mark& mark) {
    QThreadPool::globalInstance()->start(exportPreparation(mark));
}

}  // namespace

MarkupDocument::MarkupDocument(QObject* parent) : QObject(parent) {}

void MarkupDocument::add(const Mark& mark) {
    prepareInTheBackground(mark);
    // Index count() puts the new mark on top; push calls redo, which inserts it.
    undo_.push(new AddMarkCommand(*this, count(), mark));
}

void MarkupDocument::remove(int index) {
    if (index < 0 || index >= count()) return;
    undo_.push(new RemoveMarkCommand(*this, index));
}

void MarkupDocument::replace(int index, const Mark& after) {
    // An unchanged mark makes no undo step.
    if (index < 0 || index >= count() || mark(index) == after) return;
    prepareInTheBackground(after);
    undo_.push(new ChangeMarkCommand(*this, index, mark(index), after));
}

void MarkupDocument::commitLive(int index, const Mark& before) {
    if (index < 0 || index >= count() || mark(index) == before) return;
    // The mark already holds its dragged state from setLive, so redo on push sets the same mark
    // again; a `before` equal to it means nothing moved and no step is made.
    prepareInTheBackground(mark(index));
    undo_.push(new ChangeMarkCommand(*this, index, before, mark(index)));
}

void MarkupDocument::setLive(int index, const Mark& mark) {
    if (index < 0 || index >= count()) return;
    setAt(index, mark);
}

void MarkupDocument::insertAt(int index, const Mark& mark) {
    // Out-of-range indices append or prepend instead of failing.
    index = std::clamp(index, 0, count());
    setSelected(-1);  // before the indices shift
    marks_.insert(marks_.begin() + index, mark);
    const QRectF area = markBounds(mark);
    bounds_.insert(bounds_.begin() + index, area);
    Q_EMIT changed(area);
}

void MarkupDocument::removeAt(int index) {
    if (index < 0 || index >= count()) return;
    setSelected(-1);  // before the indices shift
    const QRectF area = bounds(index);
    marks_.erase(marks_.begin() + index);
    bounds_.erase(bounds_.begin() + index);
    Q_EMIT changed(area);
}

void MarkupDocument::setAt(int index, const Mark& mark) {
    if (index < 0 || index >= count()) return;
    const QRectF before = bounds(index);
    marks_[std::size_t(index)] = mark;
    bounds_[std::size_t(index)] = markBounds(mark);
    // The union repaints both where the mark was and where it is now.
    Q_EMIT changed(before | bounds(index));
}

int MarkupDocument::markAt(QPointF at, double tolerance) const {
    // Walks from the last mark, the topmost, so the first hit wins; the bounds test skips building
    // a shape for marks far from the point.
    for (int i = count() - 1; i >= 0; --i) {
        const double t = tolerance;
        if (!bounds(i).adjusted(-t, -t, t, t).contains(at)) continue;
        if (markShape(mark(i), tolerance).contains(at)) return i;
    }
    return -1;
}

int MarkupDocument::nextStepNumber() const {
    int highest = 0;
    for (const Mark& m : marks_) {
        // Steps numbered 1 and 3 give 4; no steps give 1.
        if (m.kind == MarkKind::Step) highest = std::max(highest, m.step);
    }
    return highest + 1;
}

void MarkupDocument::setSelected(int index) {
    // Any out-of-range index means no selection.
    if (index < -1 || index >= count()) index = -1;
    if (index == selected_) return;
    const int before = selected_;
    selected_ = index;
    QRectF area;
    if (before >= 0 && before < count()) area |= bounds(before);
    if (index >= 0) area |= bounds(index);
    if (!area.isEmpty()) Q_EMIT changed(area);
    Q_EMIT selectionChanged(index);
}

void MarkupDocument::clear() {
    // The history goes first, since its commands hold indices into the vectors emptied below.
    undo_.clear();
    QRectF area;
    // The union is taken before the vectors empty, so the whole former area gets repainted.
    for (const QRectF& r : bounds_) area |= r;
    marks_.clear();
    bounds_.clear();
    forgetPreparedMarks();
    selected_ = -1;
    Q_EMIT selectionChanged(-1);
    if (!area.isEmpty()) Q_EMIT changed(area);
}

}  // namespace tessarin
