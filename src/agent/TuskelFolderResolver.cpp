/*
 * Splits a spoken request at spaces and uses small word tables to mark where a verb, a subject and
 * the place names begin and end. The matching runs on a list of lower-case keys that stays index
 * for index with the words as said, so a range found in the keys can be cut out of the original
 * words. spokenTransfer does this for one move or copy, and kindDestinations runs it on each
 * clause of a longer request. The folder names pass through spokenFolderName, and resolve takes
 * such a name to a folder on disk. No state survives a call: the tables are constant statics, and
 * only resolve and listFiles list folders.
 */
#include "agent/TuskelFolderResolver.h"

#include "agent/FilesNamedInWords.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>

namespace ploxen::TuskelFolderResolver {

namespace {

// Splits at the space character alone and drops empty parts, so a run of spaces vanishes and text
// joined again from these words has single spaces. Punctuation stays on its word ("lease," is one
// word); callers that compare words trim it themselves.
QStringList spokenWords(const QString& utterance)
{
    return utterance.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Compares the whole word without trimming, so "photo" does not count, and neither does "to," with
// its comma.
bool isDestinationKeyword(const QString& word)
{
    const QString lower = word.toLower();
    return lower == QLatin1String("to") || lower == QLatin1String("into");
}

bool isSourceKeyword(const QString& word)
{
    const QString lower = word.toLower();
    return lower == QLatin1String("from") || lower == QLatin1String("in");
}

// Strips punctuation from both ends but keeps it inside: "packing-list.txt," gives
// "packing-list.txt" and "i'd" keeps its apostrophe. A word of nothing but punctuation gives an
// empty string, because begin stops at end.
QString trimmedPunctuation(const QString& word)
{
    qsizetype begin = 0;
    qsizetype end = word.size();
    while (begin < end && (word[begin].isPunct() || word[begin].isSpace()))
        ++begin;
    while (end > begin && (word[end - 1].isPunct() || word[end - 1].isSpace()))
        --end;
    return word.mid(begin, end - begin);
}

std::optional<QString> joinedOrNone(const QStringList& words)
{
    const QString joined = words.join(QLatin1Char(' '));
    return joined.isEmpty() ? std::nullopt : std::optional<QString>(joined);
}

// Only "~" and "~/…" are expanded; another form such as "~bob" comes back unchanged. For
// "~/Documents", mid(1) keeps the slash that joins the rest to the home path.
QString expandTilde(const QString& path, const QString& home)
{
    if (path == QLatin1String("~"))
        return home;
    if (path.startsWith(QLatin1String("~/")))
        return home + path.mid(1);
    return path;
}

}  // namespace

QString pathExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The first test covers both no dot (-1) and a leading dot (0). The slash test keeps a dot in
    // a folder name from counting when a path is passed: in "v1.2/notes" the last dot is at 2 and
    // a slash follows it, so there is no extension.
    if (dot <= 0 || dot == fileName.size() - 1 || fileName.indexOf(QLatin1Char('/'), dot) >= 0)
        return {};
    return fileName.mid(dot + 1);
}

QString withoutPathExtension(const QString& fileName)
{
    const QString extension = pathExtension(fileName);
    // The extra 1 is the dot, which pathExtension leaves out: "lease.pdf" has 9 characters, less
    // 3, less 1, so the first 5 are kept. Only the last extension goes, so "a.tar.gz" becomes
    // "a.tar".
    return extension.isEmpty() ? fileName : fileName.left(fileName.size() - extension.size() - 1);
}

QStringList standardRoots(const QString& home)
{
    // The order decides ties in resolve, which stops at the first root with a match: an "Invoices"
    // folder on the Desktop wins over one directly in the home folder.
    return {home + QStringLiteral("/Desktop"), home + QStringLiteral("/Documents"), home + QStringLiteral("/Downloads"), home};
}

// Tries the name as a path, then as a well-known folder, then as a child of the roots, and returns
// at the first that exists. A step that finds nothing falls through to the next, so a known name
// whose folder is absent below the home can still match a child of a root.
std::optional<QString> resolve(const QString& named, const std::optional<QStringList>& roots, const QString& home)
{
    const QString trimmed = named.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.startsWith(QLatin1Char('/')) || trimmed.startsWith(QLatin1Char('~'))) {
        const QString path = QDir::cleanPath(expandTilde(trimmed, home));
        if (QFileInfo(path).isDir())
            return path;
    }
    const QString lower = trimmed.toLower();
    const QString spoken = spokenFolderName(trimmed).toLower();
    // The well-known folders by their names in either language.
    if (const std::optional<QString> known = wellKnownFolder(trimmed)) {
        // An empty name is the home folder itself, so it must not get a slash and a name appended.
        const QString folder = known->isEmpty() ? home : home + QLatin1Char('/') + *known;
        if (QFileInfo::exists(folder))
            return folder;
    }
    // The candidates are the name as said, the name without its folder word, and the bare spoken
    // name. "the Invoices folder" gives "the invoices folder", "the invoices" and "invoices". The
    // full form stays in the list so that a folder really called "Tax Folder" is found too.
    QStringList candidates{lower};
    QString reduced = lower;
    reduced.replace(QStringLiteral(" folder"), QString());
    reduced.replace(QStringLiteral(" directory"), QString());
    reduced = reduced.trimmed();
    if (!reduced.isEmpty() && reduced != lower)
        candidates.append(reduced);
    if (!spoken.isEmpty() && !candidates.contains(spoken))
        candidates.append(spoken);
    // The standard roots apply only when no list was passed; an empty list that was passed
    // searches nothing. Within a root, the first listed child that equals any candidate is taken,
    // so the order of the candidates gives none of them precedence.
    for (const QString& root : roots.value_or(standardRoots(home))) {
        const QFileInfoList children = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo& child : children)
            if (child.isDir() && candidates.contains(child.fileName().toLower()))
                return child.absoluteFilePath();
    }
    return std::nullopt;
}

