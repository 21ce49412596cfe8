#include "text/MultilingualCommandLexicon.h"

#include "platform/Regex.h"
#include "text/CommandPaddingNormalizer.h"
#include "text/TextTools.h"

#include <QSet>

#include <algorithm>

namespace ploxen::MultilingualCommandLexicon {

namespace {

QStringList lexiconList(std::initializer_list<const char*> phrases)
{
    QStringList out;
    for (const char* phrase : phrases)
        out << QString::fromUtf8(phrase);
    return out;
}

}  // namespace

const QStringList& researchPhrases()
{
    static const QStringList phrases = lexiconList(
        {"research", "look up", "latest news", "find papers", "research this", "write research article", "write a research article",
         "run research", "do research", "recherche", "rechercher", "cherche sur le web", "dernieres nouvelles", "dernieres infos",
         "fais des recherches", "fais une recherche", "cherche et resume", "cherche et résume", "investiga", "investigar",
         "busca en la web", "busca en internet", "ultimas noticias", "haz una investigacion", "haz investigación", "investiga esto",
         "busca y resume"});
    return phrases;
}

const QStringList& fileSearchPhrases()
{
    static const QStringList phrases = lexiconList(
        {"on my mac", "on this mac", "on my computer", "on this computer", "on my desktop", "on this desktop", "on the desktop",
         "search on my desktop", "search my desktop", "find in my desktop", "find files on my desktop", "finde dateien auf dem desktop",
         "suche auf meinem desktop", "suche in meinem desktop", "in documents", "in downloads", "find file", "find files", "find a file",
         "search for file", "search for files", "search files", "search my files", "open file", "open folder", "locate file", "where is",
         "file called", "folder called", "find in files", "find in file", "my documents", "mein rechner", "mein mac", "mein desktop",
         "auf meinem rechner", "in meinen dokumenten", "in meinen downloads", "suche datei", "suche nach datei", "suche nach dokumenten",
         "suche im desktop", "durchsuche den desktop", "durchsuche mein desktop", "datei suchen", "dateien suchen", "finde mir",
         "find mich", "wo liegt", "dateipfad", "wo ist die datei", "sur mon mac", "sur mon bureau", "dans mes documents",
         "dans mes telechargements", "cherche un fichier", "cherche des fichiers", "trouve un fichier", "trouve des fichiers",
         "ouvre le dossier", "ouvre le fichier", "ou est le fichier", "en mi mac", "en mi escritorio", "en mis documentos",
         "en mis descargas", "busca un archivo", "busca archivos", "encuentra un archivo", "encuentra archivos", "abre la carpeta",
         "abre el archivo", "donde esta el archivo"});
    return phrases;
}

const QStringList& fetchPhrases()
{
    static const QStringList phrases = lexiconList(
        {"search the web", "search web", "browse this page", "open this website", "open website", "open site", "open link",
         "look up on the web", "find in web", "search in web", "fetch this page", "web search", "live search", "research this",
         "look up", "search the latest", "webseite", "website", "internet", "browse", "webseite offnen", "webseite öffnen",
         "seite öffnen", "cherche sur le web", "cherche en ligne", "ouvre ce site", "ouvre cette page", "parcourir cette page",
         "recherche web", "sur internet", "busca en la web", "busca en internet", "abre este sitio", "abre esta pagina",
         "abre este enlace", "busqueda web", "buscar en la web", "buscar en internet"});
    return phrases;
}

bool containsAny(const QString& text, const QStringList& phrases)
{
    if (text.isEmpty())
        return false;
    for (const QString& phrase : phrases) {
        if (text.contains(phrase))
            return true;
    }
    return false;
}

namespace {

QSet<QString> lexiconSet(std::initializer_list<const char*> words)
{
    QSet<QString> set;
    for (const char* word : words)
        set.insert(QString::fromUtf8(word));
    return set;
}

// Words that name no one a message goes to: the speaker, the assistant, a pointer, a preposition.
const QSet<QString>& messageNoRecipient()
{
    static const QSet<QString> words = lexiconSet({"me", "us", "you", "him", "her", "them", "it", "this", "that", "these", "those",
                                                   "myself", "yourself", "from", "of", "in", "on", "for", "with", "about", "and", "or",
                                                   "is", "was", "are", "a", "an", "to", "into", "back", "box", "field", "size",
                                                   "mir", "mich", "uns", "dir", "dich", "euch", "ihm", "ihnen", "es", "das", "dies"});
    return words;
}

// Words that begin a message rather than go on naming its recipient: what introduces it, a
// courtesy, a greeting, a first person or a question.
const QSet<QString>& messageOpeningWords()
{
    static const QSet<QString> words = lexiconSet(
        {"saying", "that", "about", "regarding", "re", "thanks", "thank", "thx", "cheers", "sorry", "please", "pls", "hi", "hello", "hey",
         "congrats", "congratulations", "happy", "good", "well", "welcome", "love", "i", "i'm", "im", "i'll", "i've", "i'd", "we", "we're",
         "we'll", "you're", "see", "can", "could", "would", "will", "are", "is", "do", "don't", "dont", "did", "what", "where", "when",
         "how", "why", "running", "on", "at", "in", "just", "let's", "lets", "the", "a", "an", "to", "no", "yes", "ok", "okay", "call",
         "meet", "dinner", "lunch", "great", "nice", "awesome", "sure", "yeah", "yep", "almost", "leaving", "back", "home", "be",
         "don’t", "i’m", "i’ll", "we’re", "let’s"});
    return words;
}

// Words that begin a message said to a name without a word introducing it ("tell Anna thanks"):
// a courtesy or a greeting. Other words after "tell" and a name say what to tell ("tell Anna
// the news").
const QSet<QString>& messageCourtesyOpenings()
{
    static const QSet<QString> words = lexiconSet({"thanks", "thank", "thx", "cheers", "sorry", "hi", "hello", "hey", "congrats",
                                                   "congratulations", "happy", "good", "well", "welcome", "love"});
    return words;
}

const QSet<QString>& messageDeterminers()
{
    static const QSet<QString> words = lexiconSet({"my", "our", "the", "your", "his", "her", "meiner", "meinem", "meinen", "unserer",
                                                   "unserem", "unseren", "deiner", "deinem", "dem", "der", "den"});
    return words;
}

struct LexiconWord {
    qsizetype start = 0;
    qsizetype end = 0;
    QString bare;         // lower case, without the marks around it
    bool setOff = false;  // a comma, colon or dash right after it
    bool capitalised = false;
};

QList<LexiconWord> lexiconWords(const QString& text)
{
    static const Regex word(QStringLiteral("\\S+"));
    QList<LexiconWord> words;
    for (const RegexMatch& match : word.allMatches(text)) {
        const QString raw = match.captured(0);
        LexiconWord w{match.start(), match.end(), TextTools::trimmedOfPunctuation(raw).toLower(), false, false};
        w.setOff = raw.endsWith(QLatin1Char(',')) || raw.endsWith(QLatin1Char(':')) || raw.endsWith(QLatin1Char(';'))
                   || raw.endsWith(u'\u2014') || raw.endsWith(QLatin1Char('-'));
        const QString trimmed = TextTools::trimmedOfPunctuation(raw);
        w.capitalised = !trimmed.isEmpty() && trimmed.at(0).isUpper();
        if (!w.bare.isEmpty())
            words.push_back(w);
    }
    return words;
}

// How many words from `from` name the recipient: a name of one to three capitalised words ("Anna
// Lee"), "my", "the" or "our" with up to two words ("the whole team"), or one word; none when the
// first of them names no one. A mark after a word ends the name there.
qsizetype recipientLength(const QList<LexiconWord>& words, qsizetype from, qsizetype limit)
{
    if (from >= limit)
        return 0;
    const auto endsName = [&](qsizetype at) { return at >= limit || messageOpeningWords().contains(words[at].bare); };
    if (messageDeterminers().contains(words[from].bare)) {
        if (words[from].setOff || endsName(from + 1))
            return 0;
        return !words[from + 1].setOff && !endsName(from + 2) ? 3 : 2;
    }
    if (messageNoRecipient().contains(words[from].bare) || messageOpeningWords().contains(words[from].bare))
        return 0;
    // A name said in lower case is one the recogniser knows as a word: a family word or a role
    // ("text mum ..."); any other lower-case word after "text" is no one ("text formatting").
    static const QSet<QString> people = lexiconSet({"mum", "mom", "mummy", "mommy", "mother", "dad", "daddy", "father", "mama", "papa",
                                                    "grandma", "granny", "grandpa", "grandad", "nan", "nana", "sis", "bro", "brother",
                                                    "sister", "wife", "husband", "boss", "honey", "babe", "uncle", "aunt", "auntie",
                                                    "everyone", "everybody", "team"});
    if (!words[from].capitalised && !people.contains(words[from].bare))
        return 0;
    qsizetype length = 1;
    if (words[from].capitalised) {
        while (length < 3 && !words[from + length - 1].setOff && !endsName(from + length) && words[from + length].capitalised)
            ++length;
    }
    return length;
}

// The message's words after the recipient: without the word that introduces them ("saying",
// "that", a colon). "saying that it works" says "that it works", as a message's connector reads.
std::optional<QString> messageWords(const QString& text, qsizetype from)
{
    static const Regex lead(QStringLiteral("^[\\s,:;\\-\u2014]*(?:(?:saying|that\\s+says)\\b|that\\b|dass\\b)?[\\s,:;\\-\u2014]*"),
                            Regex::CaseInsensitive);
    const QString rest = TextTools::trimmed(lead.replaceFirst(text.mid(from), QString()));
    if (rest.isEmpty())
        return std::nullopt;
    return rest;
}

}  // namespace

namespace {

// A German imperative is said with its -e and without it ("merke dir", "merk dir"): a phrase
// written "merk(e) dir" stands for both, the longer first.
QStringList withGermanImperatives(const QStringList& phrases)
{
    QStringList out;
    for (const QString& phrase : phrases) {
        if (!phrase.contains(QLatin1String("(e)"))) {
            out << phrase;
            continue;
        }
        out << QString(phrase).replace(QLatin1String("(e)"), QLatin1String("e")) << QString(phrase).remove(QLatin1String("(e)"));
    }
    return out;
}

}  // namespace

const QStringList& noteOpenings()
{
    static const QStringList openings = withGermanImperatives(lexiconList(
        {"brain dump for", "brain dump about", "brain-dump", "braindump", "brain dump", "save a note to remember", "save a note for",
         "save a note", "make a note of", "make a note", "take a not for", "take a note for", "save this as note", "save as note",
         "take a note", "write this down", "note to self", "note to remember", "save note", "schreib(e) dir auf", "mach(e) eine notiz",
         "notiz fur", "notiz für", "speicher(e) eine notiz", "notier(e) dir", "merk(e) dir", "notitz", "notiz",
         // The everyday ones.
         "take note of", "take note", "take a quick note", "make a quick note", "jot this down", "jot that down", "jot it down",
         "jot down", "write that down", "write it down", "write down", "note down", "put this in my notes", "put that in my notes",
         "put it in my notes", "add this to my notes", "add that to my notes", "add it to my notes", "add to my notes", "add a note",
         "create a new note", "create a note", "create new note", "create note", "write a note", "new note", "prends une note",
         "cree une note", "crée une note", "crea una nota", "note"}));
    return openings;
}

bool isEverydayNoteOpening(const QString& opening)
{
    static const QSet<QString> everyday = [] {
        const QStringList& all = noteOpenings();
        return QSet<QString>(all.begin() + all.indexOf(QStringLiteral("take note of")), all.end());
    }();
    return everyday.contains(opening);
}

namespace {

// The marks a note's words are set off by, and the blanks around them.
const QString& noteEdges()
{
    static const QString edges = QStringLiteral(".,:;-\u2014 \t\n\r");
    return edges;
}

bool isNoteBoundary(QChar c)
{
    return c.isSpace() || noteEdges().contains(c);
}

// The English openings whose request may go on with the words that introduce what the note says
// ("make a note that ...", "add a note saying ...", "take a note that says ...").
bool introducesNoteWording(const QString& opening)
{
    static const QSet<QString> openings = lexiconSet(
        {"save a note", "make a note", "take a note", "note to self", "save note", "take note", "take a quick note", "make a quick note",
         "jot down", "write down", "note down", "add a note", "new note", "create a note", "create a new note", "create new note",
         "create note", "write a note", "note"});
    return openings.contains(opening);
}

}  // namespace

namespace {

// "merk dir bitte, dass ...", "merk dir doch mal: ...", "make a note please that ...": the courtesy
// said right after the opening is the request's, not the note's. After a colon or a dash it is
// what the note says ("note: please call Tom back").
QString withoutCourtesyAfterOpening(const QString& said)
{
    static const Regex courtesy(QStringLiteral("^(?:[ \\t]*,)?[ \\t]+(?:(?:bitte|please|mal|doch|kurz)(?=[\\s.,:;!\u2014-]|$)[ \\t]*,?)+"),
                                Regex::CaseInsensitive);
    const std::optional<RegexMatch> match = courtesy.firstMatch(said);
    return match ? said.mid(match->end()) : said;
}

}  // namespace

QString noteWordsAfter(const QString& opening, const QString& said)
{
    QString words = TextTools::trimmedOf(withoutCourtesyAfterOpening(said), noteEdges());
    if (opening == QLatin1String("note") && words.startsWith(QLatin1String("dass "), Qt::CaseInsensitive))
        words = TextTools::trimmedOf(words.mid(4), noteEdges());
    if (introducesNoteWording(opening))
        words = TextTools::trimmedOf(noteWording(words), noteEdges());
    return TextTools::trimmed(words);
}

std::optional<NoteOpening> noteOpening(const QString& command)
{
    const QString text = TextTools::trimmedOf(command, noteEdges());
    const QString lowered = text.toLower();
    for (const QString& opening : noteOpenings()) {
        if (!lowered.startsWith(opening))
            continue;
        if (lowered.size() != opening.size() && !isNoteBoundary(lowered.at(opening.size())))
            continue;
        // Lower-casing may change a text's length: the opening is as many characters long in the
        // text as in its lower form.
        const qsizetype characters = TextTools::graphemeCount(lowered.left(opening.size()));
        return NoteOpening{opening, noteWordsAfter(opening, text.mid(TextTools::leadingGraphemes(text, characters).size()))};
    }
    return std::nullopt;
}

std::optional<NoteOpening> noteOpeningNearStart(const QString& command)
{
    const QString text = TextTools::trimmedOf(command, noteEdges());
    const QString lowered = text.toLower();
    for (const QString& opening : noteOpenings()) {
        if (isEverydayNoteOpening(opening))
            continue;
        const qsizetype at = lowered.indexOf(opening);
        if (at < 0 || TextTools::graphemeCount(lowered.left(at)) > kNoteOpeningNearStart)
            continue;
        const qsizetype end = at + opening.size();
        if ((at > 0 && !isNoteBoundary(lowered.at(at - 1))) || (end < lowered.size() && !isNoteBoundary(lowered.at(end))))
            continue;
        const qsizetype characters = TextTools::graphemeCount(lowered.left(end));
        return NoteOpening{opening, noteWordsAfter(opening, text.mid(TextTools::leadingGraphemes(text, characters).size()))};
    }
    return std::nullopt;
}

namespace {

// Where a to-do is put: a preposition and the name of a to-do list, each language with its own.
const QString& toDoListPattern()
{
    static const QString list = QStringLiteral(
        R"((?:(?:to|on|onto|in|into)\s+(?:(?:(?:my|the|our|your|a)\s+)?(?:(?:to-?do|to\s+do|task|tasks)\s+list|to-?dos?|tasks)"
        R"(|list\s+of\s+(?:tasks|to-?dos|things\s+to\s+do)|things[ -]to[ -]do\s+list)|(?:my|the|our|your)\s+to\s+dos?))"
        R"(|(?:[aà]|sur|dans)\s+(?:ma|la|notre)\s+liste\s+(?:de\s+t[aâ]ches|des\s+t[aâ]ches|de\s+choses\s+[aà]\s+faire|to-?do))"
        R"(|(?:a|en)\s+(?:mi|la|nuestra)\s+lista\s+de\s+(?:tareas|pendientes|cosas\s+por\s+hacer)))");
    return list;
}

// A to-do's noun ("to-do", "task", "tâche", "tarea"), not the list of them.
const QString& toDoNounPattern()
{
    static const QString noun = QStringLiteral(R"((?:to-?do|to\s+do|task|t[aâ]che|tarea)(?:\s+item)?(?!\s*-?\s*lists?\b)(?![\p{L}\p{N}-]))");
    return noun;
}

// A time said after the list names when the to-do is for ("... to my to-do list for Friday").
const QString& toDoTimeTail()
{
    static const QString tail = QStringLiteral(R"((?:\s+((?:for(?!\s+(?:me|us)\b)|by|on|before|until|today|tomorrow|tonight|this|next)\b[^\n]{0,40}?))?)");
    return tail;
}

// Words that only point at something said before: no to-do of their own.
bool onlyPoints(const QString& words)
{
    static const QSet<QString> pointing = lexiconSet({"this", "that", "it", "these", "those", "them", "the selection", "selected text",
                                                      "the selected text", "ça", "ca", "ceci", "cela", "esto", "eso"});
    return pointing.contains(TextTools::lowered(words));
}

QString toDoWordsCleaned(QString words)
{
    static const QString edges = QStringLiteral(".,:;!?-\u2013\u2014 \t\n\r\"'\u201C\u201D\u2018\u2019`");
    return TextTools::trimmedOf(words, edges);
}

// The words after the last statement that ends before them: a sentence ended by its mark (a short
// capitalised word's full stop, "Dr." or "St.", ends none), or a clause ended by ", so".
QString withoutAStatementBefore(const QString& words)
{
    static const Regex statement(QStringLiteral(R"(^.*(?:(?-i:(?<!\b\p{Lu}\p{Ll}{0,2}))[.!?;]\s+|,\s*(?:and\s+)?so\s+))"),
                                 Regex::CaseInsensitive | Regex::DotMatchesLineSeparators);
    const QString rest = statement.replaceFirst(words, QString());
    return rest.trimmed().isEmpty() ? words : rest;
}

// The to-do without the speaker's saying that it is to be done: "I need to remember to renew the
// car tax" is "renew the car tax", as are "I've got to ...", "we must ...", "don't let me forget
// to ..." and "remind me to ...", which ask for nothing the to-do holds.
QString withoutTheNeed(const QString& words)
{
    // Blanks or a comma between the words: a filler said inside them leaves its comma ("I, uh,
    // need to ...").
    static const Regex need(
        QStringLiteral(R"(^(?:(?:i|we)(?:\s*['\u2019](?:ve|d|ll)|[\s,]+will|[\s,]+would)?[\s,]+(?:(?:really|still|also|just|definitely)[\s,]+)?)"
                       R"((?:need|have|has|got|must(?:n['\u2019]?t)?|should|ought|gotta|want)(?:[\s,]+to)?[\s,]+)"
                       R"(|(?:don['\u2019]?t|do[\s,]+not)[\s,]+let[\s,]+(?:me|us)[\s,]+forget[\s,]+(?:to[\s,]+)?|remind[\s,]+(?:me|us)[\s,]+to[\s,]+)?)"
                       R"((?:(?:remember|(?:not[\s,]+)?forget)[\s,]+to[\s,]+)?)"),
        Regex::CaseInsensitive);
    const QString bare = need.replaceFirst(words, QString());
    return bare.isEmpty() ? words : bare;
}

}  // namespace

namespace {

// What is said after a request for a to-do that asks nothing more: "... for me", "... please",
// "... too".
const QString& toDoEnd()
{
    static const QString end = QStringLiteral(R"((?:[\s,]+(?:for\s+(?:me|us)|please|too|as\s+well))*[\s.!?]*$)");
    return end;
}

const QString& toDoAddVerb()
{
    static const QString verb = QStringLiteral(
        R"((?:add|put|pop|stick|throw|write(?:\s+down)?|jot(?:\s+down)?|note\s+down|place|include|append|ajoute[rz]?|mets|mettre|a[ñn]ade|agrega|pon)\s+)");
    return verb;
}

// A request for a to-do that points back at what was said before it: "add it as a task", "can you
// put that on my to-do list", "make it a task".
const QString& toDoOfWhatWasSaid()
{
    static const QString request = QStringLiteral(R"((?:(?:and|so|then|please|can|could|would|will|you|just|maybe)\s+)*)")
                                   + QStringLiteral(R"((?:(?:save|set|log|make|keep)\s+|)") + toDoAddVerb() + QStringLiteral(R"())")
                                   + QStringLiteral(R"((?:it|that|this|them|those)\s+(?:(?:as\s+)?(?:an?\s+)?(?:new\s+)?)") + toDoNounPattern()
                                   + QStringLiteral(R"(|)") + toDoListPattern() + QStringLiteral(R"())") + toDoEnd();
    return request;
}

// The to-do said before a request that points back at it, as said: without the padding around
// it, a statement before it or the speaker's saying that it is to be done.
QString toDoSaidBefore(const QString& before)
{
    return toDoWordsCleaned(withoutTheNeed(toDoWordsCleaned(withoutAStatementBefore(CommandPaddingNormalizer::commandText(before)))));
}

}  // namespace

std::optional<QString> toDoWords(const QString& command, const QString& said)
{
    // The forms, most specific first; group 1 is the to-do, group 2 a time said after the list.
    static const QList<Regex> forms = [] {
        const QString& list = toDoListPattern();
        const QString& noun = toDoNounPattern();
        const QString& tail = toDoTimeTail();
        const QString& end = toDoEnd();
        const QString& addVerb = toDoAddVerb();
        const auto form = [](const QString& pattern) { return Regex(pattern, Regex::CaseInsensitive); };
        return QList<Regex>{
            // "I need to remember to renew the car tax, add it as a task", "pick up the dry cleaning -
            // can you put that on my to-do list": the to-do said first, then asked for as "it". Read
            // first: "put the bins out, add it to my to-do list" is no to-do "the bins out, add it".
            form(QStringLiteral(R"(^(.+?)(?:\s*[,;:.!?\-\u2013\u2014]+\s*|\s+)())") + toDoOfWhatWasSaid()),
            // "add to my to-do list: call Anna", "put a task on my to-do list - call Anna".
            form(QStringLiteral("^") + addVerb + QStringLiteral(R"((?:(?:an?|une|una)\s+(?:new\s+)?)" ) + noun
                 + QStringLiteral(R"(\s+)?)") + list + QStringLiteral(R"(\s*[:,\-\u2013\u2014]?\s+(.+?)())") + end),
            // "add pick up stamps to my to-do list", "put oat milk on the task list for Friday".
            form(QStringLiteral("^") + addVerb + QStringLiteral(R"((.+?)\s+)") + list + tail + end),
            // "add call the bank as a task", "save renew the passport as a to-do".
            form(QStringLiteral(R"(^(?:add|put|save|set|log|make|create|keep|write\s+down|jot\s+down)\s+(.+?)\s+as\s+(?:an?\s+)?(?:new\s+)?)")
                 + noun + tail + end),
            // "create a to-do: pick up stamps", "add a task to call the vet", "new task renew passport",
            // "crée une tâche : payer le loyer", "añade una tarea: comprar pan".
            form(QStringLiteral(R"(^(?:(?:create|make|add|set\s+up|cr[ée]e[rz]?|ajoute[rz]?|crea|a[ñn]ade|agrega)\s+)"
                                R"((?:(?:an?|one|another|une|una)\s+)?(?:new\s+|nouvelle\s+|nueva\s+)?|(?:new|nouvelle|nueva)\s+))")
                 + noun
                 + QStringLiteral(R"((?:\s*[:\-\u2013\u2014]\s*|\s+(?:to|for|called|named|titled|that\s+says|saying|about|pour|de|para)\s+|\s+)(.+?)())") + end),
            // "to-do: pick up stamps", "task - call the vet".
            form(QStringLiteral(R"(^)") + noun + QStringLiteral(R"(\s*[:\-\u2013\u2014]\s*(.+?)())") + end),
        };
    }();
    const QString text = TextTools::trimmed(command);
    if (text.isEmpty())
        return std::nullopt;
    for (const Regex& form : forms) {
        const std::optional<RegexMatch> match = form.firstMatch(text);
        if (!match || !match->hasGroup(1))
            continue;
        QString words = &form == &forms.first() ? toDoSaidBefore(match->captured(1)) : toDoWordsCleaned(withoutTheNeed(toDoWordsCleaned(match->captured(1))));
        if (words.isEmpty() || onlyPoints(words))
            break;
        if (match->hasGroup(2) && match->length(2) > 0)
            words += QLatin1Char(' ') + toDoWordsCleaned(match->captured(2));
        return words;
    }
    // "... . Save that as a to-do": the command alone points back, at the words said before it,
    // which the command was cut from as a sentence of their own.
    static const Regex pointing(QStringLiteral("^") + toDoOfWhatWasSaid(), Regex::CaseInsensitive);
    if (said.isEmpty() || !pointing.matches(text))
        return std::nullopt;
    const QStringList opening = text.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 2);
    const Regex start(QStringLiteral(R"((?<![\p{L}\p{N}]))") + Regex::escapedPattern(opening.join(QLatin1Char(' '))) + QStringLiteral(R"((?![\p{L}\p{N}]))"),
                      Regex::CaseInsensitive);
    const QList<RegexMatch> found = start.allMatches(said);
    if (found.isEmpty())
        return std::nullopt;
    const QString words = toDoSaidBefore(said.left(found.constLast().start()));
    if (words.isEmpty() || onlyPoints(words))
        return std::nullopt;
    return words;
}

