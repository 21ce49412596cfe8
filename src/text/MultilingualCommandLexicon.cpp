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

bool tellsSomeone(const QString& text)
{
    static const Regex tell(QStringLiteral(R"((?<![\p{L}\p{N}])tell(?![\p{L}\p{N}])(?!\s+(?:me|us|myself|ourselves|you|yourself|yourselves)(?![\p{L}\p{N}])))"),
                            Regex::CaseInsensitive);
    return tell.matches(text);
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
