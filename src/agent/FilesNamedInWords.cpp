#include "agent/FilesNamedInWords.h"

#include "text/Diacritics.h"

#include <QSet>

#include <algorithm>

namespace ploxen::FilesNamedInWords {

namespace {

const QSet<QString>& wordsNamingNoFile()
{
    static const QSet<QString> words{
        // Articles, pronouns, amounts, linking words.
        "the", "a", "an", "my", "your", "our", "his", "her", "their", "this", "that", "these", "those", "all", "every", "each", "both",
        "any", "some", "of", "one", "ones", "it", "them", "everything", "stuff", "thing", "things", "and", "too", "also", "for", "me",
        "with", "without", "from", "in", "on", "into", "onto", "to", "at", "by", "about", "other", "same", "whole", "single", "just",
        "again", "up", "out", "away", "over", "back", "here", "there", "now", "please", "i", "you", "we", "is", "are", "was", "were",
        "called", "named", "titled", "labelled", "labeled", "target", "destination", "inside", "containing", "contains",
        // Kinds of file and folders.
        "file", "files", "document", "documents", "doc", "docs", "docx", "pdf", "pdfs", "image", "images", "photo", "photos", "picture",
        "pictures", "pic", "pics", "screenshot", "screenshots", "scan", "jpg", "jpgs", "jpeg", "jpegs", "png", "pngs", "text", "txt",
        "markdown", "md", "csv", "json", "spreadsheet", "spreadsheets", "word", "folder", "folders", "directory",
        // Which one: the newest.
        "new", "latest", "newest", "recent", "most", "last",
        // The request's own verbs.
        "find", "search", "look", "locate", "open", "read", "show", "list", "copy", "move", "rename", "duplicate", "put",
        // German: articles, pronouns, linking words, kinds of file, the verbs.
        "der", "die", "das", "den", "dem", "des", "ein", "eine", "einen", "einem", "einer", "eines", "mein", "meine", "meinen",
        "meinem", "meiner", "meines", "dein", "deine", "deinen", "unser", "unsere", "unseren", "ihr", "ihre", "sein", "seine", "mir",
        "mich", "bitte", "mal", "noch", "auch", "alle", "alles", "beide", "diese", "dieser", "dieses", "diesen", "auf", "im", "am",
        "ins", "vom", "von", "nach", "zu", "zum", "zur", "aus", "mit", "und", "oder", "um", "datei", "dateien", "dokument",
        "dokumente", "ordner", "verzeichnis", "verzeichnisse", "bild", "bilder", "foto", "fotos", "finde", "suche", "such", "finden",
        "zeig", "zeige", "offne", "oeffne", "kopiere", "verschiebe", "benenne", "neue", "neueste", "letzte", "wieder", "zuruck", "gerade", "namens", "genannt", "heisst",
        "eben"};
    return words;
}

// Lower case and folded, letters and digits only: "Anna-CV" gives "annacv".
QString plain(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            out.append(c);
    return out;
}

QString folded(const QString& text)
{
    return plain(withoutDiacritics(text.toLower()));
}

// With the German umlauts and ß written out, as file names often have them.
QString writtenOut(const QString& text)
{
    QString out = text.toLower();
    out.replace(QStringLiteral("ä"), QStringLiteral("ae"))
        .replace(QStringLiteral("ö"), QStringLiteral("oe"))
        .replace(QStringLiteral("ü"), QStringLiteral("ue"))
        .replace(QStringLiteral("ß"), QStringLiteral("ss"));
    return plain(withoutDiacritics(out));
}

// `endings`: also the German plurals in "-e" and "-n" ("Papiere", "Tabellen"), which read
// English words short as well ("invoice" as "invoic"): for holding a word, not for looking for it.
QStringList singulars(const QString& word, bool endings = true)
{
    QStringList forms;
    if (word.size() > 4 && word.endsWith(QLatin1String("ies")))
        forms.append(word.chopped(3) + QLatin1Char('y'));
    // "boxes", "taxes", "matches", "wishes"; "notes" is "note".
    if (word.size() > 4
        && (word.endsWith(QLatin1String("ses")) || word.endsWith(QLatin1String("xes")) || word.endsWith(QLatin1String("zes"))
            || word.endsWith(QLatin1String("ches")) || word.endsWith(QLatin1String("shes"))))
        forms.append(word.chopped(2));
    if (word.size() > 3 && word.endsWith(QLatin1Char('s')) && !word.endsWith(QLatin1String("ss")) && !word.endsWith(QLatin1String("us")))
        forms.append(word.chopped(1));
    // German plurals: "Rechnungen", "Papiere".
    if (word.size() > 6 && word.endsWith(QLatin1String("en")))
        forms.append(word.chopped(2));
    if (endings && word.size() > 5 && (word.endsWith(QLatin1Char('e')) || word.endsWith(QLatin1Char('n'))))
        forms.append(word.chopped(1));
    return forms;
}

// The forms of a spoken word as it was said: folded, and with its umlauts written out.
QStringList saidForms(const QString& word)
{
    QStringList forms{folded(word)};
    const QString out = writtenOut(word);
    if (!forms.contains(out))
        forms.append(out);
    forms.removeAll(QString());
    return forms;
}

bool isWholeFileName(const QString& word)
{
    const qsizetype dot = word.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot >= word.size() - 1 || word.contains(QLatin1Char('/')))
        return false;
    const QString extension = word.mid(dot + 1);
    return extension.size() <= 5 && std::all_of(extension.cbegin(), extension.cend(), [](QChar c) { return c.isLetterOrNumber(); })
        && std::any_of(extension.cbegin(), extension.cend(), [](QChar c) { return c.isLetter(); });
}

QString withoutExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

// The words of a file's name apart: "AnnaCV_2026-v2" gives "anna", "cv", "2026", "v", "2".
QStringList nameWordsOf(const QString& name)
{
    QStringList words;
    QString current;
    const auto flush = [&] {
        if (!current.isEmpty())
            words.append(withoutDiacritics(current.toLower()));
        current.clear();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!c.isLetterOrNumber()) {
            flush();
            continue;
        }
        const QChar before = i > 0 ? name.at(i - 1) : QChar();
        const bool newWord = !current.isEmpty()
                             && ((c.isUpper() && before.isLower()) || (c.isDigit() != before.isDigit()));
        if (newWord)
            flush();
        current.append(c);
    }
    flush();
    return words;
}

