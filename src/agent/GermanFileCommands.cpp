/*
 * Turns a German file command into an English one by matching words, not grammar: inEnglish splits
 * the text, drops polite filler at both ends and lets the first word left choose the reading.
 * Moves, copies and renames are then cut at their prepositions, questions after their opening
 * words, and the English sentence is built from the pieces. bare and keyOf give the form words are
 * compared in, phrase and inEnglishWord the form they are handed on in, and folderNamed decides
 * whether a run of words is a folder. A sentence that fits no reading gives nullopt.
 */
#include "agent/GermanFileCommands.h"

#include "text/Diacritics.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace ploxen::GermanFileCommands {

namespace {

// Strips the ends only: "Mietvertrag.pdf," becomes "Mietvertrag.pdf" with its inner dot kept, and
// a word of punctuation alone becomes empty.
QString bare(const QString& word)
{
    qsizetype begin = 0;
    qsizetype end = word.size();
    while (begin < end && !word.at(begin).isLetterOrNumber())
        ++begin;
    while (end > begin && !word.at(end - 1).isLetterOrNumber())
        --end;
    return word.mid(begin, end - begin);
}

// For comparison, not for output: "Öffne," becomes "offne". The word tables below are therefore
// spelt in lower case and without umlauts ("fur", "konntest"); an entry written with one would not
// match.
QString keyOf(const QString& word)
{
    return withoutDiacritics(bare(word).toLower());
}

// The articles and possessives as the English reading has them: the file is named by the rest.
QString inEnglishWord(const QString& word)
{
    // A function-local static is built once, on first use, and the language makes that first use
    // thread-safe. Afterwards the tables are only read, so calls on several threads do not disturb
    // each other.
    static const QHash<QString, QString> words{
        {"den", "the"},   {"die", "the"},     {"das", "the"},     {"der", "the"},     {"dem", "the"},      {"des", "the"},
        {"mein", "my"},   {"meine", "my"},    {"meinen", "my"},   {"meinem", "my"},   {"meiner", "my"},    {"meines", "my"},
        {"dein", "your"}, {"deine", "your"},  {"deinen", "your"}, {"unser", "our"},   {"unsere", "our"},   {"unseren", "our"},
        {"unserem", "our"}, {"ein", "a"},     {"eine", "a"},      {"einen", "a"},     {"alle", "all"},     {"beide", "both"}};
    const auto english = words.constFind(keyOf(word));
    // A word the table lacks keeps its spelling and capitals, since it may be part of the file's
    // name.
    return english == words.constEnd() ? bare(word) : *english;
}

// Reads words from `from` up to but not including `to`, clamped to the list. An empty range gives
// an empty string, which the callers that need a subject treat as no command.
QString phrase(const QStringList& words, qsizetype from, qsizetype to)
{
    QStringList said;
    for (qsizetype i = std::max<qsizetype>(from, 0); i < to && i < words.size(); ++i)
        if (!bare(words.at(i)).isEmpty())
            said.append(inEnglishWord(words.at(i)));
    return said.join(QLatin1Char(' '));
}

// The folder the words from `from` on name: a well-known one by its German or English name, or
// the one said as "den Ordner …".
std::optional<QString> folderNamed(const QStringList& words, qsizetype from)
{
    static const QHash<QString, QString> known{
        {"dokumente", "Documents"}, {"dokumenten", "Documents"}, {"documents", "Documents"}, {"schreibtisch", "Desktop"},
        {"desktop", "Desktop"},     {"downloads", "Downloads"},  {"download", "Downloads"},  {"bilder", "Pictures"},
        {"bildern", "Pictures"},    {"pictures", "Pictures"},    {"musik", "Music"},         {"videos", "Videos"}};
    static const QSet<QString> articles{"den", "die", "das", "dem", "der", "mein", "meine", "meinen", "meinem", "meiner"};
    qsizetype at = from;
    while (at < words.size() && articles.contains(keyOf(words.at(at))))
        ++at;
    if (at >= words.size())
        return std::nullopt;
    const QString key = keyOf(words.at(at));
    // "den Ordner Rechnungen 2024" gives "Rechnungen 2024": everything after "Ordner" is the name,
    // so the caller has to cut the list where the folder ends.
    if (key == QLatin1String("ordner") && at + 1 < words.size()) {
        const QString name = phrase(words, at + 1, words.size());
        return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    }
    // "in den Dokumente-Ordner", "in meinen Downloads-Ordner".
    const QString folder = key.endsWith(QLatin1String("ordner")) ? key.chopped(6) : key;
    // "downloads-ordner" loses six characters, then the hyphen, and is looked up as "downloads"; a
    // plain "downloads" goes through unchanged.
    const auto found = known.constFind(folder.endsWith(QLatin1Char('-')) ? folder.chopped(1) : folder);
    // A known folder has to close the list, but for one trailing "Ordner": "Downloads Ordner"
    // passes, "Dokumente von Anna" does not.
    if (found == known.constEnd() || at + 1 < words.size() - (keyOf(words.last()) == QLatin1String("ordner") ? 1 : 0))
        return std::nullopt;
    return *found;
}

}  // namespace