std::optional<QString> extractDestinationName(const QString& utterance)
{
    const QStringList words = spokenWords(utterance);
    // Scanning from the end lets an earlier "to" belong to the name of the thing: "move notes to
    // self to Documents" gives "Documents". When the last keyword is the final word, the result is
    // none and no earlier keyword is tried.
    for (qsizetype i = words.size() - 1; i >= 0; --i)
        if (isDestinationKeyword(words.at(i)))
            return joinedOrNone(words.mid(i + 1));
    return std::nullopt;
}

std::optional<QString> extractSourceName(const QString& utterance)
{
    const QStringList words = spokenWords(utterance);
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!isSourceKeyword(words.at(i)))
            continue;
        QStringList after = words.mid(i + 1);
        // When no "to" or "into" follows, end is after.end() and the erase removes nothing, so the
        // rest of the utterance is the name. "move the pdfs in Downloads to Documents" gives
        // "Downloads".
        const auto end = std::find_if(after.begin(), after.end(), isDestinationKeyword);
        after.erase(end, after.end());
        return joinedOrNone(after);
    }
    return std::nullopt;
}

// Takes the first "rename" and the last "to" or "into" after it, so the old name may hold a "to"
// itself: "rename notes to self to diary" gives "notes to self".
QString renamedSubject(const QString& utterance)
{
    const QStringList words = spokenWords(utterance);
    qsizetype verb = -1;
    for (qsizetype i = 0; i < words.size() && verb < 0; ++i)
        if (trimmedPunctuation(words.at(i)).compare(QLatin1String("rename"), Qt::CaseInsensitive) == 0)
            verb = i;
    qsizetype to = -1;
    for (qsizetype i = words.size() - 1; i > verb && to < 0; --i)
        if (isDestinationKeyword(words.at(i)))
            to = i;
    if (verb < 0 || to < 0)
        return {};
    return words.mid(verb + 1, to - verb - 1).join(QLatin1Char(' '));
}

