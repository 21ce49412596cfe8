#include "platform/RegexCaseClosure.h"

#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <QHash>

#include <mutex>
#include <optional>
#include <vector>

namespace ploxen::RegexCaseClosure {

namespace {

// Distinct sets are few (the same word-boundary sets recur in hundreds of patterns); patterns made
// from user text could add more, so past this size the memory starts again.
constexpr qsizetype kClosedSetCacheLimit = 1024;

struct ClosedSetCache {
    std::mutex mutex;
    // Set text -> its replacement; an empty replacement: the set is left as it is.
    QHash<QString, QString> replacements;
};

ClosedSetCache& closedSetCache()
{
    static ClosedSetCache cache;
    return cache;
}

icu::UnicodeString icuText(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.constData()), static_cast<int32_t>(text.size()));
}

// The set an ICU set pattern ("[\p{L}]", "[:alpha:]") stands for; none when ICU does not take it.
std::optional<icu::UnicodeSet> icuSet(const QString& setPattern)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet set(icuText(setPattern), status);
    if (U_FAILURE(status))
        return std::nullopt;
    return set;
}

char32_t codePointAt(const QString& text, qsizetype& at)
{
    const QChar first = text.at(at++);
    if (first.isHighSurrogate() && at < text.size() && text.at(at).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at(at++));
    return first.unicode();
}

std::optional<char32_t> hexValue(const QString& digits)
{
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok || digits.isEmpty() || value > 0x10FFFF)
        return std::nullopt;
    return char32_t(value);
}

// A property escape "\p{Name}" or "\P{Name}" at `at` (on the backslash); moves past it.
std::optional<icu::UnicodeSet> propertyAt(const QString& text, qsizetype& at)
{
    if (at + 2 >= text.size() || text.at(at + 2) != QLatin1Char('{'))
        return std::nullopt;
    const qsizetype close = text.indexOf(QLatin1Char('}'), at + 3);
    if (close < 0)
        return std::nullopt;
    const QString escape = text.mid(at, close - at + 1);
    at = close + 1;
    return icuSet(QLatin1Char('[') + escape + QLatin1Char(']'));
}

// One element of a set after its backslash: a code point (`single`), or a set of them; none for
// an escape this does not know.
struct SetElement {
    std::optional<char32_t> single;
    icu::UnicodeSet set;
};

std::optional<SetElement> escapeAt(const QString& text, qsizetype& at)
{
    if (at + 1 >= text.size())
        return std::nullopt;
    const QChar next = text.at(at + 1);
    const char16_t n = next.unicode();
    if (n == u'P')
        return std::nullopt;  // how ICU closes a negated property among other members is not known here
    if (n == u'p') {
        std::optional<icu::UnicodeSet> property = propertyAt(text, at);
        if (!property)
            return std::nullopt;
        return SetElement{std::nullopt, *property};
    }
    // ICU's own classes: \d is Nd, \s White_Space (vertical tab and next line included).
    if (n == u'd' || n == u's') {
        at += 2;
        std::optional<icu::UnicodeSet> set = icuSet(n == u'd' ? QStringLiteral("[\\p{Nd}]") : QStringLiteral("[\\p{WhiteSpace}]"));
        if (!set)
            return std::nullopt;
        return SetElement{std::nullopt, *set};
    }
    const auto control = [&](char32_t c) {
        at += 2;
        return SetElement{c, {}};
    };
    switch (n) {
    case u'n': return control(0x0A);
    case u't': return control(0x09);
    case u'r': return control(0x0D);
    case u'f': return control(0x0C);
    case u'a': return control(0x07);
    case u'e': return control(0x1B);
    default: break;
    }
    if (n == u'u' || n == u'U' || n == u'x') {
        qsizetype start = at + 2;
        qsizetype length = n == u'u' ? 4 : 8;
        if (n == u'x') {
            if (start < text.size() && text.at(start) == QLatin1Char('{')) {
                const qsizetype close = text.indexOf(QLatin1Char('}'), start);
                if (close < 0)
                    return std::nullopt;
                const std::optional<char32_t> value = hexValue(text.mid(start + 1, close - start - 1));
                if (!value)
                    return std::nullopt;
                at = close + 1;
                return SetElement{*value, {}};
            }
            length = 2;
        }
        if (start + length > text.size())
            return std::nullopt;
        const std::optional<char32_t> value = hexValue(text.mid(start, length));
        if (!value)
            return std::nullopt;
        at = start + length;
        return SetElement{*value, {}};
    }
    // Any other letter or digit names something of its own (\w, \b, \0...).
    if (n < 0x80 && next.isLetterOrNumber())
        return std::nullopt;
    ++at;
    return SetElement{codePointAt(text, at), {}};
}

