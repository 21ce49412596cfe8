#include "assistant/AssistantGermanNoteMoves.h"

#include "assistant/AssistantDrawerNameParser.h"
#include "assistant/AssistantWordForms.h"
#include "platform/Regex.h"

#include <QSet>

#include <algorithm>
#include <initializer_list>

namespace ploxen::AssistantGermanNoteMoves {

namespace {

// The verbs of moving, putting and filing said first, with and without the -e of the imperative
// ("leg ... ab", "sortier ... ein": the particle comes last).
const QString kGermanMoveImperatives = QStringLiteral(
    "verschieb|verschiebe|schieb|schiebe|leg|lege|pack|packe|tu|tue|steck|stecke|sortier|sortiere|ordne|bring|bringe|verlager|verlagere|"
    "füg|füge");
// The same said last, as the infinitive of a question or a wish ("Kannst du ... verschieben?").
const QString kGermanMoveInfinitives = QStringLiteral(
    "verschieben|rüberschieben|schieben|ablegen|reinlegen|legen|reinpacken|packen|reintun|tun|reinstecken|stecken|einsortieren|"
    "sortieren|einordnen|zuordnen|bringen|verlagern|hinzufügen");
// The verb of a note said first: "Die Notiz ... kommt in Zuhause", "... gehört nach Arbeit".
const QString kGermanNoteSubjectVerbs = QStringLiteral("kommt|gehört|gehoert|soll|sollte|muss|wandert|geht");
// What a drawer is called where it is named as one: "in den Ordner Arbeit", "in die Arbeitsschublade".
const QString kGermanDrawerWords = QStringLiteral("schublade|kategorie|ordner|fach|bereich");
// A note said as a word of its own or as the end of one ("Notiz", "Notizen", "Einkaufsnotiz",
// "WLAN-Notiz"); not a file's name ("notizen.txt") and no word that goes on ("Notizbuch").
const QString kGermanNoteWord = QStringLiteral(R"([\p{L}\p{N}\-]*?notiz(?:en)?(?![\p{L}\p{N}_\-]|\.\p{L}))");

QSet<QString> germanMoveWordSet(std::initializer_list<const char*> words)
{
    QSet<QString> set;
    for (const char* word : words)
        set.insert(QString::fromUtf8(word));
    return set;
}

// Words said after the drawer's name: the verb's particle, the infinitive or participle said
// last, a courtesy.
const QSet<QString>& germanMoveTail()
{
    static const QSet<QString> words = [] {
        QSet<QString> set = germanMoveWordSet({"ab", "ein", "rein", "hinein", "rüber", "hinüber", "hin", "zu", "dazu", "hinzu", "bitte",
                                               "danke", "dankeschön", "mal", "doch", "schön", "sehr", "vielen", "dank", "verschoben", "abgelegt",
                                               "gelegt", "gepackt", "getan", "gesteckt", "einsortiert", "sortiert", "eingeordnet", "zugeordnet",
                                               "gebracht", "werden", "wird", "haben"});
        for (const QString& verb : kGermanMoveInfinitives.split(QLatin1Char('|')))
            set.insert(verb);
        return set;
    }();
    return words;
}

// Articles and possessives before a drawer's name: "in den Ordner", "in meine Schublade".
const QSet<QString>& germanMoveArticles()
{
    static const QSet<QString> words = germanMoveWordSet({"den", "die", "das", "dem", "der", "meine", "meinen", "meinem", "meiner", "mein",
                                                          "unsere", "unseren", "unserem", "unserer", "unser", "deine", "deinen", "deinem",
                                                          "deiner", "dein"});
    return words;
}

// The words a move is asked with, or names the note with ("die Notiz zum ...", "mit dem ..."), or
// points at one the chat spoke of with: none of them names a note.
const QSet<QString>& germanMoveAskingWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set = germanMoveWordSet(
            {"notiz", "notizen", "eintrag", "die", "der", "das", "den", "dem", "des", "ein", "eine", "einen", "einem", "einer", "meine", "meinen",
             "meinem", "meiner", "mein", "meines", "deine", "deinen", "deinem", "deiner", "dein", "unsere", "unser", "unseren", "unserem",
             "diese", "diesen", "diesem", "dieser", "dies", "das", "es", "sie", "ihn", "ich", "mir", "mich", "uns", "du", "dir", "über",
             "ueber", "zum", "zur", "zu", "vom", "von", "mit", "für", "wegen", "bezüglich", "betreffend", "namens", "titel", "heißt", "heisst",
             "wo", "drin", "drinsteht", "steht", "stand", "dass", "was", "in", "ins", "im", "nach", "unter", "bei", "beim", "und", "oder",
             "kannst", "könntest", "konntest", "würdest", "wurdest", "kannste", "können", "könnten", "würden", "kann", "könnte", "würde",
             "möchte", "mochte", "will", "wollte", "hätte", "lass", "gern", "gerne", "bitte", "danke", "mal", "doch", "noch", "schnell",
             "kurz", "eben", "gerade", "jetzt", "dann", "also", "ja", "ok", "okay", "hey", "hallo", "ploxen", "äh", "ähm", "öhm", "hm",
             "ab", "rein", "hinein", "rüber", "hinüber", "hin", "dazu", "hinzu", "letzte", "letzten", "neueste", "neuesten", "neue",
             "vorhin", "gemacht", "erstellt", "geschrieben", "gespeichert", "angelegt", "gezeigt", "genannt", "erwähnt", "gefunden",
             "gesagt", "andere", "anderen", "gleiche", "gleichen", "erste", "ersten"});
        for (const QString& list : {kGermanMoveImperatives, kGermanMoveInfinitives, kGermanNoteSubjectVerbs, kGermanDrawerWords})
            for (const QString& word : list.split(QLatin1Char('|')))
                set.insert(word);
        for (const QString& word : germanMoveTail())
            set.insert(word);
        return set;
    }();
    return words;
}