QString undoneSubject(const QString& utterance)
{
    const QStringList said = spokenWords(utterance);
    // One entry for each word said, even when trimming leaves it empty. The shapes are matched on
    // these words, but the result is cut from `said` by the same index and so keeps its capitals
    // and punctuation.
    QStringList words;
    for (const QString& word : said)
        words.append(trimmedPunctuation(word).toLower());
    static const QSet<QString> changes{"move", "copy", "rename"};
    static const QSet<QString> doing{"moving", "copying", "renaming"};
    static const QSet<QString> of{"of"};
    static const QSet<QString> bringing{"put", "move", "bring", "send", "take", "get"};
    static const QSet<QString> back{"back"};
    static const QSet<QString> ends{"off", "from", "to", "into", "in", "out", "back", "on", "onto", "again", "please", "where"};
    // Collects the words as said from an index up to the first one in `ends`. In "undo the move of
    // the lease to Documents" it starts at index 4 and stops at "to", which gives "the lease".
    const auto until = [&](qsizetype from) {
        QStringList taken;
        for (qsizetype i = from; i < words.size() && !ends.contains(words.at(i)); ++i)
            taken.append(said.at(i));
        return taken.join(QLatin1Char(' '));
    };
    // The shapes are tried at each word in turn, and the first that fits decides. "move" is in two
    // of the sets, so "move of" has to be tested before "move … back"; a bringing verb with no
    // "back" after it is passed over and the scan goes on.
    for (qsizetype i = 0; i < words.size(); ++i) {
        // "undo the move of the lease".
        if (changes.contains(words.at(i)) && i + 1 < words.size() && of.contains(words.at(i + 1)))
            return until(i + 2);
        // "undo moving the lease to Documents".
        if (doing.contains(words.at(i)))
            return until(i + 1);
        // "put the boat papers back".
        if (bringing.contains(words.at(i)))
            for (qsizetype j = i + 1; j < words.size(); ++j)
                if (back.contains(words.at(j)))
                    return said.mid(i + 1, j - i - 1).join(QLatin1Char(' '));
    }
    return {};
}

namespace {

// The particles that add a request to the one before ("too", "as well", "also", "again") and the
// courtesies said after a name: they ask nothing of the thing named, and are taken off its end.
void dropAddedWords(QStringList& words, const QSet<QString>& alsoTaken = {})
{
    static const QSet<QString> single{QStringLiteral("too"), QStringLiteral("also"), QStringLiteral("again"), QStringLiteral("please"),
                                      QStringLiteral("thanks")};
    static const QSet<QString> pairs{QStringLiteral("as well"), QStringLiteral("for me"), QStringLiteral("thank you")};
    // Repeats because these words pile up: "the tickets as well please" loses "please" first, then
    // the pair "as well", and leaves "the tickets". The list may end up empty, so a caller that
    // needs a name must keep its own fallback.
    for (;;) {
        const QString last = words.isEmpty() ? QString() : trimmedPunctuation(words.last()).toLower();
        if (!words.isEmpty() && (single.contains(last) || alsoTaken.contains(last)))
            words.removeLast();
        else if (words.size() > 1
                 && pairs.contains(trimmedPunctuation(words.at(words.size() - 2)).toLower() + QLatin1Char(' ') + last))
            words = words.mid(0, words.size() - 2);
        else
            break;
    }
}

}  // namespace

// Drops articles from the front, then a "folder called" form, then the trailing words, in that
// order: "folder" can only be seen as the first word once "a" or "the" is gone.
QString spokenFolderName(const QString& named)
{
    static const QSet<QString> leading{
        QStringLiteral("my"),     QStringLiteral("the"),    QStringLiteral("your"),  QStringLiteral("our"),   QStringLiteral("a"),
        QStringLiteral("an"),     QStringLiteral("den"),    QStringLiteral("die"),   QStringLiteral("das"),   QStringLiteral("dem"),
        QStringLiteral("der"),    QStringLiteral("mein"),   QStringLiteral("meine"), QStringLiteral("meinen"), QStringLiteral("meinem"),
        QStringLiteral("meiner"), QStringLiteral("unser"),  QStringLiteral("unsere"), QStringLiteral("unseren"), QStringLiteral("unserem"),
        QStringLiteral("einen"),  QStringLiteral("einem"),  QStringLiteral("ein")};
    // After the name: the folder word and the place words, besides the words that add the request
    // to the one before.
    static const QSet<QString> trailing{QStringLiteral("folder"), QStringLiteral("folders"), QStringLiteral("directory"),
                                        QStringLiteral("now"),    QStringLiteral("over"),    QStringLiteral("here"),
                                        QStringLiteral("there"),  QStringLiteral("ordner"),  QStringLiteral("verzeichnis"),
                                        QStringLiteral("auch"),   QStringLiteral("bitte"),   QStringLiteral("danke")};
    QStringList words;
    for (const QString& word : spokenWords(named)) {
        const QString bare = trimmedPunctuation(word);
        if (!bare.isEmpty())
            words.append(bare);
    }
    // Kept for names made only of words that are taken off. A folder said as "A" loses its single
    // word as an article, and the return below gives "A" back instead of nothing.
    const QStringList said = words;
    while (!words.isEmpty() && leading.contains(words.first().toLower()))
        words.removeFirst();
    // "a folder called Invoices", "the folder named Q3", "den Ordner Archiv", "den Ordner namens
    // Archiv": the name follows.
    if (words.size() > 2 && words.first().toLower() == QLatin1String("folder")
        && (words.at(1).toLower() == QLatin1String("called") || words.at(1).toLower() == QLatin1String("named")))
        words = words.mid(2);
    // Skips two words for "Ordner namens Archiv" and one for "Ordner Archiv". The size checks
    // leave at least one word to be the name.
    if (words.size() > 1 && words.first().toLower() == QLatin1String("ordner"))
        words = words.mid(words.size() > 2 && words.at(1).toLower() == QLatin1String("namens") ? 2 : 1);
    dropAddedWords(words, trailing);
    // "den Archiv-Ordner", "in den Dokumente-Ordner".
    if (!words.isEmpty() && words.last().endsWith(QLatin1String("-ordner"), Qt::CaseInsensitive) && words.last().size() > 7)
        words.last().chop(7);
    return (words.isEmpty() ? said : words).join(QLatin1Char(' '));
}

