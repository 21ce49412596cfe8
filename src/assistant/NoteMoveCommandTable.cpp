#include "assistant/NoteMoveCommandTable.h"

#include "assistant/AssistantDrawerNameParser.h"
#include "assistant/AssistantWordForms.h"

#include <QByteArray>
#include <QSet>

#include <deque>

namespace ploxen::NoteMoveCommandTable {

namespace {

using CommandGrammar::Language;
using CommandGrammar::Mood;
using CommandGrammar::Phrase;
using CommandGrammar::Shape;

constexpr Language en = Language::english;
constexpr Language de = Language::german;

// A phrase as written with its place as the object (one of the drawers there are); `placeSaid`:
// it is read with its place as said too, to refuse a place that is no drawer. `ofTheNote`: it has
// no verb of moving, the note said first and where it goes ("Die Notiz … kommt in Zuhause", "I'd
// like my note about … in Ideas"): only a note called so.
struct Form {
    Language language;
    Mood mood;
    const char* form;
    QList<Shape> shapes {};
    bool placeSaid = true;
    bool ofTheNote = false;
};

std::vector<Form> forms()
{
    const QList<Shape> wish{Shape::wish};
    return {
        // English: one mood says every shape.
        {en, Mood::imperative, "move|shift|transfer|relocate ... over? to|into|in|inside|under {}"},
        {en, Mood::imperative, "put|stick|place|pop|drop ... in|into|inside|under|to {}"},
        {en, Mood::imperative, "file|sort ... under|in|into|to {}"},
        {en, Mood::imperative, "recategorize|recategorise|reclassify|categorize|categorise ... as|to|into|under {}"},
        {en, Mood::any, "... should? go|goes|belongs|belong in|into|to|under {}", {}, true, true},
        {en, Mood::any, "... in|into|under {}", wish, false, true},
        {en, Mood::any, "... moved|put|filed|shifted over? to|into|in|under {}", wish, true, true},
        {en, Mood::any, "... to go|be in|into|under {}", wish, false, true},
        // German: the imperative with its particle last, the infinitive that ends a question, a
        // wish or the note said first, the finite verb that ends a "dass" clause, and the note
        // said first with where it goes.
        {de, Mood::imperative,
         "verschieb|verschiebe|schieb|schiebe|bring|bringe|verlager|verlagere ... rüber|hinüber|rein|hinein? nach|in|ins|unter|zu|zum|zur {}"},
        {de, Mood::imperative, "leg|lege ... nach|in|ins|unter|zu|zum|zur {} ab|rein|hinein?"},
        {de, Mood::imperative, "pack|packe|tu|tue|steck|stecke ... nach|in|ins|unter|zu|zum|zur {} rein|hinein|dazu?"},
        {de, Mood::imperative, "sortier|sortiere|ordne ... in|ins|unter|bei|zu|zum|zur {} ein?"},
        {de, Mood::imperative, "ordne ... {} zu", {}, false},
        {de, Mood::infinitive, "... rüber|hinüber? nach|in|ins|unter|zu|zum|zur {} verschieben|schieben|rüberschieben|bringen|verlagern"},
        {de, Mood::infinitive,
         "... nach|in|ins|unter|zu|zum|zur {} ablegen|legen|reinlegen|packen|reinpacken|tun|reintun|stecken|reinstecken|einsortieren|sortieren|"
         "einordnen"},
        {de, Mood::infinitive, "... {} zuordnen", {}, false},
        {de, Mood::infinitive, "... in|ins|nach|unter {} haben", wish, false, true},
        {de, Mood::any, "... in|ins|nach|unter {}", wish, false, true},
        {de, Mood::finite, "... rüber|hinüber? nach|in|ins|unter|zu|zum|zur {} verschiebst|schiebst|bringst|verlagerst"},
        {de, Mood::finite,
         "... nach|in|ins|unter|zu|zum|zur {} ablegst|legst|packst|tust|steckst|einsortierst|sortierst|einordnest"},
        {de, Mood::finite, "... {} zuordnest", {}, false},
        {de, Mood::any, "... kommt|gehört|gehoert|wandert|geht|soll|muss in|ins|nach|unter|zu|zum|zur {}", {}, true, true},
    };
}

// The flag of a phrase's meaning where it moves only a note called so (`Form::ofTheNote`).
constexpr int kOfTheNote = 4;

std::vector<Phrase> phrases()
{
    // The phrases keep pointers to their forms: the forms with their place as said live as long.
    static std::deque<QByteArray> placeSaidForms;
    std::vector<Phrase> drawers;
    std::vector<Phrase> placesSaid;
    for (const Form& form : forms()) {
        const int note = form.ofTheNote ? kOfTheNote : 0;
        drawers.push_back({form.language, toADrawer | note, form.mood, form.form, form.shapes});
        if (!form.placeSaid)
            continue;
        placeSaidForms.push_back(QByteArray(form.form).replace("{}", "..."));
        placesSaid.push_back({form.language, toAPlaceSaid | note, form.mood, placeSaidForms.back().constData(), form.shapes});
    }
    // A drawer there is first: where both read the words alike, the place is that drawer.
    drawers.insert(drawers.end(), placesSaid.begin(), placesSaid.end());
    return drawers;
}

QSet<QString> keySet(std::initializer_list<const char*> words)
{
    QSet<QString> set;
    for (const char* word : words)
        set.insert(CommandGrammar::keyOf(QString::fromUtf8(word)));
    return set;
}

// What a drawer is called where it is named as one.
const QSet<QString>& drawerWords()
{
    static const QSet<QString> words = keySet({"drawer", "drawers", "category", "folder", "section", "schublade", "kategorie", "ordner",
                                               "fach", "bereich"});
    return words;
}

// The words that call a place a drawer and nothing else: a folder ("Ordner") is a file's too.
const QSet<QString>& onlyDrawerWords()
{
    static const QSet<QString> words = keySet({"drawer", "drawers", "category", "schublade", "kategorie"});
    return words;
}

constexpr const char* kDrawerWords = "drawer|drawers|category|folder|section|schublade|kategorie|ordner|fach|bereich";

// The words before a place that are not its name: articles, possessives, "named".
const QSet<QString>& placeOpeners()
{
    static const QSet<QString> words = keySet({"the", "a", "an", "my", "our", "your", "this", "that", "der", "die", "das", "den", "dem",
                                               "des", "ein", "eine", "einen", "einem", "einer", "mein", "meine", "meinen", "meinem", "meiner",
                                               "unser", "unsere", "unseren", "unserem", "unserer", "dein", "deine", "deinen", "deinem",
                                               "deiner", "named", "called", "namens"});
    return words;
}

// A single note, said as a word of its own.
const QSet<QString>& noteWords()
{
    static const QSet<QString> words = keySet({"note", "notiz", "eintrag", "memo"});
    return words;
}

// Notes, many of them: no single note's move.
const QSet<QString>& notesWords()
{
    static const QSet<QString> words = keySet({"notes", "notizen", "einträge", "memos"});
    return words;
}

// A note asked for anew: "put a note in Ideas", "Leg eine neue Notiz unter Arbeit an".
const QSet<QString>& indefinites()
{
    static const QSet<QString> words = keySet({"a", "an", "another", "eine", "ein", "einen", "einer", "ne", "weitere", "weiteren"});
    return words;
}

const QSet<QString>& fresh()
{
    static const QSet<QString> words = keySet({"new", "neue", "neuen", "neuer", "neues"});
    return words;
}

// The words that name no note: how it is asked for and pointed at ("my note about …", "die
// Notiz, wo … drinsteht", "the note you just showed me").
const QSet<QString>& notNaming()
{
    static const QSet<QString> words = keySet(
        {"i", "me", "my", "mine", "you", "the", "a", "an", "this", "that", "these", "those", "it", "its", "one", "about", "on", "regarding",
         "concerning", "re", "called", "titled", "named", "with", "which", "says", "say", "saying", "said", "reads", "of", "for", "from",
         "to", "into", "in", "inside", "over", "is", "was", "where", "there", "here", "and", "or", "our", "your", "some", "s", "d", "ll",
         "just", "made", "created", "wrote", "written", "saved", "added", "took", "taken", "last", "latest", "recent", "recently",
         "newest", "previous", "earlier", "other", "same", "first", "mentioned", "cited", "showed", "shown", "found", "above", "before",
         "got", "have", "had", "did", "do", "die", "der", "das", "den", "dem", "des", "ein", "eine", "einen", "einem", "einer", "meine",
         "meinen", "meinem", "meiner", "mein", "meines", "deine", "deinen", "deinem", "deiner", "dein", "unsere", "unser", "unseren",
         "unserem", "diese", "diesen", "diesem", "dieser", "dies", "es", "sie", "ihn", "ich", "mir", "mich", "uns", "du", "dir", "über",
         "zum", "zur", "zu", "vom", "von", "mit", "für", "wegen", "bezüglich", "betreffend", "namens", "titel", "heißt", "wo", "drin",
         "drinsteht", "steht", "stand", "dass", "was", "worin", "im", "bei", "beim", "und", "oder", "letzte", "letzten", "neueste",
         "neuesten", "vorhin", "gemacht", "erstellt", "geschrieben", "gespeichert", "angelegt", "gezeigt", "genannt", "erwähnt",
         "gefunden", "gesagt", "andere", "anderen", "gleiche", "gleichen", "erste", "ersten", "hast", "habe", "hab"});
    return words;
}

struct NoteSaid {
    QStringList naming;
    bool saysNote = false;
    bool asksANewOne = false;
};

// The note's words of `reading` from `start` to `end` (text positions).
NoteSaid noteOf(const CommandGrammar::Reading& reading, qsizetype start, qsizetype end)
{
    NoteSaid out;
    QList<qsizetype> said;
    for (qsizetype i = 0; i < reading.words.size(); ++i)
        if (reading.words.at(i).start >= start && reading.words.at(i).end <= end && !reading.words.at(i).filler)
            said << i;
    const auto add = [&out](const QString& text) {
        for (const QString& word : AssistantWordForms::wordsOf(text))
            if (!notNaming().contains(CommandGrammar::keyOf(word)) && !out.naming.contains(word))
                out.naming << word;
    };
    for (qsizetype k = 0; k < said.size(); ++k) {
        const CommandGrammar::Word& word = reading.words.at(said.at(k));
        const QString text = reading.said.mid(word.start, word.end - word.start);
        QString named = text;
        bool note = noteWords().contains(word.key);
        // "Einkaufsnotiz", "WLAN-Notizen": named by their first part.
        for (const QLatin1String ending : {QLatin1String("notizen"), QLatin1String("notiz")}) {
            if (!note && word.key.size() > ending.size() && word.key.endsWith(ending)) {
                named = text.left(text.size() - ending.size());
                note = ending.size() == 5;
                break;
            }
        }
        if (notesWords().contains(word.key))
            continue;
        if (note) {
            out.saysNote = true;
            // Asked for anew: an indefinite just before it, or "new" with no article before that;
            // or what it is to say after a colon ("Notiz: …").
            const QString before = k > 0 ? reading.words.at(said.at(k - 1)).key : QString();
            const QString twoBefore = k > 1 ? reading.words.at(said.at(k - 2)).key : QString();
            if (indefinites().contains(before) || indefinites().contains(twoBefore)
                || (fresh().contains(before) && !placeOpeners().contains(twoBefore)) || word.markAfter == QLatin1Char(':'))
                out.asksANewOne = true;
        }
        if (named != text || !note)
            add(named);
    }
    return out;
}

struct PlaceSaid {
    QString name;
    bool asDrawer = false;
};

// The place's name as said from `start` to `end`, without its article and the word for a drawer
// ("the Garage drawer", "in den Ordner Urlaub", "Urlaubsordner").
PlaceSaid placeOf(const CommandGrammar::Reading& reading, qsizetype start, qsizetype end)
{
    QList<qsizetype> said;
    for (qsizetype i = 0; i < reading.words.size(); ++i)
        if (reading.words.at(i).start >= start && reading.words.at(i).end <= end && !reading.words.at(i).filler)
            said << i;
    PlaceSaid out;
    const auto key = [&](qsizetype k) { return reading.words.at(said.at(k)).key; };
    qsizetype first = 0;
    qsizetype last = said.size() - 1;
    while (first <= last && (placeOpeners().contains(key(first)) || drawerWords().contains(key(first)))) {
        out.asDrawer = out.asDrawer || onlyDrawerWords().contains(key(first));
        ++first;
    }
    while (last >= first && drawerWords().contains(key(last))) {
        out.asDrawer = out.asDrawer || onlyDrawerWords().contains(key(last));
        --last;
    }
    // "… nach Arbeit zu verschieben": the "zu" of an infinitive that another request asks for.
    if (first > last || key(last) == u"zu")
        return {};
    const CommandGrammar::Word& from = reading.words.at(said.at(first));
    const CommandGrammar::Word& to = reading.words.at(said.at(last));
    qsizetype nameEnd = to.end;
    // "Urlaubsordner": the name before the word for a drawer.
    if (first == last) {
        for (const char* ending : {"sordner", "ordner", "sschublade", "schublade", "skategorie", "kategorie"}) {
            const QLatin1String e(ending);
            if (to.key.size() > e.size() + 2 && to.key.endsWith(e)) {
                nameEnd -= e.size();
                out.asDrawer = out.asDrawer || !e.endsWith(QLatin1String("ordner"));
                break;
            }
        }
    }
    out.name = reading.said.mid(from.start, nameEnd - from.start).trimmed();
    return out;
}

// A file's name said: "notes.txt", "bericht.pdf" are a file's move, whatever else is said.
bool namesAFile(const CommandGrammar::Reading& reading)
{
    const QList<CommandGrammar::Word>& words = reading.words;
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        const CommandGrammar::Word& next = words.at(i + 1);
        if (next.start == words.at(i).end + 1 && reading.said.at(words.at(i).end) == QLatin1Char('.') && next.key.size() <= 5
            && next.key.at(0).isLetter())
            return true;
    }
    return false;
}

}  // namespace

