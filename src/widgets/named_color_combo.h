#pragma once

#include <QComboBox>

#include "colors/color.h"

namespace tessarin {

// A drop-down list of the named colours (a swatch and the name each), "Null" selected when
// made. Every later change of the selection, by the user or by setColor, emits colorChanged;
// the initial selection does not.
class NamedColorComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit NamedColorComboBox(QWidget* parent = nullptr);

    // The selected entry's colour, or 0 when no entry is selected.
    TAlphaColor color() const;
    // Selects the lowest-index entry with this colour; keeps the selection when none has it.
    void setColor(TAlphaColor color);

  Q_SIGNALS:
    void colorChanged();
};

}  // namespace tessarin
