/*
 * Corrects dictated text against a user's own terms while leaving exact occurrences of those terms
 * untouched. The dictionary is first compiled into an index: entries sorted with the longest
 * first, plus two phonetic lookup tables that refer to entries by position. The text then passes
 * through three steps whose order matters: exact terms are swapped for placeholders, the remaining
 * whitespace-separated tokens are compared with the index by edit distance and then by sound, and
 * the placeholders are turned back into their terms. The latest index is cached behind a mutex, so
 * repeated calls with an equal dictionary skip the compilation.
 */
#include "text/PersonalDictionaryProcessor.h"

#include "platform/Log.h"
#include "text/TextTools.h"


#include <algorithm>
#include <string>
#include <vector>

namespace ploxen {

namespace {

// A protected term is replaced by a run of private-use characters: it holds no letter, digit,
// space or punctuation, so no later term can match inside it and the token pass never takes it
// for a word. Terms made of these characters are not expected in a dictionary.
constexpr char16_t kDictionaryPlaceholderOpen = 0xE000;
// The closing mark keeps one placeholder from being the beginning of another. Without it,
// restoring number 1 would also hit the start of number 12.
constexpr char16_t kDictionaryPlaceholderClose = 0xE001;
constexpr char16_t kDictionaryPlaceholderDigitZero = 0xE010;

// Number 12 becomes U+E000 U+E011 U+E012 U+E001: each decimal digit is shifted into the
// private-use range, so no ordinary digit appears in the working text.
QString dictionaryPlaceholder(int number)
{
    QString placeholder(1, QChar(kDictionaryPlaceholderOpen));
    for (QChar digit : QString::number(number))
        placeholder += QChar(char16_t(kDictionaryPlaceholderDigitZero + (digit.unicode() - u'0')));
    placeholder += QChar(kDictionaryPlaceholderClose);
    return placeholder;
}

// User-perceived characters as comparable numbers: a one-code-point character is its code
// point, a longer cluster a hash with the top bit set. Text below U+0300 has no combining marks,
// so it skips the segmentation.
using DictionaryCharacters = std::vector<std::uint32_t>;

DictionaryCharacters dictionaryCharacters(const QString& text)
{
    DictionaryCharacters characters;
    characters.reserve(std::size_t(text.size()));
    const bool simple = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x300; });
    // Here each UTF-16 unit is one character, so the units can be copied as they are.
    if (simple) {
        for (QChar c : text)
            characters.push_back(c.unicode());
        return characters;
    }
    for (const QString& grapheme : TextTools::graphemes(text)) {
        const QList<uint> codePoints = grapheme.toUcs4();
        // Unicode code points end at U+10FFFF and never reach the top bit, so a hashed cluster
        // cannot equal a single-code-point character.
        if (codePoints.size() == 1)
            characters.push_back(codePoints.front());
        else
            characters.push_back(0x80000000u | (std::uint32_t(qHash(grapheme)) & 0x7fffffffu));
    }
    return characters;
}

