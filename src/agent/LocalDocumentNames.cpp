#include "agent/LocalDocumentNames.h"

#include "platform/PdfText.h"
#include "platform/Regex.h"
#include "text/Diacritics.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <mutex>

namespace ploxen::LocalDocumentNames {

namespace {

// A walk stops after this many entries, and lists at most this many documents: a home of that
// size is read in a few milliseconds, a bigger one only so far.
constexpr int kMostEntriesWalked = 6000;
constexpr int kMostDocuments = 2000;
// How deep below each folder the walk goes.
constexpr int kDeepestLevel = 3;
// How long a listing stands for the questions that follow it, while the folders it watches are
// unchanged: the three folders and those right in them, whose times change as a file comes or goes
// there. A file that comes deeper down is seen once this has passed.
constexpr qint64 kListingLifetimeMs = 3000;
constexpr int kMostWatchedFolders = 64;
// How long one listing may spend reading the names files give themselves: the ones it did not
// get to are named by their file names this time, and read by the listings after it.
constexpr qint64 kOwnNamesBudgetMs = 150;
// How much of a text document its title is looked for in.
constexpr qint64 kTitleBytes = 16 * 1024;

const QSet<QString>& documentSuffixes()
{
    static const QSet<QString> suffixes{"pdf",  "txt",  "md",   "markdown", "rtf", "doc",  "docx", "odt", "html", "htm", "eml",
                                        "csv",  "xlsx", "xls",  "ods",      "pptx", "ppt", "odp",  "epub", "pages", "numbers", "key"};
    return suffixes;
}

// Words that name nothing in particular: those of a question's frame, and those any document may
// be called.
const QSet<QString>& unnamingWords()
{
    static const QSet<QString> words{
        // Asking.
        "what", "whats", "when", "where", "which", "who", "whom", "whose", "why", "how", "is", "are", "was", "were", "be", "been",
        "being", "do", "does", "did", "done", "can", "could", "would", "will", "should", "shall", "may", "might", "must", "have",
        "has", "had", "having", "tell", "me", "say", "said", "saying", "write", "wrote", "written", "mention", "mentioned", "according",
        "going", "based", "per", "called", "named", "call", "name", "about", "regarding", "concerning", "find", "know", "let", "please",
        "thanks", "thank", "you", "give", "get", "got", "read", "check", "look", "see", "show", "explain", "remind", "want", "need",
        // Linking.
        "the", "a", "an", "and", "or", "but", "of", "in", "on", "at", "to", "for", "from", "by", "with", "into", "onto", "over",
        "under", "as", "than", "then", "that", "this", "these", "those", "there", "here", "it", "its", "they", "them", "their",
        "we", "us", "our", "ours", "my", "mine", "your", "yours", "his", "her", "him", "she", "he", "i", "im", "ive", "id", "if",
        "so", "not", "no", "yes", "any", "some", "all", "every", "each", "which", "just", "also", "too", "very", "much", "many",
        "more", "most", "one", "ones", "up", "out", "off", "again", "still", "next", "last", "first", "new", "old",
        // Keeping.
        "downloaded", "download", "saved", "save", "kept", "keep", "stored", "store", "scanned", "printed", "received", "sent",
        "put", "filed", "attached", "got",
        // What any document is.
        "file", "document", "doc", "pdf", "copy", "final", "draft", "version", "scan", "untitled", "img", "image", "photo",
        "screenshot", "page", "pages", "text", "note", "data", "export", "download", "backup", "temp", "tmp", "folder",
        // German frames.
        "was", "wann", "wer", "wie", "welche", "welcher", "der", "die", "das", "den", "dem", "des", "ein", "eine", "einen", "und",
        "oder", "mein", "meine", "meinem", "meinen", "ich", "ist", "sind", "steht", "laut", "im", "in", "auf", "zu", "von", "mit",
        "datei", "dokument"};
    return words;
}

QString singular(const QString& word)
{
    if (word.size() > 4 && word.endsWith(QLatin1String("ies")))
        return word.left(word.size() - 3) + QLatin1Char('y');
    if (word.size() > 3 && word.endsWith(QLatin1Char('s')) && !word.endsWith(QLatin1String("ss")) && !word.endsWith(QLatin1String("us")))
        return word.chopped(1);
    return word;
}

// A file name's words apart: "TenantsMeeting_2026-03" reads "Tenants Meeting 2026 03".
QString spacedName(const QString& name)
{
    static const Regex camel(QStringLiteral(R"((\p{Ll})(\p{Lu}))"));
    return camel.replace(name, QStringLiteral("$1 $2"));
}

// The heading a text document gives itself, its "Title:" and "Subject:" lines, a web page's title.
QStringList textTitles(const QString& path, const QString& suffix)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString head = QString::fromUtf8(file.read(kTitleBytes));
    QStringList titles;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) {
        static const Regex title(QStringLiteral(R"((?is)<title[^>]*>(.*?)</title>)"));
        if (const std::optional<RegexMatch> match = title.firstMatch(head))
            titles << match->captured(1).simplified();
        return titles;
    }
    static const Regex labelled(QStringLiteral(R"((?im)^(?:title|subject|betreff|re)\s*:\s*(.+)$)"));
    for (const RegexMatch& match : labelled.allMatches(head.left(4000)))
        titles << match.captured(1).simplified();
    if (suffix != QLatin1String("eml") && suffix != QLatin1String("csv")) {
        for (const QString& line : head.split(QLatin1Char('\n'))) {
            QString heading = line.trimmed();
            while (heading.startsWith(QLatin1Char('#')) || heading.startsWith(QLatin1Char('=')))
                heading = heading.mid(1).trimmed();
            if (heading.isEmpty())
                continue;
            // A first line of a dozen words at most is the document's heading.
            if (heading.size() <= 120 && heading.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() <= 12)
                titles << heading;
            break;
        }
    }
    return titles;
}

