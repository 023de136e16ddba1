#pragma once
// The text "Aufnahmedatum einfügen" puts into a name: a pattern whose
// placeholders take the parts of a date and time of day.
#include <QDate>
#include <QString>
#include <QTime>

namespace nw {

// What the pattern field holds when the modification is picked.
QString defaultCapturePattern();  // "JJJJ-MM-TT hh.mm.ss "

// The pattern with JJJJ (year, four digits), JJ (its last two), MM, TT, hh,
// mm and ss (two digits each) replaced, read from left to right, the longest
// placeholder first; every other character stays as it is. The placeholders
// are case-sensitive, so "MM" is the month and "mm" the minute.
QString captureText(const QString& pattern, QDate date, QTime time);

}  // namespace nw