// Levenshtein distance with a single row: before step i, row[j] holds the distance between the
// first i characters of a and the first j of b. Insertions, deletions and substitutions cost 1
// each, so swapped neighbours cost 2: "teh" against "the" gives 2. If a is empty the result is the
// length of b.
int dictionaryEditDistance(const DictionaryCharacters& a, const DictionaryCharacters& b)
{
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Column 0 is about to be overwritten, but the substitution at j = 1 still needs its old
        // value.
        int diagonal = row[0];
        row[0] = int(i) + 1;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i] == b[j - 1] ? 0 : 1)});
            // The old value of this column is the diagonal neighbour of the next one, so it must
            // be carried over after row[j] has been replaced.
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The letters of a lower-cased text, in order, one code point at a time.
template <typename Visit>
void forEachLetter(QStringView lowered, Visit&& visit)
{
    for (qsizetype i = 0; i < lowered.size(); ++i) {
        char32_t c = lowered[i].unicode();
        // A surrogate pair is joined and consumed as one letter; an unpaired surrogate goes on
        // alone to the letter check.
        if (QChar::isHighSurrogate(c) && i + 1 < lowered.size() && lowered[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(lowered[i], lowered[i + 1]);
            ++i;
        }
        // ASCII is decided by arithmetic alone, where setting bit 0x20 folds upper case onto lower
        // case; other code points need the Unicode lookup.
        if (c < 0x80 ? ((c | 0x20) >= U'a' && (c | 0x20) <= U'z') : TextTools::isLetter(c))
            visit(c);
    }
}

// Fills `letters` (reusing its storage) with the letters of a lower-cased text.
void lettersOf(QStringView lowered, std::u32string& letters)
{
    letters.clear();
    forEachLetter(lowered, [&](char32_t c) { letters.push_back(c); });
}

std::u32string lettersOf(QStringView lowered)
{
    std::u32string letters;
    lettersOf(lowered, letters);
    return letters;
}

// Writes one to four bytes depending on the size of the code point. For example, U+00E4 gives 0xC0
// | 3 = 0xC3 and then 0x80 | 0x24 = 0xA4. The code point is not validated.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// The set must be plain ASCII, since it is compared char by char. The value 0, which callers use
// for "no neighbour", matches nothing because the loop stops at the terminator.
constexpr bool isOneOf(char32_t c, const char* set)
{
    for (; *set; ++set) {
        if (c == char32_t(*set))
            return true;
    }
    return false;
}

// Kölner Phonetik over the letters of an already lower-cased text.
std::string cologneDigits(const std::u32string& letters)
{
    // Works in two passes: vowels are first written as 0 and dropped only at the end, so they
    // still separate equal codes. "müller" gives 60507 and then 657, with the double l collapsed;
    // "mama" gives 6060 and then 66.
    std::string digits;
    digits.reserve(letters.size() + 2);
    const auto add = [&digits](char digit) {
        // Runs of one digit collapse to one; letters without a code do not separate them.
        if (digits.empty() || digits.back() != digit)
            digits.push_back(digit);
    };
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const char32_t c = letters[i];
        const char32_t previous = i > 0 ? letters[i - 1] : 0;
        const char32_t next = i + 1 < letters.size() ? letters[i + 1] : 0;
        switch (c) {
        case U'a': case U'e': case U'i': case U'j': case U'o': case U'u': case U'y': case U'ä': case U'ö': case U'ü':
            add('0');
            break;
        case U'b': add('1'); break;
        // The "h" after it adds no code of its own, so "ph" yields a single 3, the same as "f".
        case U'p': add(next == U'h' ? '3' : '1'); break;
        // The following c, s or z usually codes as 8 too and then collapses into this one, so "tz"
        // gives one 8.
        case U'd': case U't': add(isOneOf(next, "csz") ? '8' : '2'); break;
        case U'f': case U'v': case U'w': add('3'); break;
        case U'g': case U'k': case U'q': add('4'); break;
        case U'c':
            // At the start of a word "l" and "r" also make a hard c, as in "cl" and "cr". Further
            // in, a preceding s or z forces 8, so "sch" collapses to a single 8.
            if (i == 0)
                add(isOneOf(next, "ahkloqrux") ? '4' : '8');
            else
                add(!isOneOf(previous, "sz") && isOneOf(next, "ahkoqux") ? '4' : '8');
            break;
        case U'x':
            // "x" counts as two sounds, 48, but after c, k or q the 4 is left out.
            if (!isOneOf(previous, "ckq"))
                add('4');
            add('8');
            break;
        case U'l': add('5'); break;
        case U'm': case U'n': add('6'); break;
        case U'r': add('7'); break;
        case U's': case U'z': case U'ß': add('8'); break;
        default: break;  // "h" and letters the rule does not list carry no code
        }
    }
    std::string key;
    key.reserve(digits.size());
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A leading 0 stays, so words that begin with a vowel remain distinct from those that
        // begin with the consonant after it. The key is empty if no letter had a code.
        if (i == 0 || digits[i] != '0')
            key.push_back(digits[i]);
    }
    return key;
}