// Reduces the name with spokenFolderName before the lookup, so "my Downloads folder" is found
// under "downloads". The home folder is a present value that holds an empty string; callers must
// test the optional and not the text, or home looks like an unknown name.
std::optional<QString> wellKnownFolder(const QString& named)
{
    static const QHash<QString, QString> known{
        {"desktop", "Desktop"},       {"schreibtisch", "Desktop"},  {"documents", "Documents"}, {"document folder", "Documents"},
        {"dokumente", "Documents"},   {"dokumenten", "Documents"},  {"downloads", "Downloads"}, {"download", "Downloads"},
        {"download folder", "Downloads"}, {"pictures", "Pictures"}, {"bilder", "Pictures"},     {"bildern", "Pictures"},
        {"music", "Music"},           {"musik", "Music"},           {"videos", "Videos"},       {"movies", "Videos"},
        {"filme", "Videos"},          {"home", QString()},          {"home folder", QString()}, {"home-ordner", QString()},
        {"persönlicher ordner", QString()}};
    const auto found = known.constFind(spokenFolderName(named).toLower());
    if (found == known.constEnd())
        return std::nullopt;
    return *found;
}

namespace {

// The words a request moves or copies with; what follows the last of them before the first place
// word is what it acts on.
bool isTransferVerb(const QString& key)
{
    // The keys compared here must already be lower-case and free of punctuation at their ends.
    // kindDestinations also uses this set to decide whether a clause is a transfer at all.
    static const QSet<QString> verbs{
        QStringLiteral("move"),  QStringLiteral("put"),   QStringLiteral("send"),    QStringLiteral("drag"),     QStringLiteral("drop"),
        QStringLiteral("transfer"), QStringLiteral("shift"), QStringLiteral("place"), QStringLiteral("stick"),    QStringLiteral("relocate"),
        QStringLiteral("file"),  QStringLiteral("copy"),  QStringLiteral("duplicate"), QStringLiteral("get"),    QStringLiteral("take"),
        QStringLiteral("grab"),  QStringLiteral("pull"),  QStringLiteral("bring"),   QStringLiteral("carry"),    QStringLiteral("pop"),
        QStringLiteral("save"),  QStringLiteral("keep"),  QStringLiteral("store")};
    return verbs.contains(key);
}

// Folders people name by what they hold: "with the other documents", "with my pictures".
bool isWellKnownFolderWord(const QString& key)
{
    // These words only make a "with" phrase count as a place in spokenTransfer. The table in
    // wellKnownFolder is separate: "photos" is here but not there, so resolve finds it only as a
    // child folder of a root.
    static const QSet<QString> words{QStringLiteral("documents"), QStringLiteral("downloads"), QStringLiteral("desktop"),
                                     QStringLiteral("pictures"),  QStringLiteral("photos"),    QStringLiteral("music"),
                                     QStringLiteral("videos"),    QStringLiteral("home")};
    return words.contains(key);
}

// Where the command itself begins: past the courtesies said before its verb ("could you please
// put …", "I'd like you to make …").
qsizetype commandStart(const QStringList& keys)
{
    static const QSet<QString> courtesies{
        QStringLiteral("please"), QStringLiteral("hey"),  QStringLiteral("ok"),    QStringLiteral("okay"),  QStringLiteral("so"),
        QStringLiteral("now"),    QStringLiteral("and"),  QStringLiteral("then"),  QStringLiteral("just"),  QStringLiteral("can"),
        QStringLiteral("could"),  QStringLiteral("would"), QStringLiteral("will"), QStringLiteral("you"),   QStringLiteral("go"),
        QStringLiteral("ahead"),  QStringLiteral("i"),    QStringLiteral("i'd"),   QStringLiteral("i’d"),   QStringLiteral("want"),
        QStringLiteral("need"),   QStringLiteral("like"), QStringLiteral("to"),    QStringLiteral("quickly")};
    // "could you please put" gives 3. When each key is a courtesy, or there are none, the result
    // is keys.size(), so callers must check it before they index.
    qsizetype at = 0;
    while (at < keys.size() && courtesies.contains(keys.at(at)))
        ++at;
    return at;
}

// "put a copy of …", "make me two copies of …", "save a duplicate of …": the verb at `at`
// makes a copy and places it; the "of" after which the files are named, or none.
std::optional<qsizetype> copyMadeAt(const QStringList& keys, qsizetype at)
{
    static const QSet<QString> placing{
        QStringLiteral("put"),   QStringLiteral("make"),  QStringLiteral("save"),  QStringLiteral("place"), QStringLiteral("stick"),
        QStringLiteral("drop"),  QStringLiteral("leave"), QStringLiteral("keep"),  QStringLiteral("store"), QStringLiteral("send"),
        QStringLiteral("pop"),   QStringLiteral("create"), QStringLiteral("stash"), QStringLiteral("add"),  QStringLiteral("get"),
        QStringLiteral("give"),  QStringLiteral("throw")};
    static const QSet<QString> amounts{QStringLiteral("me"),     QStringLiteral("a"),      QStringLiteral("an"),
                                       QStringLiteral("one"),    QStringLiteral("two"),    QStringLiteral("another"),
                                       QStringLiteral("second"), QStringLiteral("extra"),  QStringLiteral("spare"),
                                       QStringLiteral("backup"), QStringLiteral("fresh"),  QStringLiteral("quick")};
    static const QSet<QString> copies{QStringLiteral("copy"), QStringLiteral("copies"), QStringLiteral("duplicate"),
                                      QStringLiteral("duplicates")};
    if (at >= keys.size() || !placing.contains(keys.at(at)))
        return std::nullopt;
    // Steps over the amounts between the verb and the copy word. In "make me two copies of the
    // lease", j goes from 1 to 3 and the result is 4, the index of "of". "my" is not an amount, so
    // "put my copy of the lease" gives none and stays a move.
    qsizetype j = at + 1;
    while (j < keys.size() && amounts.contains(keys.at(j)))
        ++j;
    if (j + 1 < keys.size() && copies.contains(keys.at(j)) && keys.at(j + 1) == QLatin1String("of"))
        return j + 1;
    return std::nullopt;
}

bool placesACopy(const QStringList& keys, qsizetype at)
{
    return copyMadeAt(keys, at).has_value();
}

// Verbs that are nouns too: only the command's first word is the verb ("copy the invoice …"); later
// they name the files ("move the invoice copy …", "put my copy of the lease …", "the tax file").
bool isAlsoANoun(const QString& key)
{
    return key == QLatin1String("copy") || key == QLatin1String("copies") || key == QLatin1String("duplicate")
           || key == QLatin1String("file");
}

QStringList spokenKeys(const QStringList& words)
{
    // Keeps an empty key for a word that was only punctuation. Leaving it out would shift the
    // later keys against their words and break each cut made by index.
    QStringList keys;
    for (const QString& word : words)
        keys.append(trimmedPunctuation(word).toLower());
    return keys;
}

}  // namespace