// The first note word of `text` that names a note there is: none that asks for a new one, said
// with "eine" or as a new one without an article ("Mach eine Notiz", "Leg eine neue Notiz an",
// "Neue Notiz ...") or with what it is to say after a colon ("Notiz: Unterlagen nach Arbeit
// bringen").
std::optional<RegexMatch> germanNoteNamed(const QString& text)
{
    static const Regex noteWord(QStringLiteral(R"((?<![\p{L}\p{N}_.\-]))") + kGermanNoteWord + QStringLiteral(R"((?!\s*[:\u2013\u2014]))"),
                                Regex::CaseInsensitive);
    static const QSet<QString> indefinite = germanMoveWordSet({"eine", "ne", "einer", "einen"});
    static const QSet<QString> fresh = germanMoveWordSet({"neue", "neuen", "weitere", "weiteren"});
    for (const RegexMatch& match : noteWord.allMatches(text)) {
        const QStringList before = AssistantWordForms::wordsOf(text.left(match.start()));
        const QStringList near = before.mid(std::max<qsizetype>(0, before.size() - 2));
        const bool asksANewOne = std::any_of(near.begin(), near.end(), [](const QString& word) { return indefinite.contains(word); })
                                 || (!near.isEmpty() && fresh.contains(near.last()) && (near.size() < 2 || !germanMoveArticles().contains(near.first())));
        if (!asksANewOne)
            return match;
    }
    return std::nullopt;
}

// Whether the words ask a move: the verb first; the note first and then its verb or the
// infinitive; a question or a wish and the infinitive last ("zu verschieben" is another request's).
bool asksAGermanMove(const QString& text, const RegexMatch& note)
{
    static const Regex imperativeFirst(QStringLiteral(R"(^(?:(?:bitte|mal|doch|jetzt|dann|und|also)[\s,]+)*(?:)") + kGermanMoveImperatives
                                           + QStringLiteral(R"()(?![\p{L}\p{N}]))"),
                                       Regex::CaseInsensitive);
    static const Regex noteFirst(QStringLiteral(R"(^(?:(?:die|meine|diese|deine|unsere|eure|letzte|neueste|neue|alte)\s+)*)") + kGermanNoteWord,
                                 Regex::CaseInsensitive);
    static const Regex askingFirst(
        QStringLiteral(R"(^(?:(?:kannst|könntest|konntest|würdest|wurdest|kannste)\s+du|(?:können|könnten|würden)\s+sie|bitte|)"
                       R"(ich\s+(?:möchte|mochte|will|würde|wurde|wollte|hätte\s+gern)|lass\s+uns)(?![\p{L}\p{N}]))"),
        Regex::CaseInsensitive);
    static const Regex infinitiveLast(QStringLiteral(R"((?<![\p{L}\p{N}])(?<!zu\s)(?:)") + kGermanMoveInfinitives
                                          + QStringLiteral(R"()(?:[\s,]+(?:bitte|danke))?[\s?.!,]*$)"),
                                      Regex::CaseInsensitive);
    static const Regex subjectVerb(QStringLiteral(R"((?<![\p{L}\p{N}])(?:)") + kGermanNoteSubjectVerbs + QStringLiteral(R"()(?![\p{L}\p{N}]))"),
                                   Regex::CaseInsensitive);
    if (imperativeFirst.matches(text))
        return true;
    if (noteFirst.matches(text))
        return subjectVerb.matches(text, note.end()) || infinitiveLast.matches(text);
    return askingFirst.matches(text) && infinitiveLast.matches(text);
}