// The words of a text of three letters or more, lower-cased and folded, numbers left out.
QStringList plainWords(const QString& text)
{
    static const Regex separators(QStringLiteral(R"([^\p{L}\p{N}]+)"));
    QStringList words;
    const QString folded = withoutDiacritics(spacedName(text).toLower()).replace(QStringLiteral("'s"), QString());
    for (const QString& part : separators.replace(folded, QStringLiteral(" ")).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part.size() >= 3 && !std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c.isDigit(); }))
            words << part;
    }
    return words;
}

struct OwnNames {
    QDateTime modified;
    qint64 size = -1;
    QStringList names;
};

// A listed document with the naming words of each of its names, whether that name is one word
// alone, and whether that word is a plural ("minutes").
struct Listed {
    Document document;
    QList<QStringList> words;
    QList<bool> oneWord;
    QList<bool> plural;
};

// The listing, and the names each file gives itself as it was when last read.
struct Cache {
    std::mutex lock;
    QString home;
    QElapsedTimer listedAt;
    QList<std::pair<QString, QDateTime>> watched;
    QList<Listed> listing;
    QHash<QString, OwnNames> ownNames;
};

Cache& cache()
{
    static Cache shared;
    return shared;
}

// Called with the cache locked. Only what is known already once `mayRead` is false.
QStringList ownNamesOf(Cache& c, const QFileInfo& info, bool mayRead)
{
    const QString path = info.absoluteFilePath();
    const auto known = c.ownNames.constFind(path);
    if (known != c.ownNames.constEnd() && known->modified == info.lastModified() && known->size == info.size())
        return known->names;
    if (!mayRead)
        return {};
    const QString suffix = info.suffix().toLower();
    QStringList names;
    if (suffix == QLatin1String("pdf")) {
        if (const std::optional<PdfText::Info> pdf = PdfText::info(path)) {
            for (const QString& name : {pdf->title, pdf->subject}) {
                if (!name.isEmpty())
                    names << name;
            }
        }
    } else if (QSet<QString>{"txt", "md", "markdown", "eml", "html", "htm", "csv"}.contains(suffix)) {
        names = textTitles(path, suffix);
    }
    c.ownNames.insert(path, OwnNames{info.lastModified(), info.size(), names});
    return names;
}

}  // namespace

QStringList namingWords(const QString& text)
{
    QStringList words;
    for (const QString& part : plainWords(text)) {
        const QString word = singular(part);
        if (!unnamingWords().contains(part) && !unnamingWords().contains(word) && !words.contains(word))
            words << word;
    }
    return words;
}