bool saysCopy(const QString& utterance)
{
    const QStringList keys = spokenKeys(spokenWords(utterance));
    // Only the opening verb is looked at, so a "copy" further on does not turn a move into a copy:
    // "please copy the lease" is one, "move the copy of the lease" is not.
    const qsizetype at = commandStart(keys);
    if (at >= keys.size())
        return false;
    return keys.at(at) == QLatin1String("copy") || keys.at(at) == QLatin1String("duplicate") || placesACopy(keys, at);
}

// Finds the place words first, takes the subject from the words before the first of them, then
// shares out the places: a "to" word fixes the destination, and without one the number of places
// and the opening verb decide.
SpokenTransfer spokenTransfer(const QString& utterance)
{
    const QStringList words = spokenWords(utterance);
    const QStringList keys = spokenKeys(words);
    // Gives an empty key outside the list, so the tests below can look at a word's neighbours at
    // either end of the utterance.
    const auto keyAt = [&keys](qsizetype i) { return i >= 0 && i < keys.size() ? keys.at(i) : QString(); };
    // "with the other documents", "in with my pictures", "with the rest of the invoices": a
    // destination named by what it holds. Other "with"s describe the files ("the pdfs with
    // invoice in the name") and are no place word.
    const auto isWithPlace = [&](qsizetype i) {
        if (keyAt(i) != QLatin1String("with"))
            return false;
        qsizetype j = i + 1;
        // Steps over any run of "the", "my" and "all", so that "with all the other documents" is
        // judged by "other".
        while (keyAt(j) == QLatin1String("the") || keyAt(j) == QLatin1String("my") || keyAt(j) == QLatin1String("all"))
            ++j;
        return keyAt(j) == QLatin1String("other") || keyAt(j) == QLatin1String("rest") || isWellKnownFolderWord(keyAt(j));
    };
    const auto isTo = [&](qsizetype i) {
        const QString& key = keys.at(i);
        return key == QLatin1String("to") || key == QLatin1String("into") || key == QLatin1String("onto") || isWithPlace(i);
    };
    // "out of Downloads", "off the desktop": the source.
    const auto isFrom = [&](qsizetype i) {
        const QString& key = keys.at(i);
        return key == QLatin1String("from") || key == QLatin1String("in") || key == QLatin1String("on") || key == QLatin1String("inside")
               || key == QLatin1String("off") || (key == QLatin1String("of") && keyAt(i - 1) == QLatin1String("out"));
    };
    // "out" ends a phrase although the place itself is read after "of". Without it, the subject of
    // "get the receipt out of Downloads" would be "the receipt out".
    const auto isKey = [&](qsizetype i) { return isTo(i) || isFrom(i) || (keys.at(i) == QLatin1String("out") && keyAt(i + 1) == QLatin1String("of")); };
    // The words after `at`, up to the next place word; "and" starts another clause ("out of my
    // Desktop and put it into Documents").
    const auto phraseAfter = [&](qsizetype at) -> std::optional<QString> {
        qsizetype end = at + 1;
        while (end < words.size() && !isKey(end) && keys.at(end) != QLatin1String("and"))
            ++end;
        QStringList phrase = words.mid(at + 1, end - at - 1);
        // The words that made "with" a place word are not part of the folder's name: "with the
        // rest of the invoices" is cut down to "invoices".
        if (keys.at(at) == QLatin1String("with")) {
            static const QSet<QString> describing{QStringLiteral("the"), QStringLiteral("my"), QStringLiteral("all"),
                                                  QStringLiteral("other"), QStringLiteral("rest"), QStringLiteral("of")};
            while (!phrase.isEmpty() && describing.contains(trimmedPunctuation(phrase.first()).toLower()))
                phrase.removeFirst();
        }
        // The name is empty only when the phrase holds no word besides punctuation, as when two
        // place words meet. In "put these in with my pictures" nothing stands between "in" and
        // "with", so no source is made up.
        const QString name = spokenFolderName(phrase.join(QLatin1Char(' ')));
        return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    };
    SpokenTransfer transfer;
    // keys.size() means that no place word was found; the subject then runs to the end of the
    // utterance.
    qsizetype firstKey = keys.size();
    for (qsizetype i = 0; i < keys.size() && firstKey == keys.size(); ++i)
        if (isKey(i))
            firstKey = i;
    const qsizetype start = commandStart(keys);
    // The last verb before the first place word wins, so each hit overwrites the one before. A
    // verb that is also a noun counts only at the start: "move the invoice copy to Documents"
    // keeps "move" and has the subject "the invoice copy". With no verb, -1 makes the subject
    // begin at the first word.
    qsizetype verb = -1;
    for (qsizetype i = 0; i < firstKey; ++i)
        if (isTransferVerb(keys.at(i)) && (i == start || !isAlsoANoun(keys.at(i))))
            verb = i;
    // "put a copy of the invoice on …": the files are what the copy is of.
    if (const std::optional<qsizetype> of = copyMadeAt(keys, start); of && *of < firstKey && *of > verb)
        verb = *of;
    // With "put a copy of the invoice on my desktop", verb has been moved to the "of" at 3 and
    // firstKey is 6, so 6 - 3 - 1 = 2 words are taken: "the invoice".
    QStringList subject = words.mid(verb + 1, firstKey - verb - 1);
    for (qsizetype i = 0; i < subject.size(); ++i) {
        const QString key = trimmedPunctuation(subject.at(i)).toLower();
        // The check on i keeps an opening "that", which is the subject itself in "move that to
        // Documents". Later on it starts a describing clause, and the subject is cut before it.
        if (i > 0 && (key == QLatin1String("that") || key == QLatin1String("which") || key == QLatin1String("who"))) {
            subject = subject.mid(0, i);
            break;
        }
    }
    // "copy the ferry tickets as well": the tickets.
    dropAddedWords(subject);
    transfer.subject = subject.join(QLatin1Char(' '));
    // The last destination word counts, as in extractDestinationName, but here "onto" and the
    // "with" places take part too.
    qsizetype to = -1;
    for (qsizetype i = keys.size() - 1; i >= 0 && to < 0; --i)
        if (isTo(i))
            to = i;
    QList<qsizetype> places;
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (isFrom(i))
            places.append(i);
    if (to >= 0) {
        transfer.destination = phraseAfter(to);
        // "from" said before or after the destination: the first place word names the source.
        if (!places.isEmpty())
            transfer.source = phraseAfter(places.first());
        return transfer;
    }
    if (places.isEmpty())
        return transfer;
    // With no "to" word, the order tells the two apart: "put the images from Downloads in
    // Pictures" has its source at "from" and its destination at "in". Places between the first and
    // the last are ignored.
    if (places.size() >= 2) {
        transfer.source = phraseAfter(places.first());
        transfer.destination = phraseAfter(places.last());
        return transfer;
    }
    // One place word: "from" names where the files are; "put the images in Pictures" and "make a
    // copy of the lease in Documents" name where they go, while "move the pdfs in Downloads" names
    // where they are.
    static const QSet<QString> placingVerbs{QStringLiteral("put"), QStringLiteral("place"), QStringLiteral("drop"),
                                            QStringLiteral("stick"), QStringLiteral("save"), QStringLiteral("file")};
    const bool placingVerb = start < keys.size() && (placingVerbs.contains(keys.at(start)) || placesACopy(keys, start));
    // An explicit "from" overrides a placing verb: "save the pdfs from Downloads" names a source,
    // while "save the pdfs in Downloads" names a destination.
    const bool placing = placingVerb && keys.at(places.first()) != QLatin1String("from");
    (placing ? transfer.destination : transfer.source) = phraseAfter(places.first());
    return transfer;
}