bool asksToAdd(const QString& command)
{
    static const Regex adding(
        QStringLiteral(R"(^(?:add|put|pop|stick|throw|jot|note\s+down|write\s+down|insert|include|append|create|save|set\s+up|schedule)"
                       R"(|ajoute[rz]?|mets|cr[ée]e[rz]?|a[ñn]ade|agrega|pon|crea|f[üu]ge?|setz[e]?|trag[e]?|erstell[e]?|notier[e]?)(?![\p{L}\p{N}]))"),
        Regex::CaseInsensitive);
    return adding.matches(TextTools::trimmed(command));
}

bool tellsSomeone(const QString& text)
{
    static const Regex tell(QStringLiteral(R"((?<![\p{L}\p{N}])tell(?![\p{L}\p{N}])(?!\s+(?:me|us|myself|ourselves|you|yourself|yourselves)(?![\p{L}\p{N}])))"),
                            Regex::CaseInsensitive);
    return tell.matches(text);
}

const QStringList& noteWordingLeads()
{
    static const QStringList leads = [] {
        QStringList list = lexiconList({"that says", "which says", "that reads", "which reads", "that goes", "which goes",
                                        "that should say", "that just says", "that simply says", "saying that", "saying", "stating",
                                        "to say", "with the words", "with the text", "that"});
        std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        return list;
    }();
    return leads;
}

