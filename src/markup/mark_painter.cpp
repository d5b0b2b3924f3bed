#include "markup/mark_painter.h"

#include <QColorSpace>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QLineF>
#include <QPainter>
#include <QPainterPathStroker>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <mutex>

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

// What a stroked mark covers, at picture resolution: the antialiased coverage, 1 to 255, that
// the raster engine gives each pixel it touches when it paints the mark, as runs of pixels on a
// row (picture pixels). It does not depend on the mark's colour, nor on the picture or the crop.
struct MarkCoverage {
    struct Run {
        int y, x, length;
        std::size_t offset;  // of its first pixel's coverage in `alpha`
    };
    std::vector<Run> runs;  // row by row, left to right
    std::vector<uchar> alpha;
    std::size_t bytes() const { return alpha.size() + runs.size() * sizeof(Run); }
};

// The kinds painted by strokes or fills of one colour, one after the other (an arrow's shaft,
// then its head; the others in one): the export blends their coverage itself. A stroke of one
// pixel or less goes through Qt's cosmetic stroker, which may blend a pixel twice where segments
// meet, so those are painted as they are.
bool paintedByCoverage(const Mark& mark) {
    switch (mark.kind) {
        case MarkKind::Highlighter:
            return true;
        case MarkKind::Arrow:
        case MarkKind::Line:
        case MarkKind::Rectangle:
        case MarkKind::Ellipse:
        case MarkKind::Pen:
            return strokeWidthOf(mark) > 1;
        default:
            return false;
    }
}

// How many coverages the mark is blended from, in order.
int coverageParts(const Mark& mark) {
    return mark.kind == MarkKind::Arrow ? 2 : 1;
}

// Paints part `part` of the mark as opaque black on transparent pixels: with the raster engine's
// own blend (colour times coverage plus what lies under it times the rest) the alpha is the
// coverage.
std::shared_ptr<const MarkCoverage> paintCoverage(const Mark& mark, int part) {
    auto coverage = std::make_shared<MarkCoverage>();
    const QPainterPath highlight =
        mark.kind == MarkKind::Highlighter ? highlighterStroke(mark) : QPainterPath();
    const QRectF reach =
        mark.kind == MarkKind::Highlighter ? highlight.boundingRect() : markBounds(mark);
    // A pixel to spare on each side: the antialiased edge of the last pixel.
    const QRect box = reach.toAlignedRect().adjusted(-1, -1, 1, 1);
    if (box.isEmpty()) return coverage;
    // Painted on a scratch image kept by the thread (a fresh one for each mark costs more in
    // allocation and page faults than the painting), cleared where the box lies; a very large
    // box takes an image of its own.
    constexpr qsizetype kLargestScratch = 1 << 20;  // pixels
    thread_local QImage scratch;
    QImage own;
    QImage* canvas = &scratch;
    if (qsizetype(box.width()) * box.height() > kLargestScratch) {
        own = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
        canvas = &own;
    } else if (scratch.width() < box.width() || scratch.height() < box.height()) {
        scratch =
            QImage(std::max(scratch.width(), box.width()), std::max(scratch.height(), box.height()),
                   QImage::Format_ARGB32_Premultiplied);
    }
    if (canvas->isNull()) return coverage;
    for (int y = 0; y < box.height(); ++y)
        std::memset(canvas->scanLine(y), 0, std::size_t(box.width()) * 4);
    {
        QPainter p(canvas);
        p.translate(-QPointF(box.topLeft()));
        if (mark.kind == MarkKind::Highlighter) {
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(highlight, Qt::black);
        } else if (mark.kind == MarkKind::Arrow) {
            // As paintMark paints an arrow, a part at a time.
            const ArrowParts parts = arrowParts(mark);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            // An arrow without length paints nothing.
            if (!parts.head.isEmpty() && part == 0) {
                p.setPen(strokePen(mark, Qt::black));
                p.drawLine(parts.shaft);
            } else if (!parts.head.isEmpty()) {
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::black);
                p.drawPolygon(parts.head);
            }
        } else {
            Mark black = mark;
            black.color = Qt::black;
            paintMark(p, black, QImage());
        }
    }
    const QImage& painted = *canvas;
    for (int y = 0; y < box.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        for (int x = 0; x < box.width();) {
            // Transparent pixels are all zero bits; most of an outline's box is empty.
            if (x + 4 <= box.width() && (line[x] | line[x + 1] | line[x + 2] | line[x + 3]) == 0) {
                x += 4;
                continue;
            }
            if (qAlpha(line[x]) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            const std::size_t offset = coverage->alpha.size();
            for (; x < box.width() && qAlpha(line[x]) != 0; ++x)
                coverage->alpha.push_back(uchar(qAlpha(line[x])));
            coverage->runs.push_back({box.top() + y, box.left() + start, x - start, offset});
        }
    }
    coverage->alpha.shrink_to_fit();
    coverage->runs.shrink_to_fit();
    return coverage;
}