QStringList spokenFileNames(const QString& subject)
{
    return FilesNamedInWords::namingWords(subject);
}

bool refersBack(const QString& subject)
{
    // Compares whole trimmed words, so "them," counts but "item" does not. One such word anywhere
    // in the subject is enough.
    for (const QString& word : spokenWords(subject)) {
        const QString key = trimmedPunctuation(word).toLower();
        if (key == QLatin1String("them") || key == QLatin1String("those") || key == QLatin1String("these") || key == QLatin1String("it")
            || key == QLatin1String("same"))
            return true;
    }
    return false;
}

namespace {

// One row of the file-type table: a lower-case singular word, its extensions separated by single
// spaces and without dots, and the phrase for a sentence. inferFileExtensions splits at those
// spaces.
struct FileTypeWord {
    const char* word;
    const char* extensions;
    const char* label;
};

// The first row whose word (or its plural) the utterance holds.
const FileTypeWord* firstFileTypeWord(const QString& utterance)
{
    static const std::array<FileTypeWord, 14> kFileTypeWords{{
        {"pdf", "pdf", "PDF files"},
        {"screenshot", "png", "screenshots"},
        {"image", "png jpg jpeg heic gif", "images"},
        {"photo", "jpg jpeg heic png", "photos"},
        {"foto", "jpg jpeg heic png", "photos"},
        {"bild", "png jpg jpeg heic gif", "images"},
        {"bilder", "png jpg jpeg heic gif", "images"},
        {"docx", "docx", "Word documents"},
        {"doc", "doc docx", "documents"},
        {"markdown", "md markdown", "Markdown files"},
        {"md", "md markdown", "Markdown files"},
        {"txt", "txt", "text files"},
        {"csv", "csv", "CSV files"},
        {"json", "json", "JSON files"},
    }};
    const QString lower = utterance.toLower();
    // The order of the rows decides, not the order in the utterance: "the photos and the pdfs"
    // gives the PDF row. The pointer returned stays valid because the table is static.
    for (const FileTypeWord& row : kFileTypeWords) {
        // The word boundaries keep "doc" from matching inside "docx" or "documents". The optional
        // "s" covers plurals such as "photos"; "bilder" is not formed that way and has its own
        // row.
        const QRegularExpression pattern(QStringLiteral("\\b%1s?\\b").arg(QString::fromLatin1(row.word)));
        if (pattern.match(lower).hasMatch())
            return &row;
    }
    return nullptr;
}

}  // namespace