const CommandGrammar::Table& table()
{
    static const CommandGrammar::Table instance(phrases(), {});
    return instance;
}

QList<CommandGrammar::PresentNoun> drawerNouns(const QStringList& drawers)
{
    QList<CommandGrammar::PresentNoun> nouns;
    for (int index = 0; index < drawers.size(); ++index) {
        const CommandGrammar::Reading name = CommandGrammar::read(drawers.at(index));
        QStringList keys;
        for (const CommandGrammar::Word& word : name.words)
            keys << word.key;
        if (keys.isEmpty())
            continue;
        const QString words = keys.join(QLatin1Char(' '));
        const QString kinds = QString::fromLatin1(kDrawerWords);
        nouns << CommandGrammar::PresentNoun{index, words} << CommandGrammar::PresentNoun{index, words + QLatin1Char(' ') + kinds}
              << CommandGrammar::PresentNoun{index, kinds + QStringLiteral(" named|called|namens? ") + words};
        // "Arbeitsordner", "Zuhauseschublade".
        if (keys.size() == 1) {
            QStringList compounds;
            for (const char* kind : {"ordner", "schublade", "kategorie"})
                compounds << keys.first() + QLatin1String(kind) << keys.first() + QLatin1Char('s') + QLatin1String(kind);
            nouns << CommandGrammar::PresentNoun{index, compounds.join(QLatin1Char('|'))};
        }
    }
    return nouns;
}