QString noteWording(const QString& words)
{
    static const Regex lead = [] {
        QStringList escaped;
        for (const QString& phrase : noteWordingLeads()) {
            QStringList words;
            for (const QString& word : phrase.split(QLatin1Char(' ')))
                words << Regex::escapedPattern(word);
            escaped << words.join(QStringLiteral("\\s+"));
        }
        return Regex(QStringLiteral("^\\s*(?:") + escaped.join(QLatin1Char('|')) + QStringLiteral(")(?:\\s*[:,\\-\u2014]+)?\\s+(?=\\S)"),
                     Regex::CaseInsensitive);
    }();
    const std::optional<RegexMatch> match = lead.firstMatch(words);
    if (!match)
        return words;
    const QString rest = TextTools::trimmed(words.mid(match->end()));
    return rest.isEmpty() ? words : rest;
}

namespace {

// The German forms of a message to a name, as German speakers say them (an imperative with or
// without its -e): "schreib Anna eine Nachricht, dass ...", "schick meiner Mutter eine kurze SMS:
// ...", the name standing before the message's noun; "schreib Anna, dass ...", "sag Tom Bescheid,
// dass ...", whose words must then follow as a message's do. Sets where the name stands and where
// the message's words begin; `nameStart` stays -1 where the words are none of these.
void germanMessageToName(const QList<LexiconWord>& words, qsizetype& nameStart, qsizetype& nameLength, qsizetype& wordsFrom, bool& needsLead)
{
    static const QSet<QString> writeVerbs = lexiconSet({"schreib", "schreibe", "schick", "schicke", "sende"});
    static const QSet<QString> tellVerbs = lexiconSet({"sag", "sage", "schreib", "schreibe"});
    static const QSet<QString> articles = lexiconSet({"eine", "ne", "'ne", "einen", "ein"});
    static const QSet<QString> sizes = lexiconSet({"kurze", "kurzes", "kleine", "schnelle", "knappe"});
    static const QSet<QString> nouns = lexiconSet({"nachricht", "textnachricht", "sms", "whatsapp", "whatsapp-nachricht", "mail", "e-mail",
                                                   "email", "zeile"});
    const qsizetype n = words.size();
    const QString& verb = words[0].bare;
    if (words[0].setOff)
        return;
    // "eine kurze Nachricht" from `at`: where it ends, or -1.
    const auto nounEnd = [&](qsizetype at) -> qsizetype {
        if (at < n && articles.contains(words[at].bare))
            ++at;
        if (at < n && sizes.contains(words[at].bare))
            ++at;
        return at < n && nouns.contains(words[at].bare) ? at + 1 : -1;
    };
    if (writeVerbs.contains(verb)) {
        for (qsizetype length = 1; length <= 3 && 1 + length < n; ++length) {
            if (messageNoRecipient().contains(words[length].bare) || articles.contains(words[length].bare))
                break;
            if (const qsizetype end = nounEnd(1 + length); end > 0) {
                nameStart = 1;
                nameLength = recipientLength(words, 1, 1 + length) == 0 ? 0 : length;
                wordsFrom = end;
                return;
            }
        }
    }
    if (!tellVerbs.contains(verb) || words[1].bare == QLatin1String("bescheid"))
        return;
    // The name is the capitalised words after the verb ("Tom Becker"), or after a determiner
    // ("meiner Schwester"), up to a mark, "Bescheid" or "dass".
    qsizetype length = messageDeterminers().contains(words[1].bare) && !words[1].setOff ? 1 : 0;
    const qsizetype first = length;
    while (length < 3 && 1 + length < n && words[1 + length].capitalised && words[1 + length].bare != QLatin1String("bescheid")) {
        ++length;
        if (words[length].setOff)
            break;
    }
    if (length == first)
        return;
    if (length == 0 || recipientLength(words, 1, 1 + length) == 0)
        return;
    nameStart = 1;
    nameLength = length;
    wordsFrom = 1 + length;
    if (wordsFrom < n && words[wordsFrom].bare == QLatin1String("bescheid") && !words[wordsFrom - 1].setOff)
        ++wordsFrom;
    needsLead = true;
}

}  // namespace