QList<KindDestination> kindDestinations(const QString& utterance)
{
    // The clauses of the request: "tidy my downloads, put the pdfs with the other documents and
    // the photos in Pictures".
    QString text = utterance;
    // Commas and semicolons become line breaks, so one split below serves for them and for the
    // joining words.
    for (QChar& c : text)
        if (c == QLatin1Char(',') || c == QLatin1Char(';'))
            c = QLatin1Char('\n');
    // A joining word splits only when one of the listed verbs follows, so the "and" in "the pdfs
    // and photos" stays within its clause. The lookahead leaves the verb to open the next clause,
    // where the check on its first word needs it.
    static const QRegularExpression joiners(QStringLiteral("\\s+(?:and then|then|and|also)\\s+(?=(?:put|move|send|file|stick|place|drop)\\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    text.replace(joiners, QStringLiteral("\n"));
    QList<KindDestination> found;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString clause = line.trimmed();
        const QString first = trimmedPunctuation(clause.section(QLatin1Char(' '), 0, 0)).toLower();
        // A copy leaves the files where they are: no kind of them goes anywhere of its own.
        if (!isTransferVerb(first) || saysCopy(clause))
            continue;
        const SpokenTransfer transfer = spokenTransfer(clause);
        // The kinds are read from the subject and not from the whole clause: "put the lease in my
        // photos" must not count as sending photos anywhere. "put the pdfs in Documents and move
        // the photos to Pictures" gives two entries, in the order said.
        const QStringList extensions = inferFileExtensions(transfer.subject);
        if (transfer.destination && !extensions.isEmpty())
            found.append(KindDestination{extensions, *transfer.destination});
    }
    return found;
}

// Empty when the utterance has no file-type word. listFiles takes an empty list as no filter, so a
// caller that passes the result on gets all the files there, not none.
QStringList inferFileExtensions(const QString& utterance)
{
    const FileTypeWord* row = firstFileTypeWord(utterance);
    return row ? QString::fromLatin1(row->extensions).split(QLatin1Char(' ')) : QStringList();
}

QString fileKindLabel(const QString& utterance)
{
    const FileTypeWord* row = firstFileTypeWord(utterance);
    return row ? QString::fromLatin1(row->label) : QStringLiteral("files");
}

std::optional<QString> renameDestination(const QString& file, const QString& newNameRaw)
{
    QString name = newNameRaw.trimmed();
    // A slash would make the new name a path into another folder; replaced, "3/4 invoices" stays
    // one name beside the old file, "3-4 invoices".
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (name.isEmpty())
        return std::nullopt;
    const QFileInfo info(file);
    const QString fileExtension = pathExtension(info.fileName());
    if (!fileExtension.isEmpty()) {
        const QString newExtension = pathExtension(name);
        // For "lease.pdf", "contract" becomes "contract.pdf" and "contract.txt" also becomes
        // "contract.pdf", while "contract.PDF" keeps its spelling because case is ignored. A file
        // without an extension skips this, and the new name stands as said.
        if (newExtension.compare(fileExtension, Qt::CaseInsensitive) != 0)
            name = withoutPathExtension(name) + QLatin1Char('.') + fileExtension;
    }
    // Only builds the path; whether something already exists there is not checked here.
    return info.absolutePath() + QLatin1Char('/') + name;
}

QStringList listFiles(const QString& folder, const QStringList& extensions)
{
    // Lowered once here, as each file's extension is below, so that ".PDF" matches "pdf".
    // Extensions are expected without a dot, the form pathExtension returns.
    QStringList wanted;
    for (const QString& extension : extensions)
        wanted.append(extension.toLower());
    QStringList files;
    const QFileInfoList children = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& child : children) {
        // QFileInfo::exists follows symbolic links, so a link whose target is gone is left out.
        if (child.isDir() || !child.exists())
            continue;
        if (!wanted.isEmpty() && !wanted.contains(pathExtension(child.fileName()).toLower()))
            continue;
        files.append(child.absoluteFilePath());
    }
    // The listing is unsorted, so this makes the result the same for the same files. The
    // comparison is case-sensitive: "B.pdf" comes before "a.pdf".
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace ploxen::TuskelFolderResolver
