/*
 * Finds names in a text by looking its words up, whatever their case, in names given by the user,
 * a built-in set of places and organisations, and a hashed lexicon built from an English and a
 * German word list. The text is first cut into words and those that look like code are passed
 * over. Names of several words are then tried before single words, and single words before the
 * parts of a hyphenated one. The results are ranges of positions in the given text. Lexicon and
 * user names are replaced as whole objects under a mutex, so a tagging call copies both pointers
 * and works on without the lock.
 */
#include "platform/WordListNameTagger.h"

#include <QFile>
#include <QSet>
#include <QStringView>

#include <algorithm>
#include <memory>

namespace ploxen {

namespace {

// Applies to single-word names, to candidates from the English list and to the parts of hyphenated
// words. Names of several words are exempt, which lets "El Salvador" in.
constexpr qsizetype kMinimumSingleWordLetters = 3;

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019';
}

bool isLetterOfWord(QChar c)
{
    // Combining marks count, so a letter written as base letter plus accent does not break the
    // word.
    return c.isLetter() || c.isMark();
}

// Marks that may stand around a word in prose without making it code.
bool isEdgePunctuation(QChar c)
{
    // The plain hyphen is not among the marks while the longer dashes are: "-foo" keeps its hyphen
    // and later fails as a word, but a dash typed against a word is stripped.
    static const QString marks = QStringLiteral(".,;:!?\"'()[]{}\u00AB\u00BB\u201E\u201C\u201D\u2018\u2019\u201A\u2039\u203A\u2026\u2013\u2014\u00A1\u00BF");
    return marks.contains(c);
}

// The first letter of each hyphen-separated part upper-cased.
QString withCapitalisedParts(const QString& lowered)
{
    QString out = lowered;
    bool partStart = true;
    for (QChar& c : out) {
        if (c == u'-') {
            partStart = true;
            continue;
        }
        if (partStart && c.isLetter())
            c = c.toUpper();
        partStart = false;
    }
    return out;
}

// Letters and hyphens inside, starting and ending with a letter.
bool isWordOfLettersAndHyphens(QStringView word)
{
    if (word.isEmpty() || !word.front().isLetter() || !isLetterOfWord(word.back()))
        return false;
    QChar previous;
    for (QChar c : word) {
        // Refusing doubled hyphens, together with the test of both ends, means that no part
        // between hyphens is empty.
        if (c == u'-' && previous == u'-')
            return false;
        if (c != u'-' && !isLetterOfWord(c))
            return false;
        previous = c;
    }
    return true;
}

qsizetype letterCount(QStringView word)
{
    return std::count_if(word.begin(), word.end(), [](QChar c) { return c.isLetter(); });
}

// FNV-1a over the UTF-16 code units.
quint32 wordHash(QStringView word)
{
    quint32 hash = 2166136261u;
    for (QChar c : word) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return hash;
}

// Serves the name list and the written forms, while everyday words are kept as 32-bit hashes.
// Lookups compare hashes alone, so a list must be asked with the width it was built with, and two
// words with equal hashes count as the same word.
quint64 wordHash64(QStringView word)
{
    quint64 hash = 14695981039346656037ull;
    for (QChar c : word) {
        hash ^= c.unicode();
        hash *= 1099511628211ull;
    }
    return hash;
}

// Not names of people, places or organisations, though the English list declines them as names.
const QSet<QString>& excludedWords()
{
    // Compared with lower-cased words, so entries must be in small letters. The set is consulted
    // only while the English list is read; names given by the user do not pass through it.
    static const QSet<QString> words{
        // days and months, and their abbreviations
        QStringLiteral("monday"), QStringLiteral("tuesday"), QStringLiteral("wednesday"), QStringLiteral("thursday"),
        QStringLiteral("friday"), QStringLiteral("saturday"), QStringLiteral("sunday"), QStringLiteral("january"),
        QStringLiteral("february"), QStringLiteral("march"), QStringLiteral("april"), QStringLiteral("june"),
        QStringLiteral("july"), QStringLiteral("september"), QStringLiteral("october"), QStringLiteral("november"),
        QStringLiteral("december"), QStringLiteral("mon"), QStringLiteral("tue"), QStringLiteral("tues"), QStringLiteral("wed"),
        QStringLiteral("thu"), QStringLiteral("thur"), QStringLiteral("thurs"), QStringLiteral("fri"), QStringLiteral("sat"),
        QStringLiteral("feb"), QStringLiteral("apr"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("aug"),
        QStringLiteral("sep"), QStringLiteral("sept"), QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec"),
        // other abbreviations
        QStringLiteral("ave"), QStringLiteral("btu"), QStringLiteral("esq"), QStringLiteral("ger"), QStringLiteral("nev"),
        QStringLiteral("cong"), QStringLiteral("conn"), QStringLiteral("robt"), QStringLiteral("terr"),
        // prefixes written in small letters ("eco friendly", "neo liberal")
        QStringLiteral("eco"), QStringLiteral("geo"), QStringLiteral("neo"), QStringLiteral("afro"), QStringLiteral("cali"),
    };
    return words;
}

// A word list file, mapped rather than read into the heap: a whole list read as one text (9 MB
// for the German one) raised the allocator's threshold for mapping large blocks, and what was
// read after it stayed behind in the heap. Each line is decoded on its own.
class WordListFile {
public:
    // The list lives on the heap and is handed out by pointer, so bytes_, which views either the
    // mapping of file_ or the contents of read_, stays valid as long as the object does.
    static Result<std::unique_ptr<WordListFile>, QString> open(const QString& path, const QString& listName)
    {
        auto list = std::make_unique<WordListFile>();
        const auto unreadable = [&] {
            return failure(QStringLiteral("the %1 word list %2 cannot be read: %3").arg(listName, path, list->file_.errorString()));
        };
        list->file_.setFileName(path);
        if (!list->file_.open(QIODevice::ReadOnly))
            return unreadable();
        const uchar* mapped = list->file_.size() > 0 ? list->file_.map(0, list->file_.size()) : nullptr;
        if (mapped) {
            list->bytes_ = QByteArrayView(mapped, list->file_.size());
        } else {
            // Empty, or a file the system does not map.
            list->read_ = list->file_.readAll();
            list->bytes_ = list->read_;
        }
        // readAll cannot report a failure by its result, so the error state is what tells an
        // unreadable file from an empty one.
        if (list->file_.error() != QFileDevice::NoError)
            return unreadable();
        return list;
    }

    // An upper bound for reserving memory, not the number of visits: "a\nb\n" gives 3 although two
    // lines are visited.
    qsizetype lineCount() const { return bytes_.count('\n') + 1; }

    // Each line, without its line end; empty lines left out.
    template <typename Visit>
    void forEachLine(Visit visit) const
    {
        QByteArrayView rest = bytes_;
        QString line;
        while (!rest.isEmpty()) {
            const qsizetype end = rest.indexOf('\n');
            QByteArrayView bytes = end < 0 ? rest : rest.first(end);
            rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
            // Drops the carriage return of files with CRLF line ends, which would otherwise become
            // part of the word and its hash.
            if (bytes.endsWith('\r'))
                bytes.chop(1);
            // The visitors take the first character of a line without checking for one.
            if (bytes.isEmpty())
                continue;
            line = QString::fromUtf8(bytes);
            // The view points into a string that the next turn overwrites, so a visitor must hash
            // or copy what it wants to keep.
            visit(QStringView(line));
        }
    }

private:
    QFile file_;
    QByteArray read_;
    QByteArrayView bytes_;
};

// One word of a text as the tagger sees it.
struct TextWord {
    qsizetype start = 0;  // the part that counts: the letters and hyphens before any apostrophe
    qsizetype end = 0;
    bool plain = false;   // prose, not code
    // Punctuation stands before the word in the same piece of text, as in "(York"; such a word can
    // begin a name of several words but not continue one.
    bool openedByMark = false;
    bool closedByMark = false;  // anything after `end` in the same piece of text
    // False at the end of the text and before a tab, a line break or a second space.
    bool singleSpaceAfter = false;
};

// Cuts at white space, strips punctuation from both ends and then stops at the first apostrophe.
// For the piece (Anna's), the core is Anna's and the word covers only Anna, with openedByMark and
// closedByMark both set. Pieces made of punctuation alone give no entry.
QList<TextWord> textWords(const QString& text)
{
    QList<TextWord> words;
    const qsizetype size = text.size();
    qsizetype at = 0;
    while (at < size) {
        if (text.at(at).isSpace()) {
            ++at;
            continue;
        }
        const qsizetype chunkStart = at;
        while (at < size && !text.at(at).isSpace())
            ++at;
        const qsizetype chunkEnd = at;
        qsizetype coreStart = chunkStart;
        qsizetype coreEnd = chunkEnd;
        while (coreStart < coreEnd && isEdgePunctuation(text.at(coreStart)))
            ++coreStart;
        while (coreEnd > coreStart && isEdgePunctuation(text.at(coreEnd - 1)))
            --coreEnd;
        if (coreStart == coreEnd)
            continue;
        TextWord word;
        word.start = coreStart;
        word.end = coreEnd;
        for (qsizetype i = coreStart; i < coreEnd; ++i) {
            if (isApostrophe(text.at(i))) {
                word.end = i;
                break;
            }
        }
        // Letters, hyphens and apostrophes only, and no capital right after a small letter
        // ("iPhone", "berlinConfig"): anything else is code, an address or a number.
        bool plain = text.at(coreStart).isLetter();
        // Looks at the whole core, including what follows an apostrophe, so a digit there also
        // marks the piece as code.
        for (qsizetype i = coreStart; plain && i < coreEnd; ++i) {
            const QChar c = text.at(i);
            if (!isLetterOfWord(c) && c != u'-' && !isApostrophe(c))
                plain = false;
            else if (c.isUpper() && i > coreStart && text.at(i - 1).isLower())
                plain = false;
        }
        // The loop above lets hyphens stand anywhere; this refuses doubled ones and one at the end
        // of the counted part, as in "rock--roll".
        word.plain = plain && isWordOfLettersAndHyphens(QStringView(text).sliced(word.start, word.end - word.start));
        word.openedByMark = coreStart > chunkStart;
        word.closedByMark = word.end < chunkEnd;
        word.singleSpaceAfter = chunkEnd + 1 < size && text.at(chunkEnd) == u' ' && !text.at(chunkEnd + 1).isSpace();
        words.append(word);
    }
    return words;
}

// A found name as tokens: split at hyphens, so that each part gets its capital.
void appendName(QList<NameTagger::TaggedName>& found, const QString& text, qsizetype start, qsizetype end,
                NameTagger::NameKind kind)
{
    qsizetype partStart = start;
    // Runs one step past the last character to close the final part, and tests i == end first
    // because that position may lie beyond the text. "Baden-Württemberg" at 0 to 17 gives 0 to 5
    // and 6 to 17. Spaces do not split, so "new york" stays one token.
    for (qsizetype i = start; i <= end; ++i) {
        if (i == end || text.at(i) == u'-') {
            if (i > partStart)
                found.append({partStart, i, kind});
            partStart = i + 1;
        }
    }
}

}  // namespace

// Checks every word before storing anything, so a refused name leaves the collection unchanged.
// The split keeps empty pieces, which means a doubled, leading or trailing space causes a refusal.
bool WordListNameTagger::Names::add(const QString& writtenForm, NameKind kind)
{
    const QStringList written = writtenForm.split(u' ');
    QStringList lowered;
    QList<bool> capitalised;
    for (const QString& word : written) {
        if (!isWordOfLettersAndHyphens(word))
            return false;
        const QString lower = word.toLower();
        // Compares with the only capitalisation the tagger's tokens stand for: "Rolls-Royce"
        // passes, "McDonald" does not because its lower-cased form would give "Mcdonald".
        const bool isCapitalised = word == withCapitalisedParts(lower);
        // The first word must be capitalised. Later ones may also be wholly in small letters, like
        // "de" in "Rio de Janeiro", but mixed forms are refused everywhere.
        if (!isCapitalised && (lowered.isEmpty() || word != lower))
            return false;
        lowered.append(lower);
        capitalised.append(isCapitalised);
    }
    if (lowered.size() == 1) {
        if (letterCount(lowered.front()) < kMinimumSingleWordLetters)
            return false;
        singleWords_.insert(lowered.front(), kind);
        return true;
    }
    // Grouped by first word, so the tagger compares only names that can begin at the current word.
    QList<MultiWord>& sameStart = multiWord_[lowered.front()];
    sameStart.append({lowered, capitalised, kind});
    // Longest first, because the tagger takes the first name that fits: "New York City" has to be
    // tried before "New York". Sorting on each addition keeps this true whatever the order of
    // calls.
    std::stable_sort(sameStart.begin(), sameStart.end(),
                     [](const MultiWord& a, const MultiWord& b) { return a.words.size() > b.words.size(); });
    ++multiWordCount_;
    return true;
}

bool WordListNameTagger::Lexicon::isEverydayWord(const QString& lowered) const
{
    // Needs the hashes in ascending order, as lexiconFromWordLists leaves them, and a word already
    // in lower case. Without any hashes the answer is false.
    return std::binary_search(everydayWordHashes_.begin(), everydayWordHashes_.end(), wordHash(lowered));
}

bool WordListNameTagger::Lexicon::isName(const QString& lowered) const
{
    return std::binary_search(nameHashes_.begin(), nameHashes_.end(), wordHash64(lowered));
}

std::shared_ptr<const WordListNameTagger::Lexicon> WordListNameTagger::Lexicon::namesOnly() const
{
    // The copy has no everyday words, so its isEverydayWord answers false and a tagger using it no
    // longer holds back user names on that ground. The name hashes need no such check, since
    // everyday words were taken out when they were built.
    auto names = std::make_shared<Lexicon>();
    names->nameHashes_ = nameHashes_;
    return names;
}

WordListNameTagger::WordListFiles WordListNameTagger::WordListFiles::system()
{
    // Only names the paths; whether the lists exist shows when lexiconFromWordLists opens them.
    return {QStringLiteral("/usr/share/dict/american-english"), QStringLiteral("/usr/share/dict/ngerman")};
}

// Both lists are required: if either cannot be read, the caller gets the error and no partial
// lexicon.
Result<std::shared_ptr<const WordListNameTagger::Lexicon>, QString> WordListNameTagger::lexiconFromWordLists(const WordListFiles& files)
{
    const auto englishList = WordListFile::open(files.english, QStringLiteral("English"));
    if (!englishList.ok())
        return failure(englishList.error());
    const auto germanList = WordListFile::open(files.german, QStringLiteral("German"));
    if (!germanList.ok())
        return failure(germanList.error());
    auto lexicon = std::make_shared<Lexicon>();
    // Hashes only, while the lists are read too: no word of them stays in the heap, and the one
    // large block is taken once.
    std::vector<quint32> everyday;
    everyday.reserve(std::size_t(englishList.value()->lineCount() + germanList.value()->lineCount()));
    // A word written only with a capital initial: its lower-cased form (both hashes) and the
    // written one.
    struct Candidate {
        quint64 lowered;
        quint32 loweredShort;
        quint64 written;
    };
    std::vector<Candidate> capitalisedOnly;
    // The written words whose possessive the English list holds ("Anna" for "Anna's").
    std::vector<quint64> possessives;
    englishList.value()->forEachLine([&](QStringView line) {
        const QChar first = line.front();
        // Tested before the first letter is sorted by case, so possessives never count as words
        // themselves. Only those with a capital are remembered, with the last two characters cut
        // off.
        if (line.endsWith(u"'s")) {
            if (first.isUpper())
                possessives.push_back(wordHash64(line.chopped(2)));
            return;
        }
        if (first.isLower()) {
            everyday.push_back(wordHash(line.toString().toLower()));
            return;
        }
        if (!first.isUpper() || letterCount(line) < kMinimumSingleWordLetters)
            return;
        const QString lower = line.toString().toLower();
        // Keeps words with just an initial capital: "NATO" differs from "Nato" and is dropped.
        // Hyphenated entries are left out because the tagger looks up the parts of such words one
        // by one.
        if (line == withCapitalisedParts(lower) && !line.contains(u'-') && isWordOfLettersAndHyphens(line)
            && !excludedWords().contains(lower))
            capitalisedOnly.push_back({wordHash64(lower), wordHash(lower), wordHash64(line)});
    });
    germanList.value()->forEachLine([&](QStringView line) {
        // German writes all nouns with a capital, so a capital says nothing about names here. Only
        // words with a small initial are taken, and they serve to rule out names from the English
        // list.
        if (line.front().isLower())
            everyday.push_back(wordHash(line.toString().toLower()));
    });
    // Sorting is what the binary searches rely on, here and in isEverydayWord; removing duplicates
    // only saves space, and needs the sorted order.
    std::sort(everyday.begin(), everyday.end());
    everyday.erase(std::unique(everyday.begin(), everyday.end()), everyday.end());
    lexicon->everydayWordHashes_.assign(everyday.begin(), everyday.end());
    // Swapping with an empty vector gives the large block back at once, whereas clear() would keep
    // its capacity.
    std::vector<quint32>().swap(everyday);
    std::sort(possessives.begin(), possessives.end());
    std::vector<quint64> names;
    // Has to wait until both lists are read and sorted. A candidate becomes a name if the English
    // list also holds its possessive and neither list has it as a small-letter word: with "Anna",
    // "Anna's" and no "anna" it is kept, but "Mark" falls away if "mark" is listed.
    for (const Candidate& candidate : capitalisedOnly) {
        if (std::binary_search(possessives.begin(), possessives.end(), candidate.written)
            && !std::binary_search(lexicon->everydayWordHashes_.begin(), lexicon->everydayWordHashes_.end(), candidate.loweredShort))
            names.push_back(candidate.lowered);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    lexicon->nameHashes_.assign(names.begin(), names.end());
    // Handed out as const, so taggers on several threads can read it without a lock.
    return std::shared_ptr<const Lexicon>(std::move(lexicon));
}

const WordListNameTagger::Names& WordListNameTagger::wellKnownNames()
{
    // Built on the first call and shared by all taggers; the language makes the initialisation of
    // a local static safe across threads.
    static const Names names = [] {
        Names built;
        // Entries must meet the rules of Names::add, whose result is not looked at here. Accents
        // are not folded in lookups, hence both spellings of "São Paulo". Hyphenated entries
        // without a space are stored as single words.
        for (const char* place :
             {"New York", "New York City", "Los Angeles", "San Francisco", "San Diego", "Las Vegas", "New Orleans", "New Mexico",
              "New Zealand", "New Delhi", "New Hampshire", "New England", "Hong Kong", "Buenos Aires", "Rio de Janeiro",
              "Sao Paulo", "São Paulo", "Mexico City", "Salt Lake City", "Tel Aviv", "Abu Dhabi", "Kuala Lumpur", "Cape Town",
              "Sri Lanka", "Costa Rica", "Puerto Rico", "El Salvador", "Saudi Arabia", "South Africa", "South Korea",
              "North Korea", "United States", "United Kingdom", "United Arab Emirates", "Czech Republic", "Dominican Republic",
              "Sierra Leone", "North Carolina", "South Carolina", "North Dakota", "South Dakota", "West Virginia",
              "Rhode Island", "Silicon Valley", "Saint Petersburg", "Frankfurt am Main", "Baden-Württemberg",
              "Nordrhein-Westfalen", "Schleswig-Holstein", "Mecklenburg-Vorpommern", "Sachsen-Anhalt"})
            built.add(QString::fromUtf8(place), NameKind::placeName);
        for (const char* organisation :
             {"United Nations", "European Union", "World Health Organization", "World Bank", "New York Times",
              "Deutsche Bahn", "Deutsche Bank", "Deutsche Telekom", "Goldman Sachs", "Morgan Stanley", "General Motors",
              "Coca-Cola", "Rolls-Royce", "Mercedes-Benz", "Hewlett-Packard"})
            built.add(QString::fromUtf8(organisation), NameKind::organizationName);
        return built;
    }();
    return names;
}

WordListNameTagger::Names WordListNameTagger::namesFromWrittenForms(const QStringList& forms, const Lexicon* everydayWords)
{
    Names names;
    for (const QString& form : forms) {
        const QString trimmed = form.trimmed();
        // Drops a single word that is also an everyday word, since the case-blind lookup would
        // otherwise tag it throughout ordinary prose. Forms with a space are kept, as the whole
        // sequence must match. With a null everydayWords nothing is filtered.
        if (everydayWords && !trimmed.contains(u' ') && everydayWords->isEverydayWord(trimmed.toLower()))
            continue;
        // Forms that add refuses are left out without notice, and everything accepted counts as a
        // personal name.
        names.add(trimmed, NameKind::personalName);
    }
    return names;
}

void WordListNameTagger::setLexicon(std::shared_ptr<const Lexicon> lexicon)
{
    // Only the pointer changes: a taggedNames call already under way keeps its own reference to
    // the previous lexicon and finishes with it. A null pointer switches the lexicon off.
    std::lock_guard lock(mutex_);
    lexicon_ = std::move(lexicon);
}

void WordListNameTagger::setUserNames(std::shared_ptr<const Names> names)
{
    std::lock_guard lock(mutex_);
    userNames_ = std::move(names);
}

bool WordListNameTagger::hasLexicon() const
{
    std::lock_guard lock(mutex_);
    return lexicon_ != nullptr;
}

QList<NameTagger::TaggedName> WordListNameTagger::taggedNames(const QString& text, const std::optional<QString>& language) const
{
    std::shared_ptr<const Lexicon> lexicon;
    std::shared_ptr<const Names> userNames;
    {
        // The copies keep both objects alive for the whole call, so the setters wait only for this
        // short block and one text is tagged with one consistent pair.
        std::lock_guard lock(mutex_);
        lexicon = lexicon_;
        userNames = userNames_;
    }
    // The word lists know which words are everyday words in English and German only.
    const bool wordListsApply =
        lexicon && (!language || language->startsWith(QLatin1String("en")) || language->startsWith(QLatin1String("de")));
    const Names& wellKnown = wellKnownNames();
    const QList<TextWord> words = textWords(text);
    QList<TaggedName> found;
    const auto loweredWord = [&](const TextWord& word) { return text.mid(word.start, word.end - word.start).toLower(); };
    // The longest name of several words that starts at `first`, as the number of its words.
    const auto multiWordMatch = [&](const Names& names, qsizetype first, const QString& key) -> qsizetype {
        const auto sameStart = names.multiWord_.constFind(key);
        if (sameStart == names.multiWord_.cend())
            return 0;
        for (const Names::MultiWord& name : *sameStart) {
            const qsizetype count = name.words.size();
            // Goes on instead of giving up, because shorter names follow in the list and may still
            // fit before the end of the text.
            if (first + count > words.size())
                continue;
            bool matches = true;
            for (qsizetype j = 0; matches && j < count; ++j) {
                const TextWord& word = words.at(first + j);
                // Inside the name, words must be parted by one space and no marks, so "New, York"
                // fails. Marks at the outer ends are allowed: "(New York)" and "New York's" both
                // match.
                matches = word.plain && (j == 0 || !word.openedByMark) && (j == count - 1 || (!word.closedByMark && word.singleSpaceAfter))
                          && (j == 0 || loweredWord(word) == name.words.at(j));
            }
            if (!matches)
                continue;
            // Runs of capitalised words become one token each; small words between stay as said.
            for (qsizetype j = 0; j < count; ++j) {
                if (!name.capitalised.at(j))
                    continue;
                qsizetype last = j;
                while (last + 1 < count && name.capitalised.at(last + 1))
                    ++last;
                appendName(found, text, words.at(first + j).start, words.at(first + last).end, name.kind);
                j = last;
            }
            return count;
        }
        return 0;
    };
    const auto userName = [&](const QString& key) -> std::optional<NameKind> {
        if (!userNames)
            return std::nullopt;
        const auto it = userNames->singleWords_.constFind(key);
        // Checked again at lookup, whatever filtering the names had when they were collected,
        // because the lexicon can be set or replaced independently of them. The text's language
        // plays no part in this check.
        if (it == userNames->singleWords_.cend() || (lexicon && lexicon->isEverydayWord(key)))
            return std::nullopt;
        return it.value();
    };
    for (qsizetype i = 0; i < words.size(); ++i) {
        const TextWord& word = words.at(i);
        if (!word.plain)
            continue;
        const QString key = loweredWord(word);
        // User names go first, so they win over a well-known name starting at the same word, even
        // a longer one.
        qsizetype matched = userNames ? multiWordMatch(*userNames, i, key) : 0;
        if (!matched)
            matched = multiWordMatch(wellKnown, i, key);
        if (matched) {
            // The loop adds the last step itself: a match of 3 words at 4 sets i to 6, and the
            // next turn starts at 7.
            i += matched - 1;
            continue;
        }
        if (const std::optional<NameKind> kind = userName(key)) {
            // word.end lies before any apostrophe, so for "anna's" only "anna" is tagged.
            appendName(found, text, word.start, word.end, *kind);
            continue;
        }
        if (const auto it = wellKnown.singleWords_.constFind(key); it != wellKnown.singleWords_.cend()) {
            appendName(found, text, word.start, word.end, it.value());
            continue;
        }
        // Each part of a hyphenated word on its own ("jean-paul", "berlin-based").
        qsizetype partStart = word.start;
        // Includes word.end so that the last part is handled, and an unhyphenated word passes
        // through as one part.
        for (qsizetype at = word.start; at <= word.end; ++at) {
            if (at < word.end && text.at(at) != u'-')
                continue;
            const qsizetype partLength = at - partStart;
            if (partLength >= kMinimumSingleWordLetters) {
                const QString part = text.mid(partStart, partLength).toLower();
                // When part equals key the word has no hyphen and userName has already turned it
                // down above.
                std::optional<NameKind> kind = part == key ? std::nullopt : userName(part);
                if (!kind && wordListsApply && lexicon->isName(part))
                    kind = NameKind::personalName;
                if (kind)
                    found.append({partStart, at, *kind});
            }
            partStart = at + 1;
        }
    }
    // The ranges are in text order and do not overlap, because the loop moves forward and each
    // word is handled by one branch only.
    return found;
}

}  // namespace ploxen