struct Name {
    QStringList forms;  // the whole name, folded and written out
    QStringList words;  // its words apart
};

Name nameOf(const QString& fileName)
{
    const QString bare = withoutExtension(fileName);
    return Name{saidForms(bare), nameWordsOf(bare)};
}

bool holdsForm(const Name& name, const QString& form)
{
    if (form.isEmpty())
        return false;
    if (form.size() <= 2)
        return name.words.contains(form);
    return std::any_of(name.forms.cbegin(), name.forms.cend(), [&form](const QString& whole) { return whole.contains(form); });
}

// Whether the name holds the word as said (`asSaid`), or in any of its forms.
bool holds(const Name& name, const QString& word, bool asSaid)
{
    for (const QString& form : saidForms(word)) {
        if (holdsForm(name, form))
            return true;
        if (asSaid)
            continue;
        for (const QString& singular : singulars(form))
            if (holdsForm(name, singular))
                return true;
    }
    return false;
}

}  // namespace

bool namesNoFile(const QString& word)
{
    return wordsNamingNoFile().contains(withoutDiacritics(word.toLower())) || wordsNamingNoFile().contains(word.toLower());
}

QStringList namingWords(const QString& said)
{
    QStringList words;
    for (QString token : said.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Marks around a word are no part of it: "(report.pdf)," gives "report.pdf".
        while (!token.isEmpty() && !token.front().isLetterOrNumber())
            token.remove(0, 1);
        while (!token.isEmpty() && !token.back().isLetterOrNumber())
            token.chop(1);
        if (isWholeFileName(token)) {
            words.append(token);
            continue;
        }
        // "Anna's" is Anna's; "Boat-Papers" is two words.
        for (const QString apostrophe : {QStringLiteral("'s"), QStringLiteral("\u2019s")})
            if (token.endsWith(apostrophe, Qt::CaseInsensitive))
                token.chop(2);
        QString current;
        const auto flush = [&] {
            // "list" after a file's words is theirs ("the holiday photo list"); first, it is the
            // request's ("list my downloads").
            const bool theirs = !words.isEmpty() && current.compare(QLatin1String("list"), Qt::CaseInsensitive) == 0;
            if (current.size() > 1 && (theirs || !namesNoFile(current)))
                words.append(current);
            current.clear();
        };
        for (const QChar c : token) {
            if (c.isLetterOrNumber() || c.isMark())
                current.append(c);
            else
                flush();
        }
        flush();
    }
    return words;
}

