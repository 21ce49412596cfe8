// The pure text rules of the live preview: cleaning a partial transcript, merging it with the
// preview already written, and judging whether a keystroke patch is safe to type.

#include "dictation/completion/DictationPresentationCoordinator.h"
#include "dictation/completion/UserPerceivedCharacters.h"
#include "platform/Regex.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace ploxen {

namespace {

// A recogniser that merely adds to what it heard before keeps the preview growing; one that only
// shortens it is ignored until it says at least this much less.
constexpr int kShrinkTolerance = 12;
// A shorter overlap may be chance: two unrelated sentences that share only "the " must not be
// glued together there.
constexpr int kMinimumMergeOverlap = 8;

bool startsWith(const QStringList& text, const QStringList& prefix)
{
    return prefix.size() <= text.size() && std::equal(prefix.begin(), prefix.end(), text.begin());
}

// Knuth-Morris-Pratt over characters: linear, so a long preview of repetitive speech costs no more
// than any other.
int suffixPrefixOverlap(const QStringList& a, const QStringList& b)
{
    // With an empty `b` the loop below would read `b[0]` out of range.
    if (a.isEmpty() || b.isEmpty())
        return 0;
    const qsizetype m = b.size();
    // `fallback[i]` is the length of the longest proper prefix of `b` that also ends at position
    // i; for "abab" the table is 0, 0, 1, 2.
    std::vector<qsizetype> fallback(size_t(m), 0);
    for (qsizetype i = 1; i < m; ++i) {
        qsizetype k = fallback[size_t(i - 1)];
        while (k > 0 && b[i] != b[k])
            k = fallback[size_t(k - 1)];
        if (b[i] == b[k])
            ++k;
        fallback[size_t(i)] = k;
    }
    qsizetype matched = 0;
    for (const QString& character : a) {
        // A full match inside `a` does not end the search, because the overlap has to reach the
        // end of `a`. Falling back at `matched == m` also keeps `b[matched]` in range. For a =
        // "abab" and b = "ab", the match reaches 2, drops to 0 at the next "a" and ends at 2
        // again.
        while (matched > 0 && (matched == m || character != b[matched]))
            matched = fallback[size_t(matched - 1)];
        if (character == b[matched])
            ++matched;
    }
    return int(matched);
}

QString trimmedOfPunctuationAndSpace(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto trimmable = [](QChar c) { return c.isSpace() || c.isPunct(); };
    while (start < end && trimmable(text[start]))
        ++start;
    while (end > start && trimmable(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

}  // namespace

QString DictationPresentationCoordinator::sanitizeStreamingLanguage(const QString& language)
{
    const QString folded = trimmedOfPunctuationAndSpace(language.toLower());
    if (folded.isEmpty() || folded == QLatin1String("auto"))
        return QStringLiteral("auto");
    // Only the beginning is compared, so "Deutsch" and "de-AT" both give "de", while a language
    // such as "fr" falls through to "auto".
    if (folded.startsWith(QLatin1String("de")))
        return QStringLiteral("de");
    if (folded.startsWith(QLatin1String("en")))
        return QStringLiteral("en");
    return QStringLiteral("auto");
}

bool DictationPresentationCoordinator::isProviderStatusText(const QString& text)
{
    QString folded = text.toLower();
    folded.replace(QChar(0x2026), QStringLiteral("..."));
    folded.remove(QStringLiteral("..."));
    folded = folded.trimmed();
    // The whole text has to equal a status line. "Finalizing… hello" is not one; its prefix is cut
    // off in `sanitizedStreamingPreviewText`.
    return folded == QLatin1String("preparing local parakeet") || folded == QLatin1String("streaming local parakeet")
        || folded == QLatin1String("finalizing");
}

QString DictationPresentationCoordinator::sanitizedStreamingPreviewText(const QString& text,
                                                                        const QString& languageHint,
                                                                        const PunctuationReplacer& replacePunctuation)
{
    QString sanitized = text.trimmed();
    if (sanitized.isEmpty() || isProviderStatusText(sanitized))
        return {};
    // The ellipsis is required, so a dictated "finalizing the report" keeps its first word. The
    // patterns are static and therefore built once, on the first call that gets this far.
    static const Regex statusPrefixes[] = {
        Regex(QStringLiteral("(?i)^\\s*finalizing(?:\\.{3}|…)\\s*")),
        Regex(QStringLiteral("(?i)^\\s*preparing local parakeet(?:\\.{3}|…)\\s*")),
        Regex(QStringLiteral("(?i)^\\s*streaming local parakeet(?:\\.{3}|…)\\s*")),
    };
    for (const Regex& prefix : statusPrefixes)
        sanitized = prefix.replaceFirst(sanitized, QString());
    // An empty replacer skips this step. A set one receives only "de", "en" or "auto", never the
    // raw hint.
    if (replacePunctuation)
        sanitized = replacePunctuation(sanitized, sanitizeStreamingLanguage(languageHint));
    sanitized = sanitized.trimmed();
    // Cutting a prefix can uncover another status line: "Finalizing... preparing local parakeet"
    // passes the first check, loses its first word and is recognised here.
    if (isProviderStatusText(sanitized))
        return {};
    return sanitized;
}

int DictationPresentationCoordinator::longestSuffixPrefixOverlap(const QString& a, const QString& b)
{
    return suffixPrefixOverlap(UserPerceivedCharacters::split(a), UserPerceivedCharacters::split(b));
}

std::optional<QString> DictationPresentationCoordinator::stabilizedPreviewText(const QString& text,
                                                                               const QString& languageHint) const
{
    const QString next = sanitizedStreamingPreviewText(text, languageHint, services_.replacePunctuation);
    if (next.isEmpty())
        return std::nullopt;
    // The comparison is with the text last written into a target, not the text last presented.
    // While nothing has been written, each cleaned partial passes through unmerged.
    const QString shown = lastInjectedPreviewText_.trimmed();
    if (shown.isEmpty())
        return next;
    if (next == shown)
        return shown;
    const QStringList nextCharacters = UserPerceivedCharacters::split(next);
    const QStringList shownCharacters = UserPerceivedCharacters::split(shown);
    if (startsWith(nextCharacters, shownCharacters))
        return next;
    // A mere truncation keeps the shown text, however much shorter it is, because this test comes
    // before the tolerance below.
    if (startsWith(shownCharacters, nextCharacters))
        return shown;
    // Joins a partial that starts in the middle of the shown text: "we meet on Monday" and "on
    // Monday at ten" overlap by 9 characters and give "we meet on Monday at ten".
    const int overlap = suffixPrefixOverlap(shownCharacters, nextCharacters);
    if (overlap >= kMinimumMergeOverlap)
        return shown + nextCharacters.mid(overlap).join(QString());
    // Here the partial is a rewrite. Against 50 shown characters, one of 37 is ignored and one of
    // 38 replaces the text. The sizes are signed, so for a shown text of 12 characters or fewer
    // the limit is zero or below and the rewrite wins.
    if (nextCharacters.size() < shownCharacters.size() - kShrinkTolerance)
        return shown;
    return next;
}

bool DictationPresentationCoordinator::isAcceptablePatch(const StreamingPreviewPatchCalculator::Patch& patch)
{
    const int inserted = UserPerceivedCharacters::count(patch.insertionText);
    if (patch.deleteCharacterCount == 0 && inserted == 0)
        return false;
    if (patch.deleteCharacterCount > patchDeleteLimit || patch.changesEntirePreviousText())
        return false;
    if (inserted > patchInsertLimit)
        return false;
    // The more of the old text stays in place, the larger a change may be. With 8 or more
    // characters kept, the general limits above suffice. With 3 to 7 kept, at most 32 may be
    // deleted and 80 inserted, so keeping 5 and inserting 90 is refused. With fewer than 3 kept,
    // even a pure append is refused.
    const int kept = patch.preservedPrefixCharacterCount;
    if (patch.deleteCharacterCount <= smallTailDeleteLimit && kept >= smallTailPrefixMinimum)
        return kept >= largeTailPrefixMinimum || inserted <= smallTailInsertLimit;
    return kept >= largeTailPrefixMinimum;
}

SonvaleLivePreviewMetrics DictationPresentationCoordinator::makeLivePreviewMetrics(SonvalePreviewMode mode,
                                                                                   int ticksStarted,
                                                                                   int ticksCompleted,
                                                                                   int ticksFailed, bool tickInFlight)
{
    SonvaleLivePreviewMetrics metrics;
    metrics.mode = mode;
    // Negative counts are raised to 0. The last two metrics are set to 0 here, as no argument
    // carries a value for them.
    metrics.ticksStarted = std::max(0, ticksStarted);
    metrics.ticksCompletedBeforeRelease = std::max(0, ticksCompleted);
    metrics.ticksFailedBeforeRelease = std::max(0, ticksFailed);
    metrics.tickInFlightAtRelease = tickInFlight;
    metrics.activeRequestsAtFinalStart = 0;
    metrics.overlapWithFinalMs = 0;
    return metrics;
}

}  // namespace ploxen
