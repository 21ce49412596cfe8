/*
 * Compares a text before and after an edit and yields one word with its replacement, or nothing.
 * detectCorrectionPair first cuts the edit down by characters; if that gives no pair, it compares
 * the tokens by position when both texts have the same number, and by a minimal diff when they do
 * not. Each route, like the one for a word typed over a selection, ends in validateCorrectionPair,
 * which holds the rules on length, likeness and frequency. Nothing is kept between calls except
 * the compiled token pattern.
 */
#include "text/CorrectionPairDetection.h"

#include "platform/Regex.h"
#include "text/TextMetrics.h"
#include "text/TextTools.h"

#include <vector>

namespace ploxen::CorrectionPairDetection {

namespace {

// Walks code points rather than UTF-16 units, so a letter stored as a surrogate pair is judged
// whole. An apostrophe fails here although tokenize keeps it: "geht's" is one token but not a
// plain word.
bool isPlainWord(const QString& lowered)
{
    for (char32_t c : lowered.toUcs4()) {
        if (!(QChar::isLetterOrNumber(c) || c == U'-'))
            return false;
    }
    return true;
}

// Equal ignoring case with full case folding ("ß" and "SS" are equal).
bool equalFolded(const QString& a, const QString& b)
{
    // Upper-casing turns "ß" into "SS", so "Fuß" and "Fuss" both become "FUSS" and match whatever
    // the folding yields.
    return a.toCaseFolded() == b.toCaseFolded() || a.toUpper() == b.toUpper();
}

struct TokenEdit {
    bool insertion;
    int position;
    QString word;
};

// A minimal script of removals (baseline positions) and insertions (updated positions): Myers'
// greedy algorithm, traced back from the end.
std::vector<TokenEdit> minimalTokenEdits(const QStringList& a, const QStringList& b)
{
    const int n = int(a.size());
    const int m = int(b.size());
    const int max = n + m;
    std::vector<int> v(std::size_t(2 * max + 2), 0);
    std::vector<std::vector<int>> trace;
    // Diagonal k stands for x - y and can be negative; the offset shifts it into the row's index
    // range.
    const auto at = [&](std::vector<int>& row, int k) -> int& { return row[std::size_t(k + max + 1)]; };
    int finalD = 0;
    for (int d = 0; d <= max; ++d) {
        // The copy is taken before step d changes the row, so the trace back sees the same values
        // that step d chose from.
        trace.push_back(v);
        bool done = false;
        for (int k = -d; k <= d; k += 2) {
            // Going down takes a token from b (insertion, x stays), going right drops one from a
            // (removal, x + 1). On a tie the removal wins; the trace back repeats this exact test
            // and must be changed with it.
            int x = (k == -d || (k != d && at(v, k - 1) < at(v, k + 1))) ? at(v, k + 1) : at(v, k - 1) + 1;
            int y = x - k;
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            at(v, k) = x;
            if (x >= n && y >= m) {
                done = true;
                break;
            }
        }
        if (done) {
            finalD = d;
            break;
        }
    }
    std::vector<TokenEdit> edits;
    int x = n;
    int y = m;
    for (int d = finalD; d > 0; --d) {
        std::vector<int>& row = trace[std::size_t(d)];
        const int k = x - y;
        const bool down = k == -d || (k != d && at(row, k - 1) < at(row, k + 1));
        const int previousK = down ? k + 1 : k - 1;
        const int previousX = at(row, previousK);
        const int previousY = previousX - previousK;
        // Equal tokens passed along the diagonal produce no edit, so they are only stepped over.
        while (x > previousX && y > previousY) {
            --x;
            --y;
        }
        if (down)
            edits.push_back({true, previousY, b[previousY]});
        else
            edits.push_back({false, previousX, a[previousX]});
        x = previousX;
        y = previousY;
    }
    // The trace ran from the end. For "das teh" against "das the" it found the insertion of "the"
    // at 1, then the removal of "teh" at 1; reversed, the removal comes first.
    std::reverse(edits.begin(), edits.end());
    return edits;
}

QStringList loweredTokens(const QStringList& tokens)
{
    QStringList out;
    out.reserve(tokens.size());
    for (const QString& token : tokens)
        out << token.toLower();
    return out;
}

}  // namespace

QStringList tokenize(const QString& text)
{
    // The first character must be a letter or digit, so a leading hyphen or quote stays outside
    // the token, while later ones are kept, as in "geht's".
    static const Regex pattern(QString::fromUtf8("[[:alnum:]ÄÖÜäöüß][[:alnum:]ÄÖÜäöüß'\\-]*"));
    QStringList tokens;
    if (!pattern.isValid())
        return tokens;
    for (const RegexMatch& match : pattern.allMatches(text))
        tokens << match.captured();
    return tokens;
}

int levenshteinDistance(const QString& a, const QString& b)
{
    return TextMetrics::levenshteinDistance(a, b);
}

std::optional<LearnedCorrection> validateCorrectionPair(const QString& source, const QString& target,
                                                        const QStringList& originalTokens, const QSet<QString>& insertedWords)
{
    const QString s = TextTools::trimmedOfPunctuation(source);
    const QString t = TextTools::trimmedOfPunctuation(target);
    if (s.isEmpty() || t.isEmpty())
        return std::nullopt;
    const QString sl = s.toLower();
    const QString tl = t.toLower();
    // A change of case alone is no correction: "haus" to "Haus" ends here because both lower to
    // the same word.
    if (!insertedWords.contains(sl) || sl == tl)
        return std::nullopt;
    const qsizetype sourceLength = TextTools::graphemeCount(s);
    const qsizetype targetLength = TextTools::graphemeCount(t);
    if (sourceLength < kMinimumWordLength || targetLength < kMinimumWordLength)
        return std::nullopt;
    if (!isPlainWord(sl) || !isPlainWord(tl))
        return std::nullopt;
    if (sourceLength > kMaximumWordLength || targetLength > kMaximumWordLength)
        return std::nullopt;
    // Short words get less room, since two edits can make a different word: "Haus" to "Maus" is
    // one edit and passes, "Haus" to "Mais" is two and fails. "Kind" to "Kinder" is also two edits
    // but passes as an extension by two, and "Fuss" to "Fuß" passes through equalFolded.
    const int allowed = sourceLength <= 4 ? 1 : 2;
    const bool close = levenshteinDistance(sl, tl) <= allowed
                       || (tl.startsWith(sl) && TextTools::graphemeCount(tl) - TextTools::graphemeCount(sl) <= kMaximumExtension)
                       || equalFolded(s, t);
    if (!close)
        return std::nullopt;
    int occurrences = 0;
    for (const QString& token : originalTokens)
        occurrences += QString::compare(token, s, Qt::CaseInsensitive) == 0 ? 1 : 0;
    if (occurrences >= kFrequentSourceCount)
        return std::nullopt;
    // The pair keeps the case of the words as written; lower case served only for comparing.
    return LearnedCorrection{s, t};
}

std::optional<LearnedCorrection> detectDirectReplacementCorrection(const QString& baseline, const QString& updated,
                                                                   const QStringList& originalTokens,
                                                                   const QSet<QString>& insertedWords)
{
    if (baseline == updated || baseline.isEmpty() || updated.isEmpty())
        return std::nullopt;
    const QStringList a = TextTools::graphemes(baseline);
    const QStringList b = TextTools::graphemes(updated);
    qsizetype prefix = 0;
    // Compares whole graphemes, so a letter and its combining accent are not split between the
    // common and the changed part.
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    qsizetype endA = a.size();
    qsizetype endB = b.size();
    // Stopping at the prefix keeps the two common parts from overlapping: "aa" to "a" leaves "a"
    // removed and nothing inserted, hence no pair.
    while (endA > prefix && endB > prefix && a[endA - 1] == b[endB - 1]) {
        --endA;
        --endB;
    }
    const QString removed = TextTools::trimmed(a.mid(prefix, endA - prefix).join(QString()));
    const QString inserted = TextTools::trimmed(b.mid(prefix, endB - prefix).join(QString()));
    if (removed.isEmpty() || inserted.isEmpty())
        return std::nullopt;
    const QStringList removedTokens = tokenize(removed);
    const QStringList insertedTokens = tokenize(inserted);
    if (removedTokens.size() != 1 || insertedTokens.size() != 1)
        return std::nullopt;
    // The cut can fall inside a word: "im Haus" to "im Maus" leaves just "H" and "M", which the
    // minimum length refuses. detectCorrectionPair then finds the full words by comparing tokens.
    return validateCorrectionPair(removedTokens.front(), insertedTokens.front(), originalTokens, insertedWords);
}

std::optional<LearnedCorrection> detectDiffBasedCorrection(const QStringList& originalTokens, const QStringList& updatedTokens,
                                                           const QSet<QString>& insertedWords)
{
    const QStringList a = loweredTokens(originalTokens);
    const QStringList b = loweredTokens(updatedTokens);
    const std::vector<TokenEdit> edits = minimalTokenEdits(a, b);
    std::vector<const TokenEdit*> removals;
    std::vector<const TokenEdit*> insertions;
    for (const TokenEdit& edit : edits)
        (edit.insertion ? insertions : removals).push_back(&edit);
    if (removals.empty() || insertions.empty())
        return std::nullopt;
    QList<LearnedCorrection> candidates;
    for (const TokenEdit* removal : removals) {
        for (const TokenEdit* insertion : insertions) {
            // Removal positions count in the old text and insertion positions in the new one, so
            // the allowed gap also absorbs small shifts from added or dropped words.
            if (std::abs(removal->position - insertion->position) > kMaximumDiffPositionGap || removal->word == insertion->word)
                continue;
            const QString source = originalTokens[a.indexOf(removal->word)];
            const QString target = updatedTokens[b.indexOf(insertion->word)];
            const auto pair = validateCorrectionPair(source, target, originalTokens, insertedWords);
            if (pair && !candidates.contains(*pair))
                candidates << *pair;
        }
    }
    // Two different valid pairs leave it open which word was corrected, so neither is returned.
    // The same pair found twice counts once.
    if (candidates.size() != 1)
        return std::nullopt;
    return candidates.front();
}

std::optional<LearnedCorrection> detectCorrectionPair(const QString& baseline, const QString& updated,
                                                      const QSet<QString>& insertedWords)
{
    const QStringList before = tokenize(baseline);
    const QStringList after = tokenize(updated);
    // The whole old text serves as the reference for the frequency rule, not just the inserted
    // words.
    if (auto direct = detectDirectReplacementCorrection(baseline, updated, before, insertedWords))
        return direct;
    if (before.size() != after.size())
        return detectDiffBasedCorrection(before, after, insertedWords);
    qsizetype differing = -1;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (QString::compare(before[i], after[i], Qt::CaseInsensitive) == 0)
            continue;
        // A second differing position means more than one word was changed, which is treated as
        // rewording.
        if (differing >= 0)
            return std::nullopt;
        differing = i;
    }
    // Reached when the edit touched only case, spacing or punctuation outside the tokens.
    if (differing < 0)
        return std::nullopt;
    return validateCorrectionPair(before[differing], after[differing], before, insertedWords);
}

