#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>

namespace tessarin {

// A key sequence as KDE's shortcut service (Plasma 6) passes it on D-Bus: a structure of up
// to four of Qt's key codes, (ai).
struct KdeKeySequence {
    QList<int> keys;
};
inline QDBusArgument& operator<<(QDBusArgument& argument, const KdeKeySequence& sequence) {
    argument.beginStructure();
    argument << sequence.keys;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, KdeKeySequence& sequence) {
    argument.beginStructure();
    argument >> sequence.keys;
    argument.endStructure();
    return argument;
}

}  // namespace tessarin

Q_DECLARE_METATYPE(tessarin::KdeKeySequence)
