#include "widgets/named_color_combo.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "colors/named_colors.h"

namespace tessarin {

namespace {
constexpr QSize kSwatchSize(20, 12);

// Drawn at twice the size so the swatch stays sharp on scaled displays.
QIcon swatch(TAlphaColor color) {
    QPixmap pixmap(kSwatchSize * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    painter.setBrush(QColor::fromRgba(color));
    painter.drawRect(QRectF(0.5, 0.5, kSwatchSize.width() - 1, kSwatchSize.height() - 1));
    return QIcon(pixmap);
}
}  // namespace

NamedColorComboBox::NamedColorComboBox(QWidget* parent) : QComboBox(parent) {
    setIconSize(kSwatchSize);
    setMaxVisibleItems(16);
    for (const NamedColor& entry : namedColors()) {
        addItem(swatch(entry.color),
                QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
    }
    setCurrentIndex(kNullColorIndex);
    // Connected only now, so filling the list and the initial selection report no change.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { Q_EMIT colorChanged(); });
}

TAlphaColor NamedColorComboBox::color() const {
    const int index = currentIndex();
    if (index < 0 || index >= static_cast<int>(kNamedColorCount)) return 0;
    return namedColors()[static_cast<std::size_t>(index)].color;
}

void NamedColorComboBox::setColor(TAlphaColor color) {
    const int index = namedColorIndexOf(color);
    if (index >= 0) setCurrentIndex(index);
}

}  // namespace tessarin