std::optional<QString> extractSelectionReplacementSource(const QString& selection, const QStringList& originalTokens,
                                                         const QSet<QString>& insertedWords)
{
    const QString trimmed = TextTools::trimmed(selection);
    if (trimmed.isEmpty())
        return std::nullopt;
    const QStringList tokens = tokenize(trimmed);
    if (tokens.size() != 1 || !insertedWords.contains(tokens.front().toLower()))
        return std::nullopt;
    // The word must also still be among the reference tokens; the result keeps the case it has in
    // the selection.
    const bool inserted = std::any_of(originalTokens.cbegin(), originalTokens.cend(), [&](const QString& token) {
        return QString::compare(token, tokens.front(), Qt::CaseInsensitive) == 0;
    });
    return inserted ? std::optional(tokens.front()) : std::nullopt;
}

std::optional<LearnedCorrection> detectSelectionReplacementCorrection(const QString& selectedSource,
                                                                      const QString& typedReplacement,
                                                                      const QStringList& originalTokens,
                                                                      const QSet<QString>& insertedWords)
{
    const QStringList tokens = tokenize(typedReplacement);
    // An empty replacement gives no token and a phrase gives several; both end without a pair.
    if (tokens.size() != 1)
        return std::nullopt;
    return validateCorrectionPair(selectedSource, tokens.front(), originalTokens, insertedWords);
}

}  // namespace ploxen::CorrectionPairDetection
