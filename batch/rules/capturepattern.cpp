/*
 * Fills the pattern in a single left-to-right pass. At each position the table is tried in order
 * and the first placeholder that fits contributes its value; otherwise one character is copied.
 * Text already put out is not read again, so a value cannot form a new placeholder.
 */
#include "batch/rules/capturepattern.h"

namespace nw {

QString defaultCapturePattern() {
    return QStringLiteral("JJJJ-MM-TT hh.mm.ss ");
}

namespace {

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString captureText(const QString& pattern, QDate date, QTime time) {
    struct Placeholder {
        QStringView text;
        QString value;
    };
    // JJJJ before JJ, so that a four-digit year is never read as two years.
    const Placeholder placeholders[] = {
        {u"JJJJ", QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'))},
        {u"JJ", twoDigits(((date.year() % 100) + 100) % 100)},
        {u"MM", twoDigits(date.month())},
        {u"TT", twoDigits(date.day())},
        {u"hh", twoDigits(time.hour())},
        {u"mm", twoDigits(time.minute())},
        {u"ss", twoDigits(time.second())},
    };
    QString out;
    out.reserve(pattern.size() + 8);
    const QStringView rest(pattern);
    qsizetype i = 0;
    while (i < rest.size()) {
        bool matched = false;
        for (const Placeholder& p : placeholders) {
            if (rest.sliced(i).startsWith(p.text)) {
                out += p.value;
                i += p.text.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            out += rest[i];
            ++i;
        }
    }
    return out;
}

}  // namespace nw