std::optional<Move> read(const QString& said, const QStringList& drawers)
{
    const CommandGrammar::Reading reading = CommandGrammar::read(said);
    if (reading.words.isEmpty() || namesAFile(reading))
        return std::nullopt;
    // The drawers change seldom: their nouns are read again only when they have.
    thread_local QStringList nounsOf;
    thread_local CommandGrammar::PresentNouns nouns;
    if (nounsOf != drawers || nounsOf.isEmpty()) {
        nouns = CommandGrammar::PresentNouns(drawerNouns(drawers));
        nounsOf = drawers;
    }
    const std::optional<CommandGrammar::Match> match = table().match(reading, nouns);
    if (!match || match->carriedTexts.isEmpty())
        return std::nullopt;
    const NoteSaid note = noteOf(reading, match->carriedTexts.first().start, match->carriedTexts.first().end);
    if (note.asksANewOne || ((match->meaning & kOfTheNote) && !note.saysNote))
        return std::nullopt;
    Move move;
    move.naming = note.naming;
    move.saysNote = note.saysNote;
    if (match->meaning & toADrawer) {
        // One place: a move to two drawers is none.
        if (match->objects.size() != 1)
            return std::nullopt;
        move.drawer = drawers.value(match->objects.first());
        return move;
    }
    if (match->carriedTexts.size() < 2)
        return std::nullopt;
    const PlaceSaid place = placeOf(reading, match->carriedTexts.at(1).start, match->carriedTexts.at(1).end);
    if (place.name.isEmpty())
        return std::nullopt;
    for (const QString& drawer : drawers) {
        if (!drawer.trimmed().isEmpty() && AssistantDrawerNameParser::namesMatch(drawer, place.name)) {
            move.drawer = drawer.trimmed();
            return move;
        }
    }
    // A place that is no drawer is refused only where the words speak of a note or a drawer:
    // "move the meeting to Friday", "move the report to the Documents folder" are no note's move.
    if (!note.saysNote && !place.asDrawer)
        return std::nullopt;
    move.placeSaid = place.name;
    return move;
}

}  // namespace ploxen::NoteMoveCommandTable
