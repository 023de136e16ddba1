/*
 * Checks that sort keys, their heads and the direct comparison all give the order of a reference.
 * The reference is QCollator for three locales and QString's own case-insensitive compare for the
 * C locale. Random texts are compared pairwise with their successors, and only the sign of each
 * result counts.
 */
#include "platform/collation.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QStringList>

#include <random>

using namespace Qt::Literals::StringLiterals;

namespace nw {
namespace {

// Texts built from letters in both cases, umlauts, accents, digits and the
// punctuation paths hold, so keys meet every kind of difference.
QStringList randomTexts(int count, unsigned seed) {
    const QString alphabet = u"aAbBzZäÄöÖüÜßéÉ09[]._- \\~"_s;
    std::mt19937 rng(seed);
    QStringList texts;
    // Each round adds two texts, so a count of 3000 gives 6000. Lengths run from 0 to 6, which
    // brings in empty texts.
    for (int i = 0; i < count; ++i) {
        QString t;
        for (int n = int(rng() % 7); n > 0; --n) {
            t += alphabet[qsizetype(rng() % unsigned(alphabet.size()))];
        }
        // The neighbour keeps between none and all of t and adds one of the alphabet's first four
        // letters, so "ab" may be followed by "abA".
        texts << t;
        // A near neighbour: same start, different rest.
        texts << t.left(qsizetype(rng() % unsigned(t.size() + 1))) + alphabet[qsizetype(rng() % 4)];
    }
    return texts;
}

// Comparisons may return any magnitude, so -7 and -1 must both become -1 before they are matched.
int sign(int x) {
    return (x > 0) - (x < 0);
}

// The order the heads of two keys give, or expected where they are equal
// (the full keys decide then).
int headOrder(const SortKeyArena& keys, SortKeyArena::Handle a, SortKeyArena::Handle b,
              int expected) {
    const quint64 ha = keys.head(a);
    const quint64 hb = keys.head(b);
    // Differing heads must already give the right order; texts expected to be equal therefore fail
    // if their heads differ.
    return ha == hb ? expected : (ha < hb ? -1 : 1);
}

TEST(CaseInsensitiveCollation, KeysOrderLikeTheLocalesCollator) {
    const QStringList texts = randomTexts(3000, 7);
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Swedish, QLocale::Sweden)}) {
        QCollator reference(locale);
        reference.setCaseSensitivity(Qt::CaseInsensitive);
        CaseInsensitiveCollation collation(locale);
        SortKeyArena keys(collation);
        std::vector<SortKeyArena::Handle> handles;
        for (const QString& t : texts) {
            // Handles are stored in the order of texts, so one index serves both lists.
            handles.push_back(keys.add(t));
        }
        int mismatches = 0;
        for (qsizetype i = 0; i + 1 < texts.size(); ++i) {
            const int expected = sign(reference.compare(texts[i], texts[i + 1]));
            if (sign(keys.compare(handles[size_t(i)], handles[size_t(i + 1)])) != expected ||
                sign(collation.compare(texts[i], texts[i + 1])) != expected ||
                headOrder(keys, handles[size_t(i)], handles[size_t(i + 1)], expected) != expected) {
                ADD_FAILURE() << locale.name().toStdString() << ": " << texts[i].toStdString()
                              << " | " << texts[i + 1].toStdString();
                // ADD_FAILURE does not stop the test. After five mismatches only this locale is
                // left, and the next one still runs.
                if (++mismatches == 5) {
                    break;
                }
            }
        }
    }
}

TEST(CaseInsensitiveCollation, TheCLocaleComparesFoldedCodePoints) {
    const QStringList texts = randomTexts(3000, 11);
    CaseInsensitiveCollation collation{QLocale::c()};
    SortKeyArena keys(collation);
    std::vector<SortKeyArena::Handle> handles;
    for (const QString& t : texts) {
        handles.push_back(keys.add(t));
    }
    for (qsizetype i = 0; i + 1 < texts.size(); ++i) {
        const int expected = sign(texts[i].compare(texts[i + 1], Qt::CaseInsensitive));
        ASSERT_EQ(sign(keys.compare(handles[size_t(i)], handles[size_t(i + 1)])), expected)
            << texts[i].toStdString() << " | " << texts[i + 1].toStdString();
        ASSERT_EQ(sign(collation.compare(texts[i], texts[i + 1])), expected);
        ASSERT_EQ(headOrder(keys, handles[size_t(i)], handles[size_t(i + 1)], expected), expected);
    }
}

}  // namespace
}  // namespace nw