// UTF-8, so short skeletons need no allocation.
std::string consonantSkeleton(const std::u32string& letters)
{
    // Reused per thread: the index computes a skeleton for every term of every call.
    thread_local std::u32string normalized;
    // First respells letters by sound, then drops vowels and repeats. "phoenix" becomes "foeniks"
    // and "fenix" becomes "feniks"; both end as "fnks". The buffer keeps its capacity between
    // calls, so it must be cleared here.
    normalized.clear();
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const char32_t c = letters[i];
        const char32_t next = i + 1 < letters.size() ? letters[i + 1] : 0;
        switch (c) {
        case U'p':
            normalized += next == U'h' ? U'f' : U'p';
            i += next == U'h' ? 1 : 0;
            break;
        case U'c':
            if (next == U'k') {
                normalized += U'k';
                ++i;
            } else {
                // The set includes "y" because the look-ahead reads the original letters, not the
                // respelled ones.
                normalized += isOneOf(next, "eiy") ? U's' : U'k';
            }
            break;
        case U'q': normalized += U'k'; break;
        case U'x': normalized += U"ks"; break;
        case U'z': case U'ß': normalized += U's'; break;
        case U'v': case U'w': normalized += U'f'; break;
        case U'y': normalized += U'i'; break;
        case U'h': break;
        default: normalized += c; break;
        }
    }
    std::string skeleton;
    char32_t lastKept = 0;
    for (std::size_t i = 0; i < normalized.size(); ++i) {
        const char32_t c = normalized[i];
        const bool vowel = isOneOf(c, "aeiou") || c == U'ä' || c == U'ö' || c == U'ü';
        // The first letter is kept even if it is a vowel. Skipped vowels do not update lastKept,
        // so equal consonants merge across them: "mama" gives "m", whereas the Cologne key keeps
        // both.
        if (i > 0 && (vowel || c == lastKept))
            continue;
        appendUtf8(skeleton, c);
        lastKept = c;
    }
    return skeleton;
}

// Ordinary string order by Unicode scalar values (UTF-16 order differs only past surrogates).
int compareByScalars(const QString& a, const QString& b)
{
    const auto hasSurrogate = [](const QString& s) {
        return std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c.isSurrogate(); });
    };
    if (!hasSurrogate(a) && !hasSurrogate(b))
        return QString::compare(a, b, Qt::CaseSensitive);
    // In UTF-16 a character such as U+1F600 starts with 0xD83D and would sort before U+E000;
    // comparing code points puts it after.
    const std::u32string x = a.toStdU32String();
    const std::u32string y = b.toStdU32String();
    return x < y ? -1 : (y < x ? 1 : 0);
}

// An entry is identified by its position in the sorted vector, which is what the phonetic buckets
// store.
struct DictionaryIndexEntry {
    QString from;
    QString to;
    QString key;  // `from` lower-cased
    DictionaryCharacters keyCharacters;
    std::size_t fromLength = 0;  // user-perceived characters of `from`
    bool hasSurrogates = false;  // compared by code points instead of UTF-16 units
};

// Pairs grouped by phonetic key: (key, position in index order), sorted, so one key's pairs are
// a contiguous run in index order.
template <typename Key>
using PhoneticBucket = std::vector<std::pair<Key, int>>;

}  // namespace

// Bucket positions point into entries, so entries must not be reordered or resized once the
// buckets are filled. The finished index is shared as const.
struct PersonalDictionaryProcessor::CompiledIndex {
    std::vector<DictionaryIndexEntry> entries;
    PhoneticBucket<std::string> cologneBuckets;
    PhoneticBucket<std::string> skeletonBuckets;
};

namespace {

using CompiledDictionaryIndex = PersonalDictionaryProcessor::CompiledIndex;

// Needs a sorted bucket. Positions start at 0, so searching for the key with -1 lands on its first
// pair, and the matches are appended in index order.
template <typename Key>
void appendBucket(const PhoneticBucket<Key>& bucket, const Key& key, std::vector<int>& candidates)
{
    auto it = std::lower_bound(bucket.cbegin(), bucket.cend(), std::pair<Key, int>(key, -1));
    for (; it != bucket.cend() && it->first == key; ++it)
        candidates.push_back(it->second);
}

std::vector<DictionaryIndexEntry> sortedDictionaryEntries(const QMap<QString, QString>& dictionary)
{
    std::vector<DictionaryIndexEntry> entries;
    entries.reserve(std::size_t(dictionary.size()));
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        DictionaryIndexEntry entry;
        entry.from = it.key();
        entry.to = it.value();
        entry.key = it.key().toLower();
        entry.keyCharacters = dictionaryCharacters(entry.key);
        // If lower-casing kept the number of UTF-16 units and each unit is one character, the
        // count for the key also holds for the original and a second segmentation is avoided.
        // Otherwise the original is counted separately.
        entry.fromLength = entry.key.size() == entry.from.size() && entry.keyCharacters.size() == std::size_t(entry.from.size())
                               ? entry.keyCharacters.size()
                               : dictionaryCharacters(entry.from).size();
        entry.hasSurrogates = std::any_of(entry.from.cbegin(), entry.from.cend(), [](QChar c) { return c.isSurrogate(); })
                              || std::any_of(entry.to.cbegin(), entry.to.cend(), [](QChar c) { return c.isSurrogate(); });
        entries.push_back(std::move(entry));
    }
    // Longer keys first, so a term that contains a shorter one is protected whole; then by
    // Unicode scalar values, then by replacement: a total order, independent of the map's order.
    std::stable_sort(entries.begin(), entries.end(), [](const DictionaryIndexEntry& a, const DictionaryIndexEntry& b) {
        if (a.fromLength != b.fromLength)
            return a.fromLength > b.fromLength;
        // Without surrogates both comparisons give the same order, so choosing per pair still
        // yields one consistent ordering, as std::stable_sort requires.
        const bool scalars = a.hasSurrogates || b.hasSurrogates;
        if (const int order = scalars ? compareByScalars(a.from, b.from) : QString::compare(a.from, b.from))
            return order < 0;
        return (scalars ? compareByScalars(a.to, b.to) : QString::compare(a.to, b.to)) < 0;
    });
    return entries;
}

