#include "text/CodeSwitchingDetector.h"

#include "text/TextTools.h"

#include <QSet>
#include <QStringList>

namespace ploxen::CodeSwitchingDetector {

namespace {

const QSet<QString>& commonEnglishInGerman()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word :
             {"app", "apps", "software", "hardware", "code", "coding", "bug", "bugs", "feature", "features", "release",
              "releases", "update", "updates", "download", "downloads", "upload", "uploads", "link", "links", "file", "files",
              "folder", "folders", "cloud", "server", "servers", "website", "websites", "browser", "login", "logout",
              "password", "username", "email", "emails", "mail", "mails", "spam", "wifi", "bluetooth", "streaming", "podcast",
              "podcasts", "commit", "commits", "push", "pull", "merge", "branch", "branches", "deploy", "deployment", "review",
              "reviews", "sprint", "sprints", "backlog", "ticket", "tickets", "issue", "issues", "debug", "frontend", "backend",
              "fullstack", "api", "apis", "sdk", "meeting", "meetings", "call", "calls", "deadline", "deadlines", "feedback",
              "workflow", "workflows", "team", "teams", "manager", "managers", "client", "clients", "user", "users", "admin",
              "admins", "boss", "project", "projects", "task", "tasks", "report", "reports", "presentation", "presentations",
              "brainstorming", "briefing", "debriefing", "onboarding", "cool", "nice", "awesome", "crazy", "weird", "busy",
              "ready", "okay", "ok", "sorry", "thanks", "please", "sure", "fine", "like", "likes", "post", "posts", "share",
              "shares", "follow", "follower", "followers", "chat", "chats", "message", "messages", "story", "stories",
              "status", "online", "offline", "cancelled", "canceled", "approved", "requested", "uploaded", "downloaded",
              "linked", "shared", "posted", "liked", "followed", "updated", "merged", "deployed", "reviewed", "fixed"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

const QSet<QString>& germanArticles()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word : {"der",    "die",    "das",    "den",    "dem",    "des",   "ein",    "eine",   "einen",
                                 "einem",  "eines",  "kein",   "keine",  "keinen", "keinem", "keines", "mein",  "meine",
                                 "meinen", "meinem", "meines", "dein",   "deine",  "deinen", "deinem", "deines", "sein",
                                 "seine",  "seinen", "seinem", "seines", "ihr",    "ihre",   "ihren",  "ihrem", "ihres",
                                 "unser",  "unsere", "unseren", "unserem", "unseres"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

// Words that follow a determiner without being a noun: pronouns ("das ich lese"), verb forms
// ("das ist gut"), particles, conjunctions, prepositions and number words. They keep their case.
const QSet<QString>& germanNonNounWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char16_t* word : {
                 // pronouns
                 u"ich", u"du", u"er", u"sie", u"es", u"wir", u"ihr", u"mich", u"dich", u"sich", u"uns", u"euch", u"mir",
                 u"dir", u"ihm", u"ihn", u"ihnen", u"man", u"jemand", u"niemand", u"etwas", u"nichts", u"alles", u"alle",
                 u"jeder", u"jede", u"jedes", u"jeden", u"dies", u"diese", u"dieser", u"dieses", u"diesen", u"was", u"wer",
                 u"wen", u"wem", u"welche", u"welcher", u"welches", u"selbst", u"selber",
                 // verb forms
                 u"ist", u"sind", u"war", u"waren", u"bin", u"bist", u"seid", u"wäre", u"wären", u"sei", u"gewesen",
                 u"hat", u"habe", u"hast", u"haben", u"hatte", u"hatten", u"hätte", u"hätten", u"habt", u"wird", u"werden",
                 u"wurde", u"wurden", u"würde", u"würden", u"werde", u"wirst", u"kann", u"kannst", u"können", u"konnte",
                 u"konnten", u"könnte", u"könnten", u"muss", u"musst", u"müssen", u"musste", u"mussten", u"müsste",
                 u"müssten", u"soll", u"sollst", u"sollen", u"sollte", u"sollten", u"will", u"willst", u"wollen", u"wollte",
                 u"wollten", u"darf", u"dürfen", u"durfte", u"dürfte", u"mag", u"mögen", u"möchte", u"möchten", u"geht",
                 u"ging", u"gibt", u"gab", u"macht", u"machte", u"kommt", u"kam", u"sagt", u"sagte", u"sieht", u"sah",
                 u"steht", u"stand", u"liegt", u"lag", u"heißt", u"hieß", u"bleibt", u"blieb", u"weiß", u"wusste",
                 u"findet", u"fand", u"passt", u"läuft", u"klingt", u"funktioniert", u"braucht", u"brauchen",
                 u"gehört", u"kostet", u"dauert", u"stimmt", u"reicht", u"zeigt", u"hilft",
                 // particles, adverbs and conjunctions
                 u"nicht", u"auch", u"noch", u"schon", u"nur", u"sehr", u"so", u"dann", u"da", u"hier", u"dort", u"jetzt",
                 u"immer", u"nie", u"wieder", u"gerade", u"bereits", u"eben", u"halt", u"ja", u"nein", u"doch", u"mal",
                 u"gar", u"ganz", u"zu", u"aber", u"und", u"oder", u"denn", u"weil", u"dass", u"ob", u"wenn", u"als",
                 u"wie", u"wo", u"wann", u"warum", u"sondern", u"bitte", u"gern", u"gerne", u"vielleicht", u"wirklich",
                 u"natürlich", u"eigentlich", u"heute", u"morgen", u"gestern", u"bald", u"oft", u"selten", u"genau",
                 u"eher", u"etwa", u"fast", u"kaum", u"mehr", u"meist", u"meistens", u"sofort", u"später", u"vorher",
                 u"nachher", u"damit", u"dabei", u"dafür", u"davon", u"darauf", u"darin", u"daran", u"dazu", u"deshalb",
                 u"trotzdem", u"also", u"sowie",
                 // prepositions
                 u"an", u"am", u"auf", u"aus", u"bei", u"beim", u"durch", u"für", u"gegen", u"hinter", u"in", u"im",
                 u"mit", u"nach", u"neben", u"ohne", u"seit", u"über", u"um", u"unter", u"von", u"vom", u"vor",
                 u"während", u"wegen", u"zwischen", u"bis", u"ab", u"zum", u"zur",
                 // number words
                 u"zwei", u"drei", u"vier", u"fünf", u"sechs", u"sieben", u"acht", u"neun", u"zehn", u"elf", u"zwölf",
                 u"beiden", u"beide", u"paar", u"einzige", u"einzigen"})
            set.insert(QString::fromUtf16(word));
        return set;
    }();
    return words;
}

// Declined forms of common adjectives ("die neue version"): the noun comes after them.
bool isCommonGermanAdjective(const QString& lower)
{
    static const QSet<QString> stems = [] {
        QSet<QString> set;
        for (const char16_t* stem :
             {u"neu", u"alt", u"groß", u"gross", u"größt", u"klein", u"kleinst", u"gut", u"besser", u"best", u"schlecht",
              u"erst", u"zweit", u"dritt", u"viert", u"letzt", u"nächst", u"ganz", u"ander", u"viel", u"wenig", u"richtig",
              u"falsch", u"wichtig", u"wichtigst", u"schön", u"lang", u"kurz", u"hoh", u"niedrig", u"neuest", u"jung",
              u"schnell", u"langsam", u"einfach", u"schwer", u"leicht", u"rot", u"blau", u"grün", u"gelb", u"schwarz",
              u"weiß", u"gleich", u"eigen", u"ähnlich", u"aktuell", u"heutig", u"morgig", u"gestrig", u"früh",
              u"spät", u"offen", u"fertig", u"bisherig", u"folgend", u"gesamt", u"komplett", u"voll", u"leer",
              u"nett", u"lieb", u"toll", u"wunderbar", u"schlimm", u"teuer", u"teur", u"billig", u"günstig", u"deutsch",
              u"englisch", u"international", u"technisch", u"neuen", u"einzeln", u"weit", u"nah", u"genau", u"klar"})
            set.insert(QString::fromUtf16(stem));
        return set;
    }();
    if (stems.contains(lower))
        return true;
    for (const char* ending : {"e", "en", "em", "er", "es"}) {
        const QLatin1String e(ending);
        if (lower.size() > e.size() + 1 && lower.endsWith(e) && stems.contains(lower.chopped(e.size())))
            return true;
    }
    return false;
}

// A word the determiner rule may give a capital: its letters are all lower case.
bool isAllLowerCase(const QString& core)
{
    bool anyLetter = false;
    for (const QChar c : core) {
        if (c.isUpper() || c.isTitleCase())
            return false;
        anyLetter = anyLetter || c.isLetter();
    }
    return anyLetter && core.at(0).isLetter();
}

// Space separators and the tab cut words; line breaks do not.
bool codeSwitchingIsWordSeparator(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

struct PunctuationSplit {
    QString prefix;
    QString core;
    QString suffix;
};

// Single-code-point punctuation characters at either end, by user-perceived character.
PunctuationSplit extractPunctuation(const QString& word)
{
    const QStringList characters = TextTools::graphemes(word);
    auto isPunctuationCharacter = [](const QString& character) {
        const char32_t c = TextTools::firstCodePoint(character);
        const qsizetype width = QChar::requiresSurrogates(c) ? 2 : 1;
        return character.size() == width && TextTools::isPunctuation(c);
    };
    qsizetype start = 0;
    qsizetype end = characters.size();
    while (start < end && isPunctuationCharacter(characters[start]))
        ++start;
    while (end > start && isPunctuationCharacter(characters[end - 1]))
        --end;
    return {characters.mid(0, start).join(QString()), characters.mid(start, end - start).join(QString()),
            characters.mid(end).join(QString())};
}


}  // namespace

QString preserveCodeSwitching(const QString& text, const QString& primaryLanguage)
{
    if (primaryLanguage != QLatin1String("de") && primaryLanguage != QLatin1String("auto"))
        return text;
    QStringList emitted;
    qsizetype start = 0;
    // The word just emitted was a determiner, or a declined adjective or number word after one:
    // the next word is the noun the determiner introduces.
    bool nounExpected = false;
    // The word after the one being handled: "einen größeren Raum" says its noun with its capital,
    // and the word before it is the noun's adjective, not a noun.
    QString nextWord;
    auto handleWord = [&](const QString& word) {
        if (word.isEmpty())
            return;
        const PunctuationSplit split = extractPunctuation(word);
        const QString lowerCore = split.core.toLower();
        const bool afterDeterminer = nounExpected;
        nounExpected = false;
        // An English loan word keeps the form it was written in: after a determiner it is a German
        // noun ("das Meeting"), elsewhere it is left to the sentence rules.
        if (commonEnglishInGerman().contains(lowerCore)) {
            emitted << word;
            return;
        }
        if (germanArticles().contains(lowerCore)) {
            emitted << word;
            // "Ich will das. Morgen …": a determiner that ends a clause introduces nothing.
            nounExpected = split.suffix.isEmpty();
            return;
        }
        // Only a word in lower case gets a capital, and only its first letter ("die USA" and
        // "ein iPhone" stay); pronouns, verbs and particles after "das" or "die" stay as they are
        // ("das ist gut", "das ich lese").
        if (afterDeterminer && !split.core.isEmpty() && isAllLowerCase(split.core) && !germanNonNounWords().contains(lowerCore)) {
            const PunctuationSplit next = extractPunctuation(nextWord);
            const bool nounFollows = split.suffix.isEmpty() && next.prefix.isEmpty() && !next.core.isEmpty()
                                     && (next.core.at(0).isUpper() || next.core.at(0).isTitleCase());
            if (nounFollows) {
                emitted << word;
                return;
            }
            if (isCommonGermanAdjective(lowerCore)) {
                emitted << word;
                nounExpected = split.suffix.isEmpty();
                return;
            }
            emitted << split.prefix + TextTools::withUppercasedFirst(split.core) + split.suffix;
            return;
        }
        emitted << word;
    };
    QStringList words;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || codeSwitchingIsWordSeparator(text.at(i))) {
            words << text.mid(start, i - start);
            start = i + 1;
        }
    }
    for (qsizetype i = 0; i < words.size(); ++i) {
        // The next word that is one: separators in a run leave empty pieces.
        nextWord.clear();
        for (qsizetype k = i + 1; k < words.size() && nextWord.isEmpty(); ++k)
            nextWord = words[k];
        handleWord(words[i]);
    }
    return emitted.join(QLatin1Char(' '));
}

}  // namespace ploxen::CodeSwitchingDetector