// The members the bracket expression at `at` (on its "[") names, before any negation, as ICU
// reads it case-sensitively; moves past the "]". ICU matches it in a case-insensitive pattern
// as these members closed over case, then negated.
std::optional<icu::UnicodeSet> bracketMembersAt(const QString& text, qsizetype& at)
{
    qsizetype i = at + 1;
    const bool negated = i < text.size() && text.at(i) == QLatin1Char('^');
    if (negated)
        ++i;
    if (i < text.size() && text.at(i) == QLatin1Char(']'))
        return std::nullopt;  // a leading "]": left to ICU
    icu::UnicodeSet set;
    bool afterSingle = false;  // the last element was one code point: `previous`
    char32_t previous = 0;
    bool first = true;
    for (;;) {
        if (i >= text.size())
            return std::nullopt;
        const QChar c = text.at(i);
        if (c == QLatin1Char(']')) {
            ++i;
            break;
        }
        std::optional<SetElement> element;
        if (c == QLatin1Char('[')) {
            if (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char(':'))
                return std::nullopt;  // nested sets
            const qsizetype close = text.indexOf(QStringLiteral(":]"), i + 2);
            if (close < 0)
                return std::nullopt;
            std::optional<icu::UnicodeSet> posix = icuSet(text.mid(i, close + 2 - i));
            if (!posix)
                return std::nullopt;
            i = close + 2;
            element = SetElement{std::nullopt, *posix};
        } else if (c == QLatin1Char('\\')) {
            element = escapeAt(text, i);
            if (!element)
                return std::nullopt;
        } else if (c == QLatin1Char('-') && !first) {
            const bool last = i + 1 < text.size() && text.at(i + 1) == QLatin1Char(']');
            if (last) {
                set.add(UChar32('-'));
                ++i;
                continue;
            }
            if (!afterSingle)
                return std::nullopt;  // "--" or a range from a property
            ++i;
            if (i >= text.size())
                return std::nullopt;
            std::optional<SetElement> end;
            if (text.at(i) == QLatin1Char('\\'))
                end = escapeAt(text, i);
            else if (QStringLiteral("[]-&^${}").contains(text.at(i)))
                return std::nullopt;
            else
                end = SetElement{codePointAt(text, i), {}};
            if (!end || !end->single || *end->single < previous)
                return std::nullopt;
            set.add(UChar32(previous), UChar32(*end->single));
            afterSingle = false;
            first = false;
            continue;
        } else if (QStringLiteral("&^${}").contains(c)) {
            return std::nullopt;  // set operations and characters whose meaning here varies
        } else {
            element = SetElement{codePointAt(text, i), {}};
        }
        if (element->single)
            set.add(UChar32(*element->single));
        else
            set.addAll(element->set);
        afterSingle = element->single.has_value();
        previous = element->single.value_or(0);
        first = false;
    }
    at = i;
    return set;
}

// The code points that closing `members` over case adds, as set ranges ("\x{345}\x{2126}").
QString addedByClosure(const icu::UnicodeSet& members)
{
    icu::UnicodeSet added(members);
    added.closeOver(USET_CASE_INSENSITIVE);
    added.removeAllStrings();
    added.removeAll(members);
    QString out;
    const auto hex = [&out](UChar32 c) { out += QStringLiteral("\\x{") + QString::number(uint(c), 16) + QLatin1Char('}'); };
    for (int32_t r = 0; r < added.getRangeCount(); ++r) {
        hex(added.getRangeStart(r));
        if (added.getRangeEnd(r) > added.getRangeStart(r)) {
            out += QLatin1Char('-');
            hex(added.getRangeEnd(r));
        }
    }
    return out;
}