// Every term enters the entries, but only those with at least four characters get phonetic keys,
// because shorter ones would sound like too many words.
CompiledDictionaryIndex compileDictionaryIndex(const QMap<QString, QString>& dictionary)
{
    CompiledDictionaryIndex index;
    index.entries = sortedDictionaryEntries(dictionary);
    index.cologneBuckets.reserve(index.entries.size());
    index.skeletonBuckets.reserve(index.entries.size());
    std::u32string letters;
    for (int i = 0; i < int(index.entries.size()); ++i) {
        const DictionaryIndexEntry& entry = index.entries[std::size_t(i)];
        if (entry.fromLength < 4)
            continue;
        lettersOf(entry.key, letters);
        std::string cologne = cologneDigits(letters);
        // A term without coded letters, such as "1234", has an empty key. Storing it would put all
        // such terms into one meaningless bucket.
        if (!cologne.empty())
            index.cologneBuckets.emplace_back(std::move(cologne), i);
        std::string skeleton = consonantSkeleton(letters);
        if (!skeleton.empty())
            index.skeletonBuckets.emplace_back(std::move(skeleton), i);
    }
    // appendBucket relies on this order for its binary search.
    std::sort(index.cologneBuckets.begin(), index.cologneBuckets.end());
    std::sort(index.skeletonBuckets.begin(), index.skeletonBuckets.end());
    return index;
}

// Tries misspellings first and sound-alikes only if none is found, and returns the replacement
// text of the winning entry. "fenix" fails the first stage against "Phoenix" because the first
// letters differ, but both have the Cologne key 3648 and their edit distance is 3, so the second
// stage accepts it.
std::optional<QString> findNearestDictionaryTerm(const QString& token, const CompiledDictionaryIndex& index)
{
    const QString core = TextTools::trimmedOfPunctuation(token.toLower());
    const DictionaryCharacters coreCharacters = dictionaryCharacters(core);
    const int length = int(coreCharacters.size());
    // This also guarantees that front() below is called on a non-empty vector.
    if (length < 3)
        return std::nullopt;
    // Short words tolerate one edit, words of five or more characters two; with more freedom,
    // short words would match unrelated terms.
    const int allowed = length <= 4 ? 1 : 2;

    // Close misspellings: same first character, similar length, a small edit distance.
    const DictionaryIndexEntry* best = nullptr;
    int bestDistance = 0;
    int bestLengthDifference = 0;
    for (const DictionaryIndexEntry& entry : index.entries) {
        if (entry.keyCharacters.empty() || entry.keyCharacters.front() != coreCharacters.front())
            continue;
        // The edit distance is never smaller than the difference in length, so this cheap test
        // rejects no entry that could pass.
        const int lengthDifference = std::abs(int(entry.keyCharacters.size()) - length);
        if (lengthDifference > allowed)
            continue;
        const int distance = dictionaryEditDistance(coreCharacters, entry.keyCharacters);
        // Distance 0 means the token already matches the term apart from letter case or outer
        // punctuation, so it is not treated as a misspelling.
        if (distance == 0 || distance > allowed)
            continue;
        // Ties go to the closer length, then to the earlier entry. For "maier", both "meier" and
        // "maiers" are one edit away; "meier" wins because its length is equal.
        if (!best || distance < bestDistance || (distance == bestDistance && lengthDifference < bestLengthDifference)) {
            best = &entry;
            bestDistance = distance;
            bestLengthDifference = lengthDifference;
        }
    }
    if (best)
        return best->to;

    // Sound-alikes: the same phonetic key, any first letter.
    if (length < 4 || index.entries.empty())
        return std::nullopt;
    std::vector<int> candidates;
    const std::u32string letters = lettersOf(core);
    const std::string cologne = cologneDigits(letters);
    if (!cologne.empty())
        appendBucket(index.cologneBuckets, cologne, candidates);
    const std::string skeleton = consonantSkeleton(letters);
    if (!skeleton.empty())
        appendBucket(index.skeletonBuckets, skeleton, candidates);
    // An entry found through both keys is visited twice, which changes nothing because only a
    // strictly smaller distance replaces the best. On a tie, a Cologne match therefore beats a
    // skeleton match.
    for (int position : candidates) {
        const DictionaryIndexEntry& entry = index.entries[std::size_t(position)];
        if (entry.key == core)
            continue;
        // Such a difference already implies at least four edits, above the limit of three, so the
        // distance need not be computed.
        if (std::abs(int(entry.keyCharacters.size()) - length) >= 4)
            continue;
        const int distance = dictionaryEditDistance(coreCharacters, entry.keyCharacters);
        if (distance >= 1 && distance <= 3 && (!best || distance < bestDistance)) {
            best = &entry;
            bestDistance = distance;
        }
    }
    if (!best)
        return std::nullopt;
    // Only the distance is logged, not the spoken word or the dictionary term.
    LogLine("[PersonalDictionaryProcessor]", QStringLiteral("🔤"))
        .text(QStringLiteral("Phonetic near-miss replacement applied (distance %1)").arg(bestDistance));
    return best->to;
}

}  // namespace

