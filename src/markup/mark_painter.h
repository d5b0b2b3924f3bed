#pragma once

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <functional>
#include <vector>

#include "markup/mark.h"

class QPainter;

namespace tessarin {

// How marks look, in picture pixels: one paint function for every kind, the area each one
// covers, and the export of a framed region with its marks.

// The smallest side of a pixelated cell: smaller cells leave text easier to guess back.
inline constexpr int kMinimumPixelateCell = 12;

// Paints `mark` with `painter` in picture pixels (the painter maps them to its device).
// `picture` is the frozen picture, which a pixelated area averages; nothing else reads it.
void paintMark(QPainter& painter, const Mark& mark, const QImage& picture);

// Where painting `mark` may touch, in picture pixels, antialiased edges included.
QRectF markBounds(const Mark& mark);

// Where a press takes the mark: its stroke widened by `tolerance` picture pixels on each side,
// or its whole area for filled kinds, text and steps.
QPainterPath markShape(const Mark& mark, double tolerance);

// The whole picture pixels a Redaction or Pixelate mark covers: every pixel its corners reach
// into, so no pixel is left half covered.
QRect coveredPixels(const Mark& mark);

// The side of a Pixelate mark's cells.
int pixelateCellSize(const Mark& mark);

// The pixels of `area` of `picture` in square cells of side `cell` counted from the area's
// top-left corner, each cell the rounded average of the picture's pixels under it (a cell cut by
// the area's edge averages what lies inside). The result has the picture's format when that is
// a 32-bit one, ARGB32 otherwise; a null image when `area` does not lie inside the picture.
QImage pixelatedArea(const QImage& picture, const QRect& area, int cell);

// The font of a Text mark (its family, else the application's font, at the mark's pixel size),
// also used for steps.
QFont markFont(const Mark& mark);

// The rectangle a Text mark's text takes, in picture pixels; a text with no characters takes
// the height of a line and a little width, so that an empty text being typed has a place.
QRectF textRect(const Mark& mark);

// The framed region `crop` (picture pixels) of `picture` with `marks` drawn once, antialiased,
// at the picture's resolution and cut at the crop's edges. Without marks the result is exactly
// picture.copy(crop): the same format and bytes. `crop` is cut to the picture; the picture
// itself is never changed.
// Strokes (lines, outlines, pens, highlighters) are painted once at the picture's resolution into
// a coverage kept for later exports, so an export after editing blends what is ready; what is not
// is made then, with a thread of the pool where one is free.
QImage renderMarkedCrop(const QImage& picture, const QRect& crop, const std::vector<Mark>& marks);

// Makes on the calling thread (any thread) what the export of `mark` keeps. The result is the
// same with or without.
void prepareMarkForExport(const Mark& mark);

// The same as a job to run later on any thread (the editor runs one on the thread pool for each
// mark the user finishes): it keeps nothing if forgetPreparedMarks() was called in between.
std::function<void()> exportPreparation(const Mark& mark);

// Whether the export finds ready what it keeps of `mark` (always, for marks it keeps nothing of).
bool isMarkPreparedForExport(const Mark& mark);

// Drops what was kept for exports (the picture left).
void forgetPreparedMarks();

}  // namespace tessarin