// Calls `blend(pixel, coverage)` for every pixel of rows `top` to `bottom` (exclusive) of the
// image at `bits` (`size`, `stride` bytes a row) that the coverage touches; `origin` is the
// picture pixel of the image's top-left corner.
template <typename Blend>
void forEachCovered(uchar* bits, QSize size, qsizetype stride, QPoint origin, int top, int bottom,
                    const MarkCoverage& coverage, Blend blend) {
    const auto first =
        std::lower_bound(coverage.runs.begin(), coverage.runs.end(), top + origin.y(),
                         [](const MarkCoverage::Run& run, int y) { return run.y < y; });
    for (auto run = first; run != coverage.runs.end(); ++run) {
        const int y = run->y - origin.y();
        if (y >= bottom) break;
        const int x0 = run->x - origin.x();
        const int from = std::max(0, x0), to = std::min(size.width(), x0 + run->length);
        if (from >= to) continue;
        auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
        const uchar* cover = coverage.alpha.data() + run->offset - x0;
        for (int x = from; x < to; ++x) blend(line[x], uint(cover[x]));
    }
}

// What the coverage of a mark depends on.
struct CoverageKey {
    MarkKind kind;
    double width;
    QPolygonF points;
    int part;
    friend bool operator==(const CoverageKey& a, const CoverageKey& b) {
        return a.kind == b.kind && a.width == b.width && a.points == b.points && a.part == b.part;
    }
};

size_t qHash(const CoverageKey& key, size_t seed = 0) {
    seed = qHashMulti(seed, int(key.kind), key.width, key.part);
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

    // The cache's age: a coverage made across a clear() belongs to a picture that has left.
    quint64 age() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return age_;
    }

    void insert(const CoverageKey& key, std::shared_ptr<const MarkCoverage> coverage,
                quint64 madeAtAge) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (madeAtAge != age_ || entries_.contains(key)) return;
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
        ++age_;
    }

  private:
    static constexpr std::size_t kBudget = 64u << 20;
    std::mutex mutex_;
    QHash<CoverageKey, std::shared_ptr<const MarkCoverage>> entries_;
    std::deque<CoverageKey> order_;
    std::size_t bytes_ = 0;
    quint64 age_ = 0;
};

CoverageKey coverageKey(const Mark& mark, int part) {
    return {mark.kind, mark.width, mark.points, part};
}