// The known drawer `words` name: the name itself, or the name with the word for a drawer before
// or after it ("Ordner Arbeit", "Schublade namens Privat", "Arbeitsordner", "Zuhause-Schublade").
std::optional<QString> knownGermanDrawer(const QString& words, const QStringList& knownDrawers)
{
    static const Regex wordFirst(QStringLiteral(R"(^(?:)") + kGermanDrawerWords + QStringLiteral(R"()\s+(?:namens\s+)?(.+)$)"), Regex::CaseInsensitive);
    static const Regex wordLast(QStringLiteral(R"(^(.+?)(?:\s*-\s*|\s+|s)?(?:)") + kGermanDrawerWords + QStringLiteral(R"()$)"), Regex::CaseInsensitive);
    QStringList forms{words};
    for (const Regex* form : {&wordFirst, &wordLast})
        if (const std::optional<RegexMatch> match = form->firstMatch(words); match && match->hasGroup(1))
            forms.append(match->captured(1));
    for (const QString& form : forms)
        for (const QString& drawer : knownDrawers)
            if (!drawer.trimmed().isEmpty() && AssistantDrawerNameParser::namesMatch(drawer, form))
                return drawer.trimmed();
    return std::nullopt;
}

// The known drawer the words after a preposition name, the tail said after it left out ("Arbeit
// ab", "Privat verschieben?", "den Ordner Arbeit, bitte").
std::optional<QString> germanDrawerAfter(const QString& after, const QStringList& knownDrawers)
{
    static const Regex marks(QStringLiteral(R"([\s,.;:!?]+$)"));
    QStringList words = marks.replace(after, QString()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    while (!words.isEmpty()) {
        QStringList named = words;
        for (int articles = 0; articles < 2; ++articles) {
            if (const std::optional<QString> drawer = knownGermanDrawer(named.join(QLatin1Char(' ')), knownDrawers))
                return drawer;
            if (named.size() < 2 || !germanMoveArticles().contains(named.first().toLower()))
                break;
            named.removeFirst();
        }
        if (!germanMoveTail().contains(marks.replace(words.last(), QString()).toLower()))
            return std::nullopt;
        words.removeLast();
        if (!words.isEmpty())
            words.last() = marks.replace(words.last(), QString());
    }
    return std::nullopt;
}

}  // namespace

std::optional<Move> read(const QString& text, const QStringList& knownDrawers)
{
    static const Regex whiteSpace(QStringLiteral("\\s+"));
    const QString said = whiteSpace.replace(text, QStringLiteral(" ")).trimmed();
    const std::optional<RegexMatch> note = germanNoteNamed(said);
    // A file's name is a file's move, whatever else is said.
    static const Regex fileName(QStringLiteral(R"([\p{L}\p{N}_-]\.\p{L}[\p{L}\p{N}]{0,4}(?![\p{L}\p{N}]))"));
    if (!note || fileName.matches(said) || !asksAGermanMove(said, *note))
        return std::nullopt;
    // Where it goes: the last place after the note that is one of the user's drawers; "zum
    // Klempner" before it names the note.
    static const Regex place(QStringLiteral(R"((?<![\p{L}\p{N}])(?:(?:rüber|hinüber|rein|hinein)\s+)?(?:nach|in|ins|unter|zu|zum|zur|bei|beim)(?![\p{L}\p{N}]))"
                                            R"(|(?<![\p{L}\p{N}])(?:der|dem)(?=\s+(?:)")
                                + kGermanDrawerWords + QStringLiteral(R"()(?![\p{L}\p{N}])))"),
                            Regex::CaseInsensitive);
    const QList<RegexMatch> places = place.allMatches(said);
    for (auto at = places.crbegin(); at != places.crend() && at->start() >= note->end(); ++at) {
        const std::optional<QString> drawer = germanDrawerAfter(said.mid(at->end()), knownDrawers);
        if (!drawer)
            continue;
        Move move{*drawer, {}};
        for (QString word : AssistantWordForms::wordsOf(said.left(at->start()))) {
            // "Einkaufsnotiz" names the note by its "einkaufs".
            for (const QLatin1String end : {QLatin1String("notizen"), QLatin1String("notiz")}) {
                if (word.size() > end.size() && word.endsWith(end)) {
                    word.chop(end.size());
                    break;
                }
            }
            if (!germanMoveAskingWords().contains(word) && !move.naming.contains(word))
                move.naming.append(word);
        }
        return move;
    }
    return std::nullopt;
}

}  // namespace ploxen::AssistantGermanNoteMoves
