#pragma once

#include <QColor>
#include <QPolygonF>
#include <QString>

namespace tessarin {

// What a mark draws.
enum class MarkKind {
    Arrow,
    Line,
    Rectangle,        // outline
    FilledRectangle,  // translucent colours stay translucent
    Ellipse,          // outline
    Pen,              // freehand
    Highlighter,      // freehand, multiplied onto the picture so marked text stays readable
    Text,
    Step,       // a filled circle with a number
    Redaction,  // an opaque box on whole picture pixels
    Pixelate,   // large cells, each the average of the picture's pixels under it
};

// One mark on the frozen picture. Every coordinate is in picture pixels (device pixels of the
// frozen picture), so a mark means the same pixels at any display scale.
struct Mark {
    MarkKind kind = MarkKind::Line;
    // Arrow, Line: from and to. Rectangles, Ellipse, Redaction, Pixelate: two opposite corners.
    // Pen, Highlighter: the path. Text: its top-left corner. Step: the circle's centre.
    QPolygonF points;
    QColor color = Qt::red;
    // The stroke's width in picture pixels; for Text and Step the text's pixel size.
    double width = 4;
    QString text;  // Text only
    int step = 0;  // Step only: the number shown
    // Text and Step: the font family (the interface's when the mark was made); empty for the
    // application's font.
    QString fontFamily;

    friend bool operator==(const Mark& a, const Mark& b) {
        return a.kind == b.kind && a.points == b.points && a.color == b.color &&
               a.width == b.width && a.text == b.text && a.step == b.step &&
               a.fontFamily == b.fontFamily;
    }
};

}  // namespace tessarin