int heldWords(const QString& fileName, const QStringList& words)
{
    QStringList whole;
    QStringList parts;
    for (const QString& word : words)
        (isWholeFileName(word) ? whole : parts).append(word);
    if (!whole.isEmpty()) {
        const bool isIt = std::any_of(whole.cbegin(), whole.cend(), [&fileName](const QString& named) {
            return fileName.compare(named, Qt::CaseInsensitive) == 0;
        });
        return isIt ? int(words.size()) : 0;
    }
    const Name name = nameOf(fileName);
    return int(std::count_if(parts.cbegin(), parts.cend(), [&name](const QString& word) { return holds(name, word, false); }));
}

bool answers(int held, qsizetype count)
{
    // "boat papers" is answered by boat-papers.pdf, never by boat-trip.txt beside it.
    return held >= 1 && qsizetype(held) * 2 > count;
}

QStringList best(const QStringList& paths, const QStringList& words)
{
    if (words.isEmpty())
        return paths;
    QList<int> held;
    int most = 0;
    for (const QString& path : paths) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        held.append(heldWords(slash < 0 ? path : path.mid(slash + 1), words));
        most = std::max(most, held.last());
    }
    QStringList found;
    if (!answers(most, words.size()))
        return found;
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (held.at(i) == most)
            found.append(paths.at(i));
    return found;
}

QStringList kindWords(const QString& said)
{
    static const QSet<QString> kinds{"file", "files", "document", "documents", "doc", "docs", "pdf", "pdfs", "image", "images",
                                     "photo", "photos", "picture", "pictures", "pic", "pics", "screenshot", "screenshots", "scan",
                                     "scans", "spreadsheet", "spreadsheets", "datei", "dateien", "dokument", "dokumente", "bild",
                                     "bilder", "foto", "fotos"};
    // Word by word, the parts of a compound too ("Foto-Liste").
    QStringList found;
    QString current;
    const auto flush = [&] {
        if (kinds.contains(folded(current)))
            found.append(current);
        current.clear();
    };
    for (const QChar c : said) {
        if (c.isLetterOrNumber() || c.isMark())
            current.append(c);
        else
            flush();
    }
    flush();
    return found;
}

QStringList bestOfKind(const QStringList& paths, const QStringList& words, const QStringList& kinds,
                       const std::function<bool(const QString& path)>& ofTheKind)
{
    const auto nameOfPath = [](const QString& path) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        return slash < 0 ? path : path.mid(slash + 1);
    };
    QStringList typed;
    for (const QString& path : paths)
        if (!ofTheKind || ofTheKind(path))
            typed.append(path);
    typed = best(typed, words);
    if (words.isEmpty() || kinds.isEmpty())
        return typed;
    const QStringList all = words + kinds;
    QSet<QString> named;
    for (const QString& path : paths)
        if (heldWords(nameOfPath(path), all) == all.size())
            named.insert(path);
    if (named.isEmpty())
        return typed;
    // Of the kind and holding every other word, a file answers the words as well as a name that
    // holds them all: the user says which one is meant.
    for (const QString& path : std::as_const(typed))
        if (heldWords(nameOfPath(path), words) == words.size())
            named.insert(path);
    QStringList found;
    for (const QString& path : paths)
        if (named.contains(path) && !found.contains(path))
            found.append(path);
    return found;
}

bool asksForSeveral(const QString& said, const QStringList& words, const QStringList& found)
{
    static const QSet<QString> several{"all", "both", "every", "each", "these", "those", "them", "alle", "beide", "samtliche",
                                       "saemtliche"};
    for (const QString& word : said.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (several.contains(folded(word)))
            return true;
    for (const QString& word : words) {
        if (isWholeFileName(word))
            continue;
        // Said in the plural: some file found holds the word only in its singular.
        for (const QString& path : found) {
            const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
            const Name name = nameOf(slash < 0 ? path : path.mid(slash + 1));
            if (!holds(name, word, true) && holds(name, word, false))
                return true;
        }
    }
    return false;
}

QStringList searchForms(const QString& word)
{
    if (isWholeFileName(word))
        return {word.toLower()};
    QStringList forms;
    for (const QString& form : saidForms(word)) {
        const QStringList shorter = singulars(form, false);
        // The shortest singular is held by every name the longer forms are.
        QString shortest = form;
        for (const QString& singular : shorter)
            if (singular.size() < shortest.size())
                shortest = singular;
        if (!forms.contains(shortest))
            forms.append(shortest);
    }
    return forms;
}

}  // namespace ploxen::FilesNamedInWords
