#include "platform/files/wildcard.h"

#include "platform/files/casefold.h"

#include <vector>

namespace platform {

namespace {

// The pattern after translation. The DOS forms carry the classic extension rules: DosStar is
// a "*" that may take the name's last period but nothing after it (so "Holiday*." matches
// "Holiday7" and "Holiday7." alike: the extension of a name that ends in a period is empty),
// DosQm (every "?") one character that may also match nothing at a period or at the end, and
// DosDot a period that may match the end of the name.
//
// Only "*" and "?" are wildcards. "<", ">" and '"' are ordinary characters of a name here, not
// the star, question mark and period of the extension rules, and a name is matched only as it
// is: Linux keeps no short 8.3 alias that a pattern could match instead.
enum class Kind { Literal, Star, DosStar, DosQm, DosDot };

struct Token
{
    Kind kind;
    QChar folded; // Literal only
};

bool endsInPeriodOrBlank(const QString &text)
{
    return text.endsWith(u'.') || text.endsWith(u' ');
}

// `asWritten` keeps the pattern's trailing periods and blanks as characters to match.
std::vector<Token> translate(const QString &pattern, bool asWritten)
{
    // The last name of a path loses its trailing periods and blanks before it is matched; a
    // pattern that ended in a period makes its final "*" stop before any extension, which is
    // how "*." comes to mean "no extension".
    const bool endedInPeriod = !asWritten && pattern.endsWith(u'.');
    qsizetype end = pattern.size();
    while (!asWritten && end > 0 && (pattern[end - 1] == u'.' || pattern[end - 1] == u' '))
        --end;
    const QString text = pattern.left(end);

    std::vector<Token> tokens;
    if (text == u"*.*") {
        tokens.push_back({Kind::Star, {}});
        return tokens;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == u'?')
            tokens.push_back({Kind::DosQm, {}});
        else if (c == u'*')
            tokens.push_back({next == u'.' ? Kind::DosStar : Kind::Star, {}});
        else if (c == u'.' && (next == u'?' || next == u'*'))
            tokens.push_back({Kind::DosDot, {}});
        else
            tokens.push_back({Kind::Literal, foldChar(c)});
    }
    if (endedInPeriod && !tokens.empty() && tokens.back().kind == Kind::Star)
        tokens.back().kind = Kind::DosStar;
    return tokens;
}

bool matchesTokens(const QString &name, const std::vector<Token> &tokens)
{
    if (tokens.empty())
        return false;

    // A set of pattern positions walked over the name once, so the cost is at most
    // name length x pattern length, whatever the number of stars.
    const qsizetype n = name.size();
    const size_t m = tokens.size();
    const qsizetype lastPeriod = name.lastIndexOf(u'.');

    // Adds the positions reachable from those in `states` without taking a character, when
    // the name's next character is at `pos`. Every such step moves forward, so one pass does.
    auto close = [&](std::vector<char> &states, qsizetype pos) {
        const bool atPeriodOrEnd = pos == n || name[pos] == u'.';
        for (size_t k = 0; k < m; ++k) {
            if (!states[k])
                continue;
            switch (tokens[k].kind) {
            case Kind::Star:
            case Kind::DosStar:
                states[k + 1] = 1;
                break;
            case Kind::DosDot:
                if (pos == n)
                    states[k + 1] = 1;
                break;
            case Kind::DosQm:
                if (atPeriodOrEnd) {
                    size_t after = k;
                    while (after < m && tokens[after].kind == Kind::DosQm)
                        ++after;
                    states[after] = 1;
                }
                break;
            default:
                break;
            }
        }
    };

    std::vector<char> current(m + 1, 0);
    std::vector<char> next(m + 1, 0);
    current[0] = 1;
    close(current, 0);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = name[i];
        const QChar folded = foldChar(c);
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        for (size_t k = 0; k < m; ++k) {
            if (!current[k])
                continue;
            size_t to = m + 1; // no move
            switch (tokens[k].kind) {
            case Kind::Star:
                to = k;
                break;
            case Kind::DosStar:
                if (i < lastPeriod || lastPeriod < 0)
                    to = k;
                else if (i == lastPeriod)
                    to = k + 1; // the star ends with the period it took
                break;
            case Kind::DosQm:
                if (c != u'.')
                    to = k + 1;
                break;
            case Kind::DosDot:
                if (c == u'.')
                    to = k + 1;
                break;
            case Kind::Literal:
                if (tokens[k].folded == folded)
                    to = k + 1;
                break;
            }
            if (to <= m) {
                next[to] = 1;
                any = true;
            }
        }
        if (!any)
            return false;
        close(next, i + 1);
        current.swap(next);
    }
    return current[m] != 0;
}

} // namespace

bool matchesPattern(const QString &name, const QString &pattern)
{
    if (name.isEmpty())
        return false;
    if (matchesTokens(name, translate(pattern, false)))
        return true;
    // Names here may end in periods and blanks ("Photos.", "x.jpg "), which the pattern lost
    // above: a pattern that spells them out matches them as written.
    return endsInPeriodOrBlank(name) && endsInPeriodOrBlank(pattern)
        && matchesTokens(name, translate(pattern, true));
}

} // namespace platform