// `age`: the cache's age when the coverage was asked for. A coverage made for a picture that has
// left since (a preparation still queued or running then) is not kept: the idle program holds
// none.
std::shared_ptr<const MarkCoverage> coverageOf(const Mark& mark, int part, quint64 age) {
    const CoverageKey key = coverageKey(mark, part);
    std::shared_ptr<const MarkCoverage> coverage = CoverageCache::instance().find(key);
    if (!coverage) {
        coverage = paintCoverage(mark, part);
        CoverageCache::instance().insert(key, coverage, age);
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

// Where the export writes: 32-bit pixels at `bits`, `stride` bytes a row, whose top-left pixel
// is picture pixel `origin`; marks are applied to rows `top` to `bottom` (exclusive) at a time.
struct ExportRows {
    uchar* bits;
    QSize size;
    qsizetype stride;
    QPoint origin;
    int top, bottom;
};

// The premultiplied colour as the raster engine keeps a solid brush's: premultiplied in 16 bits,
// rounded to 8.
uint solidColor(const QColor& color) {
    return QColor::fromRgba64(qPremultiply(color.rgba64())).rgba();
}

// The coverage blended onto 32-bit premultiplied (or opaque) pixels in a solid colour, as the
// raster engine blends a solid brush's spans: the premultiplied colour times the coverage, plus
// the pixel times what that leaves.
void blendCoverage(const ExportRows& to, const MarkCoverage& coverage, const QColor& color) {
    const uint solid = solidColor(color);
    if (qAlpha(solid) == 0) return;  // the engine draws nothing in a transparent colour
    forEachCovered(to.bits, to.size, to.stride, to.origin, to.top, to.bottom, coverage,
                   [solid, opaque = qAlpha(solid) == 255](QRgb& pixel, uint a) {
                       if (a == 255 && opaque) {
                           pixel = solid;  // what the sum below gives
                           return;
                       }
                       const uint c = a == 255 ? solid : byteMul(solid, a);
                       pixel = c + byteMul(pixel, 255 - qAlpha(c));
                   });
}

// The highlighter multiplied onto 32-bit pixels directly, as CompositionMode_Multiply would:
// each colour channel times (1 - coverage * (1 - highlight)). Qt's multiply blend costs about
// three times a plain fill, and an export may hold many strokes.
void multiplyCoverage(const ExportRows& to, const MarkCoverage& coverage, const QColor& color) {
    const QColor tint = highlighterColor(color);
    const int lost[3] = {255 - tint.red(), 255 - tint.green(), 255 - tint.blue()};
    constexpr int kFull = 255 * 255;
    forEachCovered(to.bits, to.size, to.stride, to.origin, to.top, to.bottom, coverage,
                   [&lost](QRgb& pixel, uint coverage) {
                       const int a = int(coverage);
                       auto times = [a](int channel, int loss) {
                           return (channel * (kFull - a * loss) + kFull / 2) / kFull;
                       };
                       pixel = qRgba(times(qRed(pixel), lost[0]), times(qGreen(pixel), lost[1]),
                                     times(qBlue(pixel), lost[2]), qAlpha(pixel));
                   });
}

// How the export applies one mark.
struct ExportStep {
    enum class How {
        Paint,     // with the painter, as the screen paints it
        Blend,     // its coverage blended in its colour
        Multiply,  // its coverage multiplied (the highlighter)
        Fill,      // every pixel of `pixels` becomes `color` (a redaction)
        Copy,      // `image` copied onto `pixels` (a pixelated area)
    };
    const Mark* mark = nullptr;
    How how = How::Paint;
    std::shared_ptr<const MarkCoverage> coverage[2];  // Blend, Multiply: blended in order
    QRect pixels;                                     // Fill, Copy: in the export's pixels
    uint color = 0;
    QImage image;
    QPoint imageAt;           // Copy: where the image's top-left pixel goes in the export
    int top = 0, bottom = 0;  // the export's rows it may touch (bottom exclusive)
};

void applyDirectly(const ExportStep& step, const ExportRows& to) {
    switch (step.how) {
        case ExportStep::How::Blend:
            for (const auto& coverage : step.coverage) {
                if (coverage) blendCoverage(to, *coverage, step.mark->color);
            }
            break;
        case ExportStep::How::Multiply:
            multiplyCoverage(to, *step.coverage[0], step.mark->color);
            break;
        case ExportStep::How::Fill:
            for (int y = std::max(to.top, step.pixels.top());
                 y < std::min(to.bottom, step.pixels.bottom() + 1); ++y) {
                auto* line = reinterpret_cast<QRgb*>(to.bits + y * to.stride);
                std::fill(line + step.pixels.left(), line + step.pixels.right() + 1, step.color);
            }
            break;
        case ExportStep::How::Copy: {
            // The image covers the mark's pixels inside the picture; `pixels` is its part inside
            // the export.
            const QPoint at = step.imageAt;
            for (int y = std::max(to.top, step.pixels.top());
                 y < std::min(to.bottom, step.pixels.bottom() + 1); ++y) {
                const auto* from =
                    reinterpret_cast<const QRgb*>(step.image.constScanLine(y - at.y()));
                auto* line = reinterpret_cast<QRgb*>(to.bits + y * to.stride);
                std::copy(from + step.pixels.left() - at.x(),
                          from + step.pixels.right() + 1 - at.x(), line + step.pixels.left());
            }
            break;
        }
        case ExportStep::How::Paint:
            break;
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
    // One band of cells at a time, read row by row.
    const int across = (area.width() + cell - 1) / cell;
    std::vector<quint64> sums(std::size_t(across) * 4);
    for (int cy = 0; cy < area.height(); cy += cell) {
        const int rows = std::min(cell, area.height() - cy);
        std::fill(sums.begin(), sums.end(), quint64(0));
        for (int y = 0; y < rows; ++y) {
            const auto* line =
                reinterpret_cast<const QRgb*>(source.constScanLine(area.top() + cy + y)) +
                area.left();
            quint64* sum = sums.data();
            for (int cx = 0; cx < area.width(); cx += cell, sum += 4) {
                const int end = std::min(area.width(), cx + cell);
                quint32 a = 0, r = 0, g = 0, b = 0;  // a row of a cell fits 32 bits
                for (int x = cx; x < end; ++x) {
                    const QRgb pixel = line[x];
                    a += pixel >> 24;
                    r += (pixel >> 16) & 0xff;
                    g += (pixel >> 8) & 0xff;
                    b += pixel & 0xff;
                }
                sum[0] += a;
                sum[1] += r;
                sum[2] += g;
                sum[3] += b;
            }
        }
        const quint64* sum = sums.data();
        for (int cx = 0; cx < area.width(); cx += cell, sum += 4) {
            const int cols = std::min(cell, area.width() - cx);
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

std::function<void()> exportPreparation(const Mark& mark) {
    if (mark.points.isEmpty() || !paintedByCoverage(mark)) return [] {};
    return [mark, age = CoverageCache::instance().age()] {
        for (int part = 0; part < coverageParts(mark); ++part) coverageOf(mark, part, age);
    };
}

void prepareMarkForExport(const Mark& mark) {
    exportPreparation(mark)();
}

bool isMarkPreparedForExport(const Mark& mark) {
    if (mark.points.isEmpty() || !paintedByCoverage(mark)) return true;
    for (int part = 0; part < coverageParts(mark); ++part) {
        if (!CoverageCache::instance().find(coverageKey(mark, part))) return false;
    }
    return true;
}

void forgetPreparedMarks() {
    CoverageCache::instance().clear();
}

QImage renderMarkedCrop(const QImage& picture, const QRect& crop, const std::vector<Mark>& marks) {
    const QRect area = crop.intersected(picture.rect());
    if (area.isEmpty() || picture.isNull()) return picture.copy(area);
    // The marks that reach into the area, with their bounds (a text's takes its layout).
    std::vector<const Mark*> shown;
    std::vector<QRectF> reaches;
    for (const Mark& mark : marks) {
        if (mark.points.isEmpty()) continue;
        const QRectF bounds = markBounds(mark);
        if (!bounds.intersects(QRectF(area))) continue;
        shown.push_back(&mark);
        reaches.push_back(bounds);
    }
    if (shown.empty()) return picture.copy(area);

    // Premultiplied or opaque 32-bit pixels are copied a band of rows at a time, each band
    // marked while it is still in the processor's cache, and take the marks the export applies
    // itself; other formats are copied whole and go through the painter (but the highlighter).
    const bool direct = picture.format() == QImage::Format_RGB32 ||
                        picture.format() == QImage::Format_ARGB32_Premultiplied;
    const QPoint origin = area.topLeft();
    const QRect outRect(QPoint(0, 0), area.size());
    std::vector<ExportStep> steps(shown.size());
    std::vector<std::pair<std::size_t, int>> missing;  // a step and a part of its mark
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Mark& mark = *shown[i];
        ExportStep& step = steps[i];
        step.mark = &mark;
        const QRect reach = reaches[i].toAlignedRect().adjusted(-1, -1, 1, 1);
        step.top = std::max(0, reach.top() - origin.y());
        step.bottom = std::min(area.height(), reach.bottom() + 1 - origin.y());
        if (paintedByCoverage(mark) &&
            (direct || (mark.kind == MarkKind::Highlighter && picture.depth() == 32))) {
            step.how = mark.kind == MarkKind::Highlighter ? ExportStep::How::Multiply
                                                          : ExportStep::How::Blend;
            for (int part = 0; part < coverageParts(mark); ++part) {
                step.coverage[part] = CoverageCache::instance().find(coverageKey(mark, part));
                if (!step.coverage[part]) missing.emplace_back(i, part);
            }
        } else if (direct && mark.kind == MarkKind::Redaction) {
            // Whole pixels and no blending: every covered pixel becomes the box's colour.
            step.how = ExportStep::How::Fill;
            step.pixels = coveredPixels(mark).translated(-origin).intersected(outRect);
            QColor color = mark.color;
            color.setAlpha(255);
            step.color = solidColor(color);
        } else if (direct && mark.kind == MarkKind::Pixelate) {
            step.how = ExportStep::How::Copy;
            const QRect inPicture = coveredPixels(mark).intersected(picture.rect());
            step.image = pixelatedArea(picture, inPicture, pixelateCellSize(mark));
            step.imageAt = inPicture.topLeft() - origin;
            step.pixels = inPicture.translated(-origin).intersected(outRect);
        }
    }
    // Coverages not prepared yet are made here, shared with a thread of the pool where one is
    // free: each is painted on its own image.
    const quint64 age = CoverageCache::instance().age();
    auto makeEvery = [&](std::size_t from) {
        for (std::size_t i = from; i < missing.size(); i += 2) {
            const auto [index, part] = missing[i];
            steps[index].coverage[part] = coverageOf(*shown[index], part, age);
        }
    };
    // The helper is a thread of the pool, which keeps its scratch image from one export to the
    // next; when none is free the calling thread makes them all.
    std::promise<void> helped;
    if (missing.size() > 1 && QThreadPool::globalInstance()->tryStart([&] {
            makeEvery(1);
            helped.set_value();
        })) {
        makeEvery(0);
        helped.get_future().wait();
    } else {
        makeEvery(0);
        if (missing.size() > 1) makeEvery(1);
    }

    QImage out;
    if (direct) {
        out = QImage(area.size(), picture.format());
        out.setDotsPerMeterX(picture.dotsPerMeterX());
        out.setDotsPerMeterY(picture.dotsPerMeterY());
        out.setDevicePixelRatio(picture.devicePixelRatio());
        out.setOffset(picture.offset());
        out.setColorSpace(picture.colorSpace());
        for (const QString& key : picture.textKeys()) out.setText(key, picture.text(key));
    } else {
        out = picture.copy(area);
    }
    if (out.isNull()) return out;
    // Taken before the painter starts: the raster engine paints straight into these pixels, so
    // the marks the export applies itself may write them between the painter's marks.
    ExportRows rows{out.bits(), out.size(), out.bytesPerLine(), origin, 0, 0};
    const int band = direct ? 32 : out.height();
    QPainter p;
    for (int top = 0; top < out.height(); top += band) {
        rows.top = top;
        rows.bottom = std::min(out.height(), top + band);
        if (direct) {
            const qsizetype bytes = qsizetype(area.width()) * 4;
            for (int y = rows.top; y < rows.bottom; ++y)
                std::memcpy(rows.bits + y * rows.stride,
                            picture.constScanLine(origin.y() + y) + qsizetype(origin.x()) * 4,
                            std::size_t(bytes));
        }
        for (const ExportStep& step : steps) {
            if (step.bottom <= rows.top || step.top >= rows.bottom) continue;
            if (step.how != ExportStep::How::Paint) {
                applyDirectly(step, rows);
                continue;
            }
            if (!p.isActive()) {
                p.begin(&out);
                p.translate(-origin);
            }
            if (band < out.height())
                p.setClipRect(
                    QRect(0, rows.top, out.width(), rows.bottom - rows.top).translated(origin));
            paintMark(p, *step.mark, picture);
        }
    }
    if (p.isActive()) p.end();
    return out;
}

}  // namespace tessarin