// The set as written, matched case-sensitively with what closing it over case adds put in
// front: "[^a-z]" -> "(?-i:[^\x{41}-\x{5a}\x{17f}\x{212a}a-z])". ICU reads a set as written without
// case in a moment; the closure, which it works out one code point at a time, is done here once.
QString withClosure(const QString& source, const icu::UnicodeSet& members)
{
    const QString added = addedByClosure(members);
    // ICU closes the property of "\P{...}", then negates it.
    if (source.startsWith(QLatin1String("\\P")))
        return QStringLiteral("(?-i:[^") + added + QStringLiteral("\\p") + source.mid(2) + QStringLiteral("])");
    if (source.at(0) == QLatin1Char('\\'))
        return QStringLiteral("(?-i:[") + added + source + QStringLiteral("])");
    qsizetype body = 1;
    if (source.at(body) == QLatin1Char('^'))
        ++body;
    QString out = QStringLiteral("(?-i:") + source.left(body) + added;
    // A leading "-" is a member only at the front; behind the added ranges it is escaped.
    if (!added.isEmpty() && source.at(body) == QLatin1Char('-'))
        out += QLatin1Char('\\');
    out += source.mid(body) + QLatin1Char(')');
    return out;
}

// Where the set whose text starts at `at` (a "[" or a property escape) ends, read only as far as
// needed to find it; none when it cannot be told.
std::optional<qsizetype> setEnd(const QString& text, qsizetype at)
{
    const auto braced = [&text](qsizetype from) -> std::optional<qsizetype> {
        const qsizetype close = text.indexOf(QLatin1Char('}'), from);
        return close < 0 ? std::nullopt : std::optional(close + 1);
    };
    if (text.at(at) == QLatin1Char('\\'))
        return at + 2 < text.size() && text.at(at + 2) == QLatin1Char('{') ? braced(at + 3) : std::nullopt;
    qsizetype i = at + 1;
    if (i < text.size() && text.at(i) == QLatin1Char('^'))
        ++i;
    if (i < text.size() && text.at(i) == QLatin1Char(']'))
        return std::nullopt;  // a leading "]" is a member, a reading not taken here
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(']'))
            return i + 1;
        if (c == QLatin1Char('\\')) {
            if (i + 2 < text.size() && text.at(i + 2) == QLatin1Char('{')) {
                const std::optional<qsizetype> after = braced(i + 3);
                if (!after)
                    return std::nullopt;
                i = *after;
            } else {
                i += 2;
            }
            continue;
        }
        if (c == QLatin1Char('[')) {
            if (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char(':'))
                return std::nullopt;
            const qsizetype close = text.indexOf(QStringLiteral(":]"), i + 2);
            if (close < 0)
                return std::nullopt;
            i = close + 2;
            continue;
        }
        ++i;
    }
    return std::nullopt;
}

// The replacement of the set whose text starts at `at` (a "[" or a property escape), moving past
// it; none when it is left as it is (`at` then moves past it too when its end is known).
std::optional<QString> replacementAt(const QString& text, qsizetype& at)
{
    const std::optional<qsizetype> end = setEnd(text, at);
    if (!end)
        return std::nullopt;
    const QString source = text.mid(at, *end - at);
    ClosedSetCache& cache = closedSetCache();
    std::optional<QString> known;
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.replacements.constFind(source); it != cache.replacements.constEnd())
            known = *it;
    }
    if (!known) {
        qsizetype read = 0;
        // A negated property's members are those of the property itself (see withClosure).
        const QString positive = source.startsWith(QLatin1String("\\P")) ? QStringLiteral("\\p") + source.mid(2) : source;
        const std::optional<icu::UnicodeSet> members =
            positive.at(0) == QLatin1Char('[') ? bracketMembersAt(positive, read) : propertyAt(positive, read);
        known = members && read == source.size() ? withClosure(source, *members) : QString();
        std::lock_guard lock(cache.mutex);
        if (cache.replacements.size() >= kClosedSetCacheLimit)
            cache.replacements.clear();
        cache.replacements.insert(source, *known);
    }
    at = *end;
    return known->isEmpty() ? std::nullopt : known;
}

}  // namespace

