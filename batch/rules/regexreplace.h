#pragma once
// "Regulären Ausdruck ersetzen": a Perl-compatible pattern (Qt's
// QRegularExpression, Unicode properties on) and a replacement in which
// $0 to $9 and \0 to \9 stand for the groups and $$ for a dollar sign.
#include <QRegularExpression>
#include <QString>
#include <optional>
#include <vector>

namespace nw {

// The refusal text of a pattern that does not compile: "Ungültiger
// regulärer Ausdruck: " + Qt's reason + " (Stelle N)", N counting characters
// from 1 up to where Qt found the fault. nullopt for a pattern that compiles.
std::optional<QString> regexPatternError(const QString& pattern);

// A pattern and replacement compiled once, then applied to every name.
class RegexReplacement {
  public:
    RegexReplacement(const QString& pattern, const QString& replacement);

    bool isValid() const { return regex_.isValid(); }
    // Every match replaced, empty ones too, as Perl's s///g does ("a" with x*
    // and "-" gives "-a-"); text put in is not searched again. nullopt when
    // nothing matches (the entry is left alone). A group the pattern does not
    // have, or one that took no part in the match, gives the empty text.
    std::optional<QString> apply(const QString& name) const;

  private:
    struct Piece {
        QString text;    // literal text, when group < 0
        int group = -1;  // the group put in
    };
    QRegularExpression regex_;
    std::vector<Piece> pieces_;
};

}  // namespace nw
