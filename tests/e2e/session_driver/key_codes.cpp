/*
 * Turns a chord such as "ctrl+alt+g" into Linux input key codes. keyCodesOf splits it on '+' and
 * looks up each trimmed part with codeOf. codeOf lowercases the name, then tries single letters
 * and digits by keyboard row, then F1 to F12, then a table of named keys. Any unknown part empties
 * the whole result.
 */
#include "key_codes.h"

#include <QHash>
#include <QStringList>

namespace {

int codeOf(const QString& name) {
    // Letters and digits as the keyboard's rows place them (KEY_Q is 16, KEY_1 is 2, ...).
    static const QString rows[] = {QStringLiteral("1234567890"), QStringLiteral("qwertyuiop"),
                                   QStringLiteral("asdfghjkl"), QStringLiteral("zxcvbnm")};
    static const int firsts[] = {2, 16, 30, 44};
    const QString n = name.toLower();
    // A single character is looked up only in the rows: "g" is 30 + 4 = 34, and "f" is the letter,
    // 33; a character outside them, such as "-", gives 0.
    if (n.size() == 1) {
        for (int r = 0; r < 4; ++r) {
            const int i = rows[r].indexOf(n);
            if (i >= 0) return firsts[r] + i;
        }
        return 0;
    }
    // "F1" gives 59 and "F11" gives 87; "f13" or "fx" fall through to the table and give 0.
    if (n.size() >= 2 && n.startsWith(QLatin1Char('f'))) {
        bool ok = false;
        const int f = n.mid(1).toInt(&ok);
        if (ok && f >= 1 && f <= 10) return 58 + f;
        if (ok && f >= 11 && f <= 12) return 76 + f;
    }
    static const QHash<QString, int> named = {
        {QStringLiteral("escape"), 1},     {QStringLiteral("esc"), 1},
        {QStringLiteral("backspace"), 14}, {QStringLiteral("tab"), 15},
        {QStringLiteral("return"), 28},    {QStringLiteral("enter"), 28},
        {QStringLiteral("ctrl"), 29},      {QStringLiteral("control"), 29},
        {QStringLiteral("shift"), 42},     {QStringLiteral("alt"), 56},
        {QStringLiteral("space"), 57},     {QStringLiteral("super"), 125},
        {QStringLiteral("up"), 103},       {QStringLiteral("left"), 105},
        {QStringLiteral("right"), 106},    {QStringLiteral("down"), 108},
        {QStringLiteral("home"), 102},     {QStringLiteral("end"), 107},
        {QStringLiteral("delete"), 111},   {QStringLiteral("minus"), 12},
    };
    return named.value(n, 0);
}

}  // namespace

QVector<int> keyCodesOf(const QString& chord) {
    QVector<int> codes;
    // Empty parts are dropped, so "ctrl+" yields only ctrl.
    for (const QString& part : chord.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        const int code = codeOf(part.trimmed());
        // One unknown name, as in "ctrl+foo", makes the result empty rather than partial.
        if (code == 0) return {};
        codes.push_back(code);
    }
    return codes;
}
