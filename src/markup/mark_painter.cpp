#include "markup/mark_painter.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineF>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

namespace tessarin {

namespace {

// Room for the antialiased fringe beside every painted edge.
constexpr double kFringe = 2.0;
// Text marks are laid out far from any edge: the text is never wrapped.
constexpr double kUnbounded = 1e6;
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs;

// The highlighter is wider than a pen of the same setting: it has to cover a line of text.
double strokeWidthOf(const Mark& mark) {
    return mark.kind == MarkKind::Highlighter ? std::max(8.0, mark.width * 4) : mark.width;
}

// A lighter shade for the highlighter: multiplied onto white it gives a pale tint, onto dark
// text it leaves the text dark.
QColor highlighterColor(QColor c) {
    auto lift = [](int v) { return v + (255 - v) * 45 / 100; };
    return QColor(lift(c.red()), lift(c.green()), lift(c.blue()));
}

QRectF cornersRect(const Mark& mark) {
    if (mark.points.isEmpty()) return {};
    const QPointF a = mark.points.first();
    const QPointF b = mark.points.size() > 1 ? mark.points[1] : a;
    return QRectF(a, b).normalized();
}

QPainterPath polylinePath(const QPolygonF& points) {
    QPainterPath path;
    if (points.isEmpty()) return path;
    path.moveTo(points.first());
    // A single point still draws a dot: the path needs a segment to be stroked.
    if (points.size() == 1) path.lineTo(points.first() + QPointF(0.01, 0));
    for (int i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    return path;
}

struct ArrowParts {
    QLineF shaft;
    QPolygonF head;
};

// The shaft ends where the head begins, so the shaft's square end never shows beside the point.
ArrowParts arrowParts(const Mark& mark) {
    ArrowParts parts;
    if (mark.points.size() < 2) return parts;
    const QLineF line(mark.points[0], mark.points[1]);
    const double length = line.length();
    if (length <= 0) return parts;
    const double headLength = std::min(length, std::max(10.0, mark.width * 3.5));
    const double halfWidth = std::max(headLength * 0.45, mark.width);
    const QPointF unit = (line.p2() - line.p1()) / length;
    const QPointF normal(-unit.y(), unit.x());
    const QPointF base = line.p2() - unit * headLength;
    parts.shaft = QLineF(line.p1(), base + unit * std::min(headLength * 0.5, 1.0));
    parts.head << line.p2() << base + normal * halfWidth << base - normal * halfWidth;
    return parts;
}

QPen strokePen(const Mark& mark, QColor color) {
    QPen pen(color, strokeWidthOf(mark), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (mark.kind == MarkKind::Rectangle) pen.setJoinStyle(Qt::MiterJoin);
    if (mark.kind == MarkKind::Arrow) pen.setCapStyle(Qt::FlatCap);
    return pen;
}

double stepDiameter(const Mark& mark) {
    const QFontMetricsF metrics(markFont(mark));
    const double textWidth = metrics.horizontalAdvance(QString::number(mark.step));
    return std::max(mark.width * 1.6, textWidth + mark.width * 0.6);
}

QRectF stepCircle(const Mark& mark) {
    if (mark.points.isEmpty()) return {};
    const double d = stepDiameter(mark);
    return QRectF(mark.points.first() - QPointF(d / 2, d / 2), QSizeF(d, d));
}

QFont stepFont(const Mark& mark) {
    QFont font = markFont(mark);
    font.setBold(true);
    return font;
}

void paintStep(QPainter& p, const Mark& mark) {
    const QRectF circle = stepCircle(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(mark.color);
    p.drawEllipse(circle);
    // White on dark colours, black on light ones.
    const bool light = qGray(mark.color.rgb()) > 160;
    p.setPen(light ? Qt::black : Qt::white);
    p.setFont(stepFont(mark));
    p.drawText(circle, Qt::AlignCenter, QString::number(mark.step));
}

void paintPixelated(QPainter& p, const Mark& mark, const QImage& picture) {
    const QRect area = coveredPixels(mark).intersected(picture.rect());
    if (area.isEmpty()) return;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(area), pixelatedArea(picture, area, pixelateCellSize(mark)));
}

// The highlighter multiplied onto 32-bit pixels directly, as CompositionMode_Multiply would:
// each colour channel times (1 - coverage * (1 - highlight)). Qt's multiply blend costs about
// three times a plain fill, and an export may hold many strokes. `origin` is the picture pixel
// of the image's top-left corner.
void multiplyHighlighter(QImage& out, QPoint origin, const Mark& mark) {
    const QPainterPath stroke =
        QPainterPathStroker(strokePen(mark, Qt::black)).createStroke(polylinePath(mark.points));
    const QRect box =
        stroke.boundingRect().toAlignedRect().translated(-origin).intersected(out.rect());
    if (box.isEmpty()) return;
    // Painted as opaque black on transparent: the alpha is the stroke's coverage. (The raster
    // engine paints this format directly; an 8-bit mask goes through conversions.)
    QImage coverage(box.size(), QImage::Format_ARGB32_Premultiplied);
    coverage.fill(Qt::transparent);
    {
        QPainter p(&coverage);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-QPointF(box.topLeft() + origin));
        p.fillPath(stroke, Qt::black);
    }
    const QColor tint = highlighterColor(mark.color);
    const int lost[3] = {255 - tint.red(), 255 - tint.green(), 255 - tint.blue()};
    constexpr int kFull = 255 * 255;
    for (int y = 0; y < box.height(); ++y) {
        const auto* cover = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(box.top() + y)) + box.left();
        for (int x = 0; x < box.width(); ++x) {
            const int a = qAlpha(cover[x]);
            if (a == 0) continue;
            const QRgb d = line[x];
            auto times = [a](int channel, int loss) {
                return (channel * (kFull - a * loss) + kFull / 2) / kFull;
            };
            line[x] = qRgba(times(qRed(d), lost[0]), times(qGreen(d), lost[1]),
                            times(qBlue(d), lost[2]), qAlpha(d));
        }
    }
}

}  // namespace

QFont markFont(const Mark& mark) {
    QFont font = QGuiApplication::font();
    if (!mark.fontFamily.isEmpty()) font.setFamily(mark.fontFamily);
    font.setPixelSize(std::max(1, int(std::lround(mark.width))));
    // Laid out alike on the screen at any scale and in the exported picture.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QRectF textRect(const Mark& mark) {
    if (mark.points.isEmpty()) return {};
    const QFontMetricsF metrics(markFont(mark));
    const QPointF at = mark.points.first();
    if (mark.text.isEmpty())
        return QRectF(at, QSizeF(metrics.averageCharWidth(), metrics.height()));
    return metrics.boundingRect(QRectF(at, QSizeF(kUnbounded, kUnbounded)), kTextFlags, mark.text);
}

QRect coveredPixels(const Mark& mark) {
    const QRectF r = cornersRect(mark);
    if (r.isNull() && mark.points.isEmpty()) return {};
    const int left = int(std::floor(r.left()));
    const int top = int(std::floor(r.top()));
    const int right = int(std::ceil(r.right()));
    const int bottom = int(std::ceil(r.bottom()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

int pixelateCellSize(const Mark& mark) {
    return std::max(kMinimumPixelateCell, int(std::lround(mark.width * 3)));
}

QImage pixelatedArea(const QImage& picture, const QRect& area, int cell) {
    if (area.isEmpty() || !picture.rect().contains(area)) return {};
    const QImage source =
        picture.depth() == 32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    QImage out(area.size(), source.format());
    cell = std::max(1, cell);
    for (int cy = 0; cy < area.height(); cy += cell) {
        const int rows = std::min(cell, area.height() - cy);
        for (int cx = 0; cx < area.width(); cx += cell) {
            const int cols = std::min(cell, area.width() - cx);
            quint64 sum[4] = {0, 0, 0, 0};
            for (int y = 0; y < rows; ++y) {
                const auto* line =
                    reinterpret_cast<const QRgb*>(source.constScanLine(area.top() + cy + y)) +
                    area.left() + cx;
                for (int x = 0; x < cols; ++x) {
                    sum[0] += qAlpha(line[x]);
                    sum[1] += qRed(line[x]);
                    sum[2] += qGreen(line[x]);
                    sum[3] += qBlue(line[x]);
                }
            }
            const quint64 n = quint64(rows) * quint64(cols);
            auto mean = [n](quint64 s) { return int((s + n / 2) / n); };
            const QRgb average = qRgba(mean(sum[1]), mean(sum[2]), mean(sum[3]), mean(sum[0]));
            for (int y = 0; y < rows; ++y) {
                auto* line = reinterpret_cast<QRgb*>(out.scanLine(cy + y)) + cx;
                std::fill(line, line + cols, average);
            }
        }
    }
    return out;
}

void paintMark(QPainter& p, const Mark& mark, const QImage& picture) {
    if (mark.points.isEmpty()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    switch (mark.kind) {
        case MarkKind::Arrow: {
            const ArrowParts parts = arrowParts(mark);
            if (parts.head.isEmpty()) break;
            p.setPen(strokePen(mark, mark.color));
            p.drawLine(parts.shaft);
            p.setPen(Qt::NoPen);
            p.setBrush(mark.color);
            p.drawPolygon(parts.head);
            break;
        }
        case MarkKind::Line:
            p.setPen(strokePen(mark, mark.color));
            p.drawPath(polylinePath(mark.points.mid(0, 2)));
            break;
        case MarkKind::Rectangle:
            p.setPen(strokePen(mark, mark.color));
            p.setBrush(Qt::NoBrush);
            p.drawRect(cornersRect(mark));
            break;
        case MarkKind::FilledRectangle:
            p.fillRect(cornersRect(mark), mark.color);
            break;
        case MarkKind::Ellipse:
            p.setPen(strokePen(mark, mark.color));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(cornersRect(mark));
            break;
        case MarkKind::Pen:
            p.setPen(strokePen(mark, mark.color));
            p.setBrush(Qt::NoBrush);
            p.drawPath(polylinePath(mark.points));
            break;
        case MarkKind::Highlighter: {
            // One path stroked once: where the stroke crosses itself it is not darkened twice.
            QPainterPathStroker stroker(strokePen(mark, Qt::black));
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
            p.fillPath(stroker.createStroke(polylinePath(mark.points)),
                       highlighterColor(mark.color));
            break;
        }
        case MarkKind::Text:
            p.setPen(mark.color);
            p.setFont(markFont(mark));
            p.drawText(QRectF(mark.points.first(), QSizeF(kUnbounded, kUnbounded)), kTextFlags,
                       mark.text);
            break;
        case MarkKind::Step:
            paintStep(p, mark);
            break;
        case MarkKind::Redaction: {
            // Whole pixels and no blending: every covered pixel becomes the box's colour.
            QColor color = mark.color;
            color.setAlpha(255);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(coveredPixels(mark), color);
            break;
        }
        case MarkKind::Pixelate:
            paintPixelated(p, mark, picture);
            break;
    }
    p.restore();
}

QRectF markBounds(const Mark& mark) {
    if (mark.points.isEmpty()) return {};
    switch (mark.kind) {
        case MarkKind::Arrow: {
            const double grow = std::max(10.0, mark.width * 3.5) + kFringe;
            return mark.points.boundingRect().adjusted(-grow, -grow, grow, grow);
        }
        case MarkKind::Line:
        case MarkKind::Ellipse:
        case MarkKind::Pen:
        case MarkKind::Highlighter:
        case MarkKind::Rectangle: {
            // A mitred corner reaches half the width times the square root of two.
            const double grow = strokeWidthOf(mark) * 0.75 + kFringe;
            return mark.points.boundingRect().adjusted(-grow, -grow, grow, grow);
        }
        case MarkKind::FilledRectangle:
            return cornersRect(mark).adjusted(-kFringe, -kFringe, kFringe, kFringe);
        case MarkKind::Text:
            return textRect(mark).adjusted(-kFringe, -kFringe, kFringe, kFringe);
        case MarkKind::Step:
            return stepCircle(mark).adjusted(-kFringe, -kFringe, kFringe, kFringe);
        case MarkKind::Redaction:
        case MarkKind::Pixelate:
            return QRectF(coveredPixels(mark));
    }
    return {};
}

QPainterPath markShape(const Mark& mark, double tolerance) {
    QPainterPath path;
    if (mark.points.isEmpty()) return path;
    auto widened = [&](const QPainterPath& line, double width, Qt::PenJoinStyle join) {
        QPainterPathStroker stroker;
        stroker.setWidth(width + 2 * tolerance);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(join);
        return stroker.createStroke(line);
    };
    const double t = tolerance;
    switch (mark.kind) {
        case MarkKind::Arrow: {
            path = widened(polylinePath(mark.points.mid(0, 2)), mark.width, Qt::RoundJoin);
            const ArrowParts parts = arrowParts(mark);
            if (!parts.head.isEmpty()) {
                QPainterPath head;
                head.addPolygon(parts.head);
                head.closeSubpath();
                path = path.united(head);
            }
            return path;
        }
        case MarkKind::Line:
            return widened(polylinePath(mark.points.mid(0, 2)), mark.width, Qt::RoundJoin);
        case MarkKind::Pen:
        case MarkKind::Highlighter:
            return widened(polylinePath(mark.points), strokeWidthOf(mark), Qt::RoundJoin);
        case MarkKind::Rectangle:
            path.addRect(cornersRect(mark));
            return widened(path, mark.width, Qt::MiterJoin);
        case MarkKind::Ellipse:
            path.addEllipse(cornersRect(mark));
            return widened(path, mark.width, Qt::RoundJoin);
        case MarkKind::FilledRectangle:
            path.addRect(cornersRect(mark).adjusted(-t, -t, t, t));
            return path;
        case MarkKind::Redaction:
        case MarkKind::Pixelate:
            path.addRect(QRectF(coveredPixels(mark)).adjusted(-t, -t, t, t));
            return path;
        case MarkKind::Text:
            path.addRect(textRect(mark).adjusted(-t, -t, t, t));
            return path;
        case MarkKind::Step:
            path.addEllipse(stepCircle(mark).adjusted(-t, -t, t, t));
            return path;
    }
    return path;
}

QImage renderMarkedCrop(const QImage& picture, const QRect& crop, const std::vector<Mark>& marks) {
    const QRect area = crop.intersected(picture.rect());
    QImage out = picture.copy(area);
    if (marks.empty() || out.isNull()) return out;
    QPainter p;
    for (const Mark& mark : marks) {
        if (!markBounds(mark).intersects(QRectF(area))) continue;
        if (mark.kind == MarkKind::Highlighter && out.depth() == 32) {
            // Pixels are written directly: no painter may be active on the picture meanwhile.
            if (p.isActive()) p.end();
            multiplyHighlighter(out, area.topLeft(), mark);
            continue;
        }
        if (!p.isActive()) {
            p.begin(&out);
            p.translate(-area.topLeft());
        }
        paintMark(p, mark, picture);
    }
    if (p.isActive()) p.end();
    return out;
}

}  // namespace tessarin