namespace {

// The listing of `home`, read again once it is a few seconds old.
QList<Listed> listed(const QString& home)
{
    Cache& c = cache();
    const std::lock_guard<std::mutex> held(c.lock);
    const auto unchanged = [&c] {
        return std::all_of(c.watched.cbegin(), c.watched.cend(),
                           [](const auto& folder) { return QFileInfo(folder.first).lastModified() == folder.second; });
    };
    if (c.home == home && c.listedAt.isValid() && c.listedAt.elapsed() < kListingLifetimeMs && unchanged())
        return c.listing;
    QList<std::pair<QString, QDateTime>> watched;
    for (const char* folder : {"Desktop", "Documents", "Downloads"}) {
        const QString root = QDir(home).filePath(QString::fromLatin1(folder));
        watched.append({root, QFileInfo(root).lastModified()});
        for (const QFileInfo& inside : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
            if (watched.size() < kMostWatchedFolders)
                watched.append({inside.absoluteFilePath(), inside.lastModified()});
        }
    }
    QList<Listed> listing;
    int walked = 0;
    QElapsedTimer reading;
    reading.start();
    for (const char* folder : {"Desktop", "Documents", "Downloads"}) {
        const QString root = QDir(home).filePath(QString::fromLatin1(folder));
        if (!QFileInfo(root).isDir())
            continue;
        const int rootDepth = QDir::cleanPath(root).count(QLatin1Char('/'));
        QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext() && walked < kMostEntriesWalked && listing.size() < kMostDocuments) {
            const QString path = it.next();
            ++walked;
            const QFileInfo info = it.fileInfo();
            if (info.isDir() || info.isSymLink() || info.fileName().startsWith(QLatin1Char('.'))
                || QDir::cleanPath(path).count(QLatin1Char('/')) - rootDepth > kDeepestLevel || path.contains(QStringLiteral("/.")))
                continue;
            if (!documentSuffixes().contains(info.suffix().toLower()))
                continue;
            Listed document{Document{path, {info.completeBaseName()}}, {}, {}};
            document.document.names += ownNamesOf(c, info, reading.elapsed() < kOwnNamesBudgetMs);
            for (const QString& name : document.document.names) {
                const QStringList plain = plainWords(name);
                document.words << namingWords(name);
                document.oneWord << (plain.size() == 1);
                document.plural << (plain.size() == 1 && singular(plain.first()) != plain.first());
            }
            listing.append(document);
        }
    }
    c.home = home;
    c.watched = watched;
    c.listing = listing;
    c.listedAt.start();
    return listing;
}

}  // namespace

QList<Document> documents(const QString& home)
{
    QList<Document> documents;
    for (const Listed& document : listed(home))
        documents << document.document;
    return documents;
}

namespace {

// Every word of a text, lower-cased and folded, short ones included: what stands before a name.
QStringList allWords(const QString& text)
{
    static const Regex separators(QStringLiteral(R"([^\p{L}\p{N}']+)"));
    return separators.replace(withoutDiacritics(text.toLower()), QStringLiteral(" ")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Whether the text says a document's one-word name as what any thing of that kind is, not as the
// user's own document: after "a", "any", "every" and their like, an adjective or two between ("what
// should a good resume include"), or, where the name is no plural, in the plural ("what do resumes
// usually say"). "my resume", "the resume" and the name said bare are the document's. (A name of
// more words said so is what the question is about: "what did they say about a courtesy car".)
bool saidOfAnyThingOfItsKind(const QStringList& said, const QStringList& named, bool plural)
{
    static const QSet<QString> indefinite{"a", "an", "any", "every", "each", "another", "such", "some"};
    static const QSet<QString> definite{"my", "the", "this", "that", "our", "your", "his", "her", "their", "mine", "these", "those"};
    constexpr qsizetype kWordsBefore = 3;
    for (qsizetype at = 0; at < said.size(); ++at) {
        const QString word = said.at(at);
        if (!named.contains(singular(word)))
            continue;
        if (!plural && singular(word) != word)
            return true;
        for (qsizetype before = at - 1; before >= 0 && before >= at - kWordsBefore; --before) {
            const QString& earlier = said.at(before);
            if (definite.contains(earlier))
                return false;
            if (indefinite.contains(earlier))
                return true;
            if (!named.contains(singular(earlier)) && unnamingWords().contains(earlier))
                break;
        }
        return false;
    }
    return false;
}

}  // namespace

std::optional<QString> namedDocument(const QString& text, const QString& home)
{
    const QStringList asked = namingWords(text);
    if (asked.isEmpty())
        return std::nullopt;
    const QSet<QString> words(asked.cbegin(), asked.cend());
    const QStringList said = allWords(text);
    for (const Listed& document : listed(home)) {
        for (qsizetype name = 0; name < document.words.size(); ++name) {
            const QStringList& named = document.words.at(name);
            qsizetype matched = 0;
            for (const QString& word : named)
                matched += words.contains(word) ? 1 : 0;
            // One word names a document only when it is all its name ("minutes.pdf"), and long
            // enough not to be any word: "meeting notes" is named by more than "meeting".
            const bool oneWord = matched == 1 && named.size() == 1 && document.oneWord.at(name) && named.first().size() >= 5;
            if (matched >= 2 || (oneWord && !saidOfAnyThingOfItsKind(said, named, document.plural.at(name))))
                return document.document.path;
        }
    }
    return std::nullopt;
}

}  // namespace ploxen::LocalDocumentNames
