#include "markup/mark_painter.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QLineF>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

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

QPainterPath highlighterStroke(const Mark& mark) {
    return QPainterPathStroker(strokePen(mark, Qt::black)).createStroke(polylinePath(mark.points));
}

// What a stroked mark covers, at picture resolution: for every pixel of `box` (picture pixels)
// the antialiased coverage, 0 to 255, that the raster engine gives the pixel when it paints the
// mark. It does not depend on the mark's colour, nor on the picture or the crop.
struct MarkCoverage {
    QRect box;
    std::vector<uchar> alpha;                // box.width() per row
    std::vector<std::pair<int, int>> spans;  // per row: the first and one past the last covered
    std::size_t bytes() const { return alpha.size() + spans.size() * sizeof(spans[0]); }
};

// The kinds painted by one stroke or fill of one colour, with nothing else: the export blends
// their coverage itself. A stroke of one pixel or less goes through Qt's cosmetic stroker, which
// may blend a pixel twice where segments meet, so those are painted as they are.
bool paintedByCoverage(const Mark& mark) {
    switch (mark.kind) {
        case MarkKind::Highlighter:
            return true;
        case MarkKind::Line:
        case MarkKind::Rectangle:
        case MarkKind::Ellipse:
        case MarkKind::Pen:
            return strokeWidthOf(mark) > 1;
        default:
            return false;
    }
}

// Paints the mark as opaque black on transparent pixels: with the raster engine's own blend
// (colour times coverage plus what lies under it times the rest) the alpha is the coverage.
std::shared_ptr<const MarkCoverage> paintCoverage(const Mark& mark) {
    auto coverage = std::make_shared<MarkCoverage>();
    const QPainterPath highlight =
        mark.kind == MarkKind::Highlighter ? highlighterStroke(mark) : QPainterPath();
    const QRectF reach =
        mark.kind == MarkKind::Highlighter ? highlight.boundingRect() : markBounds(mark);
    // A pixel to spare on each side: the antialiased edge of the last pixel.
    const QRect box = reach.toAlignedRect().adjusted(-1, -1, 1, 1);
    if (box.isEmpty()) return coverage;
    QImage painted(box.size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    {
        QPainter p(&painted);
        p.translate(-QPointF(box.topLeft()));
        if (mark.kind == MarkKind::Highlighter) {
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(highlight, Qt::black);
        } else {
            Mark black = mark;
            black.color = Qt::black;
            paintMark(p, black, QImage());
        }
    }
    coverage->box = box;
    coverage->alpha.resize(std::size_t(box.width()) * std::size_t(box.height()));
    coverage->spans.resize(std::size_t(box.height()));
    for (int y = 0; y < box.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        uchar* row = coverage->alpha.data() + std::size_t(y) * std::size_t(box.width());
        int first = box.width(), end = 0;
        for (int x = 0; x < box.width(); ++x) {
            row[x] = uchar(qAlpha(line[x]));
            if (row[x]) {
                first = std::min(first, x);
                end = x + 1;
            }
        }
        coverage->spans[std::size_t(y)] = {first, end};
    }
    return coverage;
}

// What the coverage of a mark depends on.
struct CoverageKey {
    MarkKind kind;
    double width;
    QPolygonF points;
    friend bool operator==(const CoverageKey& a, const CoverageKey& b) {
        return a.kind == b.kind && a.width == b.width && a.points == b.points;
    }
};

size_t qHash(const CoverageKey& key, size_t seed = 0) {
    seed = qHashMulti(seed, int(key.kind), key.width);
    for (const QPointF& point : key.points) seed = qHashMulti(seed, point.x(), point.y());
    return seed;
}

// The coverages made so far, for any thread, the oldest dropped first beyond a budget: an export
// after editing finds what the editor prepared while the user drew.
class CoverageCache {
  public:
    static CoverageCache& instance() {
        static auto* cache = new CoverageCache;  // never destroyed: threads may still use it
        return *cache;
    }

    std::shared_ptr<const MarkCoverage> find(const CoverageKey& key) {
        const std::lock_guard<std::mutex> lock(mutex_);
        return entries_.value(key);
    }

    void insert(const CoverageKey& key, std::shared_ptr<const MarkCoverage> coverage) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (entries_.contains(key)) return;
        bytes_ += coverage->bytes();
        entries_.insert(key, std::move(coverage));
        order_.push_back(key);
        while (bytes_ > kBudget && order_.size() > 1) {
            bytes_ -= entries_.take(order_.front())->bytes();
            order_.pop_front();
        }
    }

    void clear() {
        const std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
        order_.clear();
        bytes_ = 0;
    }

  private:
    static constexpr std::size_t kBudget = 64u << 20;
    std::mutex mutex_;
    QHash<CoverageKey, std::shared_ptr<const MarkCoverage>> entries_;
    std::deque<CoverageKey> order_;
    std::size_t bytes_ = 0;
};

CoverageKey coverageKey(const Mark& mark) {
    return {mark.kind, mark.width, mark.points};
}

std::shared_ptr<const MarkCoverage> coverageOf(const Mark& mark) {
    const CoverageKey key = coverageKey(mark);
    std::shared_ptr<const MarkCoverage> coverage = CoverageCache::instance().find(key);
    if (!coverage) {
        coverage = paintCoverage(mark);
        CoverageCache::instance().insert(key, coverage);
    }
    return coverage;
}

