#pragma once

#include <QFlags>
#include <QList>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>

namespace ploxen {

// One match: positions are UTF-16 offsets into the searched text; a group that did not take
// part in the match has start -1.
struct RegexMatch {
    QString subject;
    QList<qsizetype> starts;
    QList<qsizetype> ends;

    int groupCount() const { return static_cast<int>(starts.size()) - 1; }
    bool hasGroup(int group) const { return group >= 0 && group < starts.size() && starts[group] >= 0; }
    qsizetype start(int group = 0) const { return hasGroup(group) ? starts[group] : -1; }
    qsizetype end(int group = 0) const { return hasGroup(group) ? ends[group] : -1; }
    qsizetype length(int group = 0) const { return hasGroup(group) ? ends[group] - starts[group] : 0; }
    QString captured(int group = 0) const;
};

// The system's patterns are ICU patterns. A Regex is compiled once per pattern and options and
// shared from a process-wide cache; matching is thread-safe. The compiled form can be let go while
// the application rests (releaseCompiledPatterns) and is compiled again when next used, by one
// thread while others needing it wait. Every call runs under a time limit in
// proportion to the length of its text: a pattern that backtracks too long on some text counts as
// not matching there (and is logged), so no pattern can stall its caller, while an ordinary
// pattern over a long dictation is never cut short.
class Regex {
public:
    enum Option {
        CaseInsensitive = 0x1,
        AllowCommentsAndWhitespace = 0x2,
        DotMatchesLineSeparators = 0x4,
        AnchorsMatchLines = 0x8,
        UseUnicodeWordBoundaries = 0x10,
        IgnoreMetacharacters = 0x20,
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit Regex(const QString& pattern, Options options = {});

    bool isValid() const;
    QString errorString() const;
    QString pattern() const;

    // True when the pattern matches somewhere in `text` (from UTF-16 offset `from`).
    bool matches(const QString& text, qsizetype from = 0) const;
    std::optional<RegexMatch> firstMatch(const QString& text, qsizetype from = 0) const;
    QList<RegexMatch> allMatches(const QString& text) const;
    qsizetype countMatches(const QString& text) const { return allMatches(text).size(); }
    // Replaces every match with `replacement`, in which "$1" names a group and "\" escapes. On a
    // time-out (or a replacement naming a group the pattern lacks) the text comes back unchanged.
    QString replace(const QString& text, const QString& replacement) const;
    QString replaceFirst(const QString& text, const QString& replacement) const;
    // As `replace`, but no value where `replace` would hand the text back unchanged for a time-out
    // or a bad replacement: for callers that must not pass unprocessed text on (redaction).
    std::optional<QString> tryReplace(const QString& text, const QString& replacement) const;

    // Whether a text that begins with `start` may match at its very start: false only when the
    // match there fails within `start` itself, whatever would follow (the matcher never read past
    // it), so that a caller may pass over the pattern for every text that begins so.
    bool mayMatchAtStartOfTextBeginningWith(const QString& start) const;

    // Escapes text so that it matches literally inside a pattern / inside a replacement.
    static QString escapedPattern(const QString& text);
    static QString escapedTemplate(const QString& text);

    // The match-time limit in the matcher's steps (one step is 10,000 backtracking states, of the
    // order of a millisecond). It covers one call: all the matches of `allMatches` or `replace`
    // together, which is why it grows with the text: a fixed budget spent over the whole text cut
    // ordinary patterns short on long dictations (matches past the first few thousand words were
    // silently lost). Backtracking that explodes is still stopped within a time linear in the text.
    static constexpr int kTimeLimitSteps = 10;
    static constexpr qsizetype kCharactersPerExtraStep = 200;
    static int timeLimitSteps(qsizetype textLength);

    // Lets go of every compiled pattern and of the matchers every thread keeps for them, so that
    // their memory goes back while nothing matches; each Regex compiles again when next used. Any
    // thread, also while others match: a match under way ends with what it holds. A pattern that
    // does not compile stays invalid with its error and is not compiled again. Returns how many
    // compiled patterns were let go.
    static std::size_t releaseCompiledPatterns();
    // Compiles again every pattern let go whose Regex is still in use, so that their next uses
    // find them ready (a warm-up in the background). Returns how many were compiled.
    static std::size_t compileReleasedPatterns();

private:
    std::optional<QString> replaceImpl(const QString& text, const QString& replacement, bool all) const;

    std::shared_ptr<struct RegexSlot> slot_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Regex::Options)

}  // namespace ploxen