QString closedPattern(const QString& pattern, bool caseInsensitive)
{
    qsizetype i = 0;
    // Leading flags, "(?im)"; later flag groups are taken only in the "(?i:...)" and "(?-i:...)" forms.
    if (pattern.startsWith(QLatin1String("(?"))) {
        qsizetype j = 2;
        while (j < pattern.size() && pattern.at(j).isLetter() && pattern.at(j).unicode() < 0x80)
            ++j;
        if (j > 2 && j < pattern.size() && pattern.at(j) == QLatin1Char(')')) {
            const QString flags = pattern.mid(2, j - 2);
            if (flags.contains(QLatin1Char('x')))
                return pattern;
            caseInsensitive = caseInsensitive || flags.contains(QLatin1Char('i'));
            i = j + 1;
        }
    }
    if (!caseInsensitive)
        return pattern;

    QString out = pattern.left(i);
    out.reserve(pattern.size());
    bool changed = false;
    // Whether case is ignored in each open group: "(?-i:...)" turns it off inside, "(?i:...)" on.
    std::vector<bool> groups;
    const auto ignoringCase = [&groups] { return groups.empty() || groups.back(); };
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= pattern.size()) {
                out += c;
                ++i;
                continue;
            }
            const QChar next = pattern.at(i + 1);
            if (next == QLatin1Char('Q'))
                return pattern;  // quoted text would need reading as such
            if ((next == QLatin1Char('p') || next == QLatin1Char('P')) && ignoringCase()) {
                const qsizetype start = i;
                if (std::optional<QString> replacement = replacementAt(pattern, i)) {
                    out += *replacement;
                    changed = true;
                } else {
                    if (i == start)
                        return pattern;
                    out += pattern.mid(start, i - start);  // left as it is, whole
                }
                continue;
            }
            out += c;
            out += next;
            i += 2;
            continue;
        }
        if (c == QLatin1Char('(')) {
            const QStringView rest = QStringView(pattern).mid(i);
            qsizetype opening = 1;
            if (rest.startsWith(QLatin1String("(?-i:"))) {
                groups.push_back(false);
                opening = 5;
            } else if (rest.startsWith(QLatin1String("(?i:"))) {
                groups.push_back(true);
                opening = 4;
            } else if (rest.startsWith(QLatin1String("(?"))) {
                const QChar kind = rest.size() > 2 ? rest.at(2) : QChar();
                if (kind != QLatin1Char(':') && kind != QLatin1Char('=') && kind != QLatin1Char('!') && kind != QLatin1Char('>')
                    && kind != QLatin1Char('<'))
                    return pattern;  // another flag group or a comment
                groups.push_back(ignoringCase());
            } else {
                groups.push_back(ignoringCase());
            }
            out += rest.left(opening);
            i += opening;
            continue;
        }
        if (c == QLatin1Char(')') && !groups.empty())
            groups.pop_back();
        if (c == QLatin1Char('[')) {
            const qsizetype start = i;
            if (!ignoringCase()) {
                // Matched with case already: copied whole, so that nothing in it is read as a group.
                const std::optional<qsizetype> end = setEnd(pattern, i);
                if (!end)
                    return pattern;
                out += pattern.mid(start, *end - start);
                i = *end;
                continue;
            }
            if (std::optional<QString> replacement = replacementAt(pattern, i)) {
                out += *replacement;
                changed = true;
                continue;
            }
            if (i == start)
                return pattern;  // a set not read here: its end is not known, so nothing after it is
            out += pattern.mid(start, i - start);
            continue;
        }
        out += c;
        ++i;
    }
    return changed ? out : pattern;
}

}  // namespace ploxen::RegexCaseClosure