std::optional<QString> inEnglish(const QString& command)
{
    QStringList words = command.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    static const QSet<QString> courtesies{"bitte", "kannst", "konntest", "du", "mal", "jetzt", "noch", "doch", "einfach", "also", "und",
                                          "dann", "ok", "okay", "hey", "nun"};
    // Stops at the first word that is not filler, and that word has to be the verb or "wo". Filler
    // further in stays where it is.
    while (!words.isEmpty() && courtesies.contains(keyOf(words.first())))
        words.removeFirst();
    // A lone "?" or "." goes too: left as the last word, it would keep folderNamed from seeing the
    // folder at the end of the list.
    while (!words.isEmpty() && (courtesies.contains(keyOf(words.last())) || bare(words.last()).isEmpty()))
        words.removeLast();
    if (words.size() < 2)
        return std::nullopt;
    const QString verb = keyOf(words.first());
    static const QSet<QString> moves{"verschieb", "verschiebe", "schieb", "schiebe", "leg", "lege", "pack", "packe", "tu", "tue",
                                     "beweg", "bewege", "bring", "bringe"};
    static const QSet<QString> copies{"kopier", "kopiere"};
    static const QSet<QString> places{"in", "nach", "auf", "zu", "ins", "zum", "zur"};
    static const QSet<QString> sources{"aus", "von", "vom"};
    if (moves.contains(verb) || copies.contains(verb)) {
        // Into the folder the last place word names; out of the one "aus" or "von" names.
        qsizetype to = -1;
        std::optional<QString> destination;
        // Runs backwards and stops at index 2, because word 0 is the verb and at least one word
        // must remain as the subject. In "verschiebe den Mietvertrag aus Downloads in die
        // Dokumente", "in" at index 5 leads to Documents, so `to` is 5. A place word whose rest
        // names no folder is passed over.
        for (qsizetype i = words.size() - 2; i >= 2 && !destination; --i) {
            if (places.contains(keyOf(words.at(i))) && (destination = folderNamed(words, i + 1)))
                to = i;
        }
        if (!destination)
            return std::nullopt;
        qsizetype from = -1;
        std::optional<QString> source;
        for (qsizetype i = 2; i < to && !source; ++i) {
            // The list is cut at `to` so that the source folder is its last word, as folderNamed
            // requires. In "kopiere den Brief von Anna auf den Schreibtisch", "Anna" is no folder,
            // so "von Anna" stays in the subject: "copy the Brief von Anna to Desktop".
            if (sources.contains(keyOf(words.at(i))))
                if ((source = folderNamed(words.mid(0, to), i + 1)))
                    from = i;
        }
        const QString subject = phrase(words, 1, from >= 0 ? from : to);
        if (subject.isEmpty())
            return std::nullopt;
        QString english = (copies.contains(verb) ? QStringLiteral("copy ") : QStringLiteral("move ")) + subject;
        if (source)
            english += QStringLiteral(" from ") + *source;
        return english + QStringLiteral(" to ") + *destination;
    }
    static const QSet<QString> renames{"benenn", "benenne", "nenn", "nenne"};
    if (renames.contains(verb)) {
        // "benenne den Mietvertrag in Mietvertrag alt um", "benenne den Mietvertrag um in …".
        QStringList said = words;
        if (keyOf(said.last()) == QLatin1String("um"))
            said.removeLast();
        qsizetype into = -1;
        // Searches from the end, so the last "in" or "zu" splits old name from new, and an earlier
        // one stays part of the old name. Starting at the last word but one leaves at least one
        // word for the new name.
        for (qsizetype i = said.size() - 2; i >= 1 && into < 0; --i)
            if (keyOf(said.at(i)) == QLatin1String("in") || keyOf(said.at(i)) == QLatin1String("zu"))
                into = i;
        if (into < 0)
            return std::nullopt;
        QStringList before = said.mid(1, into - 1);
        if (!before.isEmpty() && keyOf(before.last()) == QLatin1String("um"))
            before.removeLast();
        const QString subject = phrase(before, 0, before.size());
        // Joined as typed, without phrase: the new name keeps its punctuation, and an article in
        // it is not translated.
        const QString name = said.mid(into + 1).join(QLatin1Char(' '));
        if (subject.isEmpty() || name.isEmpty())
            return std::nullopt;
        return QStringLiteral("rename ") + subject + QStringLiteral(" to ") + name;
    }
    // Where it is: "wo ist mein Mietvertrag", "wo habe ich die Bootspapiere hingelegt", "finde
    // meine Steuererklärung".
    const QString second = keyOf(words.at(1));
    // Only what is the user's, or plainly a file: "wo ist der nächste Supermarkt" asks after no
    // file, nor does "suche im Internet nach …".
    // A thing named by an article ("finde die Bootspapiere") is read too, when nothing after it
    // says where or what for: whether it is a file, what is there tells.
    const auto theirs = [&words](qsizetype from) {
        static const QSet<QString> owned{"mein", "meine", "meinen", "meinem", "meiner", "unser", "unsere", "unseren", "unserem"};
        static const QSet<QString> files{"datei", "dateien", "dokument", "dokumente", "pdf", "foto", "fotos", "bild", "bilder"};
        static const QSet<QString> articles{"den", "die", "das", "der"};
        static const QSet<QString> relating{"nach", "im", "in", "auf", "fur", "uber", "von", "zu", "zum", "zur", "bei", "mit", "am"};
        if (from < words.size() && owned.contains(keyOf(words.at(from))))
            return true;
        for (qsizetype i = from; i < words.size(); ++i)
            if (files.contains(keyOf(words.at(i))))
                return true;
        if (from >= words.size() || !articles.contains(keyOf(words.at(from))) || words.size() - from > 4)
            return false;
        for (qsizetype i = from; i < words.size(); ++i)
            if (relating.contains(keyOf(words.at(i))))
                return false;
        return true;
    };
    if (verb == QLatin1String("wo")) {
        static const QSet<QString> is{"ist", "sind", "liegt", "liegen", "steckt", "stecken"};
        static const QSet<QString> put{"hingelegt", "gespeichert", "abgelegt", "hingetan", "gelassen", "hin", "abgespeichert",
                                       "gelegt", "getan"};
        if (is.contains(second) && theirs(2))
            return QStringLiteral("where is ") + phrase(words, 2, words.size());
        if ((second == QLatin1String("habe") || second == QLatin1String("hab")) && words.size() > 3
            && keyOf(words.at(2)) == QLatin1String("ich")) {
            qsizetype end = words.size();
            while (end > 3 && put.contains(keyOf(words.at(end - 1))))
                --end;
            return QStringLiteral("where did I put ") + phrase(words, 3, end);
        }
        if (second == QLatin1String("finde") && words.size() > 3 && keyOf(words.at(2)) == QLatin1String("ich") && theirs(3))
            return QStringLiteral("where is ") + phrase(words, 3, words.size());
        return std::nullopt;
    }
    static const QSet<QString> finds{"finde", "such", "suche", "durchsuche"};
    if (finds.contains(verb) && theirs(1))
        return QStringLiteral("find ") + phrase(words, 1, words.size());
    static const QSet<QString> opens{"offne", "oeffne", "offnen"};
    if (opens.contains(verb) && theirs(1))
        return QStringLiteral("open ") + phrase(words, 1, words.size());
    return std::nullopt;
}

}  // namespace ploxen::GermanFileCommands