// Qt's byte multiplication: each 8-bit channel of x times a / 255, rounded as the raster engine
// rounds it.
inline uint byteMul(uint x, uint a) {
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return uint(t) | uint(t >> 24);
}

// The coverage blended onto 32-bit premultiplied (or opaque) pixels in a solid colour, as the
// raster engine blends a solid brush's spans: the premultiplied colour times the coverage, plus
// the pixel times what that leaves. `origin` is the picture pixel of the image's top-left corner.
void blendCoverage(QImage& out, QPoint origin, const MarkCoverage& coverage, const QColor& color) {
    const QRect box = coverage.box.translated(-origin).intersected(out.rect());
    if (box.isEmpty()) return;
    // The engine keeps the colour premultiplied in 16 bits and rounds it to 8 bits.
    const uint solid = QColor::fromRgba64(qPremultiply(color.rgba64())).rgba();
    if (qAlpha(solid) == 0) return;  // the engine draws nothing in a transparent colour
    const int dx = coverage.box.left() - origin.x();
    const int dy = coverage.box.top() - origin.y();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const std::size_t row = std::size_t(y - dy);
        const auto [first, end] = coverage.spans[row];
        const int from = std::max(box.left(), first + dx), to = std::min(box.right() + 1, end + dx);
        const uchar* cover = coverage.alpha.data() + row * std::size_t(coverage.box.width()) - dx;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = from; x < to; ++x) {
            const uint a = cover[x];
            if (a == 0) continue;
            const uint c = a == 255 ? solid : byteMul(solid, a);
            line[x] = c + byteMul(line[x], 255 - qAlpha(c));
        }
    }
}

// The highlighter multiplied onto 32-bit pixels directly, as CompositionMode_Multiply would:
// each colour channel times (1 - coverage * (1 - highlight)). Qt's multiply blend costs about
// three times a plain fill, and an export may hold many strokes.
void multiplyCoverage(QImage& out, QPoint origin, const MarkCoverage& coverage,
                      const QColor& color) {
    const QRect box = coverage.box.translated(-origin).intersected(out.rect());
    if (box.isEmpty()) return;
    const QColor tint = highlighterColor(color);
    const int lost[3] = {255 - tint.red(), 255 - tint.green(), 255 - tint.blue()};
    constexpr int kFull = 255 * 255;
    const int dx = coverage.box.left() - origin.x();
    const int dy = coverage.box.top() - origin.y();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const std::size_t row = std::size_t(y - dy);
        const auto [first, end] = coverage.spans[row];
        const int from = std::max(box.left(), first + dx), to = std::min(box.right() + 1, end + dx);
        const uchar* cover = coverage.alpha.data() + row * std::size_t(coverage.box.width()) - dx;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = from; x < to; ++x) {
            const int a = cover[x];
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

void prepareMarkForExport(const Mark& mark) {
    if (!mark.points.isEmpty() && paintedByCoverage(mark)) coverageOf(mark);
}

void forgetPreparedMarks() {
    CoverageCache::instance().clear();
}

QImage renderMarkedCrop(const QImage& picture, const QRect& crop, const std::vector<Mark>& marks) {
    const QRect area = crop.intersected(picture.rect());
    QImage out = picture.copy(area);
    if (marks.empty() || out.isNull()) return out;
    // Premultiplied or opaque 32-bit pixels take the coverage blend; other formats go through
    // the painter.
    const bool direct =
        out.format() == QImage::Format_RGB32 || out.format() == QImage::Format_ARGB32_Premultiplied;
    // The highlighter's multiplication keeps each pixel's alpha: any 32-bit format takes it.
    auto blended = [&](const Mark& mark) {
        return paintedByCoverage(mark) &&
               (direct || (mark.kind == MarkKind::Highlighter && out.depth() == 32));
    };
    std::vector<const Mark*> shown;
    std::vector<std::shared_ptr<const MarkCoverage>> coverages;
    std::vector<std::size_t> missing;
    for (const Mark& mark : marks) {
        if (mark.points.isEmpty() || !markBounds(mark).intersects(QRectF(area))) continue;
        shown.push_back(&mark);
        coverages.emplace_back();
        if (blended(mark)) {
            coverages.back() = CoverageCache::instance().find(coverageKey(mark));
            if (!coverages.back()) missing.push_back(shown.size() - 1);
        }
    }
    // Coverages not prepared yet are made on two threads: each is painted on its own image.
    auto makeEvery = [&](std::size_t from) {
        for (std::size_t i = from; i < missing.size(); i += 2)
            coverages[missing[i]] = coverageOf(*shown[missing[i]]);
    };
    if (missing.size() > 1) {
        std::thread helper(makeEvery, 1);
        makeEvery(0);
        helper.join();
    } else {
        makeEvery(0);
    }
    QPainter p;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Mark& mark = *shown[i];
        if (coverages[i]) {
            // Pixels are written directly: no painter may be active on the picture meanwhile.
            if (p.isActive()) p.end();
            if (mark.kind == MarkKind::Highlighter)
                multiplyCoverage(out, area.topLeft(), *coverages[i], mark.color);
            else
                blendCoverage(out, area.topLeft(), *coverages[i], mark.color);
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