PersonalDictionaryProcessor::PersonalDictionaryProcessor(const Clock& clock)
    : clock_(clock)
{
}

// Decides which tokens may be corrected. Web addresses and tokens containing _, $, @ or # are
// refused; the rest need a letter once outer punctuation is trimmed, so "MP3" passes and "2024"
// does not.
bool PersonalDictionaryProcessor::isWordLikeToken(const QString& token)
{
    if (token.contains(QStringLiteral("://")) || token.contains(QStringLiteral("www.")))
        return false;
    for (QChar c : token) {
        if (c == u'_' || c == u'$' || c == u'@' || c == u'#')
            return false;
    }
    const QString core = TextTools::trimmedOfPunctuation(token);
    bool hasNonDigit = false;
    bool hasLetter = false;
    for (char32_t c : core.toUcs4()) {
        hasNonDigit = hasNonDigit || QChar::category(c) != QChar::Number_DecimalDigit;
        hasLetter = hasLetter || TextTools::isLetter(c);
    }
    return hasNonDigit && hasLetter;
}

// Both callbacks may be empty. onNearMissSkipped runs whenever the near-miss step does not,
// including the early return, which reports no timings.
QString PersonalDictionaryProcessor::apply(const QString& text, const Dictionary& dictionary, DictionaryMode mode,
                                           const TimingCallback& onTiming, const std::function<void()>& onNearMissSkipped) const
{
    const auto skipped = [&] {
        if (onNearMissSkipped)
            onNearMissSkipped();
    };
    if (mode == DictionaryMode::none || !dictionary || dictionary->isEmpty()) {
        skipped();
        return text;
    }

    const QDateTime compileStart = clock_.wallNow();
    // The local shared pointer keeps this index alive even if another thread replaces the cached
    // one during the call.
    const std::shared_ptr<const CompiledIndex> compiled = compiledIndex(*dictionary);
    const CompiledIndex& index = *compiled;
    const QDateTime compileEnd = clock_.wallNow();
    if (onTiming)
        onTiming(QStringLiteral("dictionary_compile"), compileStart, compileEnd);

    // Protection: exact occurrences, anywhere, also inside longer words.
    QString working = text;
    std::vector<std::pair<QString, QString>> protectedTerms;
    // Relies on the longest-first order: once a long term is a placeholder, a shorter term inside
    // it can no longer be found. Matching is case-sensitive.
    for (const DictionaryIndexEntry& entry : index.entries) {
        // An empty term would count as contained in any text, and replacing it would scatter
        // placeholders between the characters.
        if (entry.from.isEmpty() || !working.contains(entry.from))
            continue;
        const QString placeholder = dictionaryPlaceholder(int(protectedTerms.size()));
        working.replace(entry.from, placeholder);
        protectedTerms.emplace_back(placeholder, entry.from);
    }

    // The near-miss search scans all entries for each token, so its cost grows with text length
    // times dictionary size; both factors are capped.
    if (mode == DictionaryMode::preserveAndNearMiss && dictionary->size() <= kNearMissEntryLimit) {
        QString result;
        result.reserve(working.size());
        QString token;
        int tokenCount = 0;
        // Finishes one token: appends it unchanged or with its core replaced. Tokens that are not
        // word-like count towards the limit too, and those past it are copied as they are.
        const auto settle = [&] {
            const bool examined = tokenCount < kNearMissTokenLimit;
            ++tokenCount;
            // One placeholder inside a token exempts all of it, so an ending attached to a
            // protected term stays as well.
            if (!examined || token.contains(QChar(kDictionaryPlaceholderOpen)) || !isWordLikeToken(token)) {
                result += token;
                return;
            }
            const auto replacement = findNearestDictionaryTerm(token, index);
            const QString core = TextTools::trimmedOfPunctuation(token);
            if (!replacement || core.isEmpty()) {
                result += token;
                return;
            }
            // Replacing just the core keeps the surrounding punctuation: "(fenix)," becomes
            // "(Phoenix),".
            const qsizetype at = token.indexOf(core);
            if (at < 0)
                result += *replacement;
            else
                result += QString(token).replace(at, core.size(), *replacement);
        };
        // Whitespace is copied character by character, so line breaks and repeated spaces survive.
        for (QChar c : working) {
            if (!TextTools::isWhitespace(c.unicode())) {
                token += c;
                continue;
            }
            if (!token.isEmpty()) {
                settle();
                token.clear();
            }
            result += c;
        }
        // Text that does not end in whitespace leaves its last token pending here.
        if (!token.isEmpty())
            settle();
        working = result;
    } else {
        skipped();
    }

    // Must run on both paths, or placeholders would remain in the result. Each one becomes the
    // term as it stood in the text, not the entry's replacement.
    for (const auto& [placeholder, term] : protectedTerms)
        working.replace(placeholder, term);
    if (onTiming)
        onTiming(QStringLiteral("dictionary_apply"), compileEnd, clock_.wallNow());
    return working;
}

