#pragma once

#include <QString>
#include <QVector>

// Linux input key codes for a chord written as "ctrl+alt+g", "Return", "F1", "shift+Tab".
// An empty result when a name is unknown.
QVector<int> keyCodesOf(const QString& chord);