std::optional<MessageToName> messageToName(const QString& command)
{
    const QString text = TextTools::trimmed(command);
    const QList<LexiconWord> words = lexiconWords(text);
    if (words.size() < 2)
        return std::nullopt;
    static const QSet<QString> messageVerbs = lexiconSet({"text", "message", "msg", "sms", "whatsapp", "ping"});
    static const QSet<QString> sendVerbs = lexiconSet({"send", "shoot", "drop", "write"});
    static const QSet<QString> messageNouns = lexiconSet({"text", "message", "msg", "line", "whatsapp", "sms"});
    static const QSet<QString> sizes = lexiconSet({"quick", "short", "little", "brief"});
    const QString& verb = words[0].bare;
    const qsizetype n = words.size();
    qsizetype nameStart = -1;
    qsizetype nameLength = 0;
    qsizetype wordsFrom = -1;
    bool needsLead = false;
    // The words "a quick text" from `at`: where they end, or -1.
    const auto messageNounEnd = [&](qsizetype at) -> qsizetype {
        if (at < n && (words[at].bare == QLatin1String("a") || words[at].bare == QLatin1String("an")))
            ++at;
        if (at < n && sizes.contains(words[at].bare))
            ++at;
        return at < n && messageNouns.contains(words[at].bare) ? at + 1 : -1;
    };
    if (messageVerbs.contains(verb)) {
        // "text Jonas ...", "text to Jonas ..."; "Message: ..." names no one.
        if (words[0].setOff)
            return std::nullopt;
        nameStart = words[1].bare == QLatin1String("to") ? 2 : 1;
        nameLength = recipientLength(words, nameStart, n);
    } else if (verb == QLatin1String("tell")) {
        // "tell Anna that ...": what follows the name must be the message's own words.
        nameStart = 1;
        nameLength = recipientLength(words, nameStart, n);
        needsLead = true;
    } else if (sendVerbs.contains(verb)) {
        if (const qsizetype nounEnd = messageNounEnd(1); nounEnd > 0) {
            // "send a text to Jonas ...".
            if (nounEnd < n && words[nounEnd].bare == QLatin1String("to")) {
                nameStart = nounEnd + 1;
                nameLength = recipientLength(words, nameStart, n);
            }
        } else {
            // "send Jonas a text ...": the name is what stands before the message's noun.
            for (qsizetype length = 1; length <= 3 && 1 + length < n; ++length) {
                if (messageNoRecipient().contains(words[length].bare) && words[length].bare != QLatin1String("a")
                    && words[length].bare != QLatin1String("an"))
                    break;
                if (const qsizetype end = messageNounEnd(1 + length); end > 0) {
                    nameStart = 1;
                    nameLength = recipientLength(words, 1, 1 + length) == 0 ? 0 : length;
                    wordsFrom = end;
                    break;
                }
            }
        }
    }
    if (nameStart < 0)
        germanMessageToName(words, nameStart, nameLength, wordsFrom, needsLead);
    if (nameStart < 0 || nameLength == 0)
        return std::nullopt;
    const qsizetype nameEnd = nameStart + nameLength;
    if (wordsFrom < 0)
        wordsFrom = nameEnd;
    if (needsLead) {
        if (wordsFrom >= n)
            return std::nullopt;
        const QString& next = words[wordsFrom].bare;
        if (next != QLatin1String("that") && next != QLatin1String("saying") && next != QLatin1String("dass")
            && !words[wordsFrom - 1].setOff && !messageCourtesyOpenings().contains(next))
            return std::nullopt;
    }
    MessageToName message;
    message.recipient = TextTools::trimmedOfPunctuation(text.mid(words[nameStart].start, words[nameEnd - 1].end - words[nameStart].start));
    if (wordsFrom < n)
        message.body = messageWords(text, words[wordsFrom - 1].end);
    return message;
}

std::optional<MessageToName> messageToNameSaid(const QString& said)
{
    return messageToName(CommandPaddingNormalizer::commandText(said));
}

}  // namespace ploxen::MultilingualCommandLexicon