std::shared_ptr<const PersonalDictionaryProcessor::CompiledIndex> PersonalDictionaryProcessor::compiledIndex(
    const QMap<QString, QString>& dictionary) const
{
    {
        std::lock_guard guard(cacheMutex_);
        // Shared map data compares in constant time; an equal copy compares term by term.
        if (cachedIndex_ && cachedDictionary_ == dictionary)
            return cachedIndex_;
    }
    // Compiled outside the lock so that other threads are not held up. Two threads may build at
    // the same time; each returns its own index, and the last to finish stays in the cache.
    auto index = std::make_shared<const CompiledIndex>(compileDictionaryIndex(dictionary));
    std::lock_guard guard(cacheMutex_);
    // Dictionary and index change under one lock, so a reader never sees an index paired with
    // another dictionary.
    cachedDictionary_ = dictionary;
    cachedIndex_ = index;
    return index;
}

// Lower-casing comes first because the code table lists lower-case letters only. "Müller" gives
// "657".
QString PersonalDictionaryProcessor::colognePhoneticKey(const QString& text)
{
    return QString::fromStdString(cologneDigits(lettersOf(text.toLower())));
}

// The skeleton is built as UTF-8, which is what fromStdString expects, so letters such as a
// leading "ö" survive the conversion.
QString PersonalDictionaryProcessor::consonantSkeletonKey(const QString& text)
{
    return QString::fromStdString(consonantSkeleton(lettersOf(text.toLower())));
}

// Hashes the sorted entries byte by byte, so equal dictionaries give equal values. An empty
// dictionary returns the starting value.
std::uint64_t PersonalDictionaryProcessor::stableDictionarySignature(const QMap<QString, QString>& dictionary)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto feedByte = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    };
    for (const DictionaryIndexEntry& entry : sortedDictionaryEntries(dictionary)) {
        for (char byte : entry.from.toUtf8())
            feedByte(std::uint8_t(byte));
        // The bytes 0xff and 0xfe never occur in UTF-8, so they mark field ends unambiguously:
        // "ab" with "c" feeds a different sequence than "a" with "bc".
        feedByte(0xff);
        for (char byte : entry.to.toUtf8())
            feedByte(std::uint8_t(byte));
        feedByte(0xfe);
    }
    return hash;
}

}  // namespace ploxen
