/*
 * Cuts the name once and puts the number between the two pieces.
 */
#include "batch/rules/duplicatenumber.h"

namespace nw {

QString numberedName(QStringView name, int number) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // No full stop gives -1, which takes the same branch as 0.
    const qsizetype cut = dot > 0 ? dot : name.size();
    QString out;
    out.reserve(name.size() + 8);
    out.append(name.left(cut))
        .append(QStringLiteral(" ("))
        .append(QString::number(number))
        .append(u')')
        .append(name.mid(cut));
    return out;
}

}  // namespace nw
