#include "commands/CalendarCommandTable.h"

namespace ploxen::CalendarCommandTable {

namespace {

using CommandGrammar::Language;
using CommandGrammar::Mood;
using CommandGrammar::Noun;
using CommandGrammar::Phrase;
using CommandGrammar::Shape;

constexpr Language en = Language::english;
constexpr Language de = Language::german;

constexpr int any = 0;

std::vector<Phrase> calendarPhrases()
{
    const QList<Shape> bare{Shape::imperative};
    const QList<Shape> asked{Shape::wish, Shape::question};
    const QList<Shape> wished{Shape::wish};
    const QList<Shape> bareOrWished{Shape::imperative, Shape::wish};
    const QList<Shape> nounFirst{Shape::imperative, Shape::nounFirst};
    return {
        // English. An entry asked for by its kind, in the calendar: the entry is the phrase's; said
        // with no verb, an entry or an item in a diary may be a journal's.
        {en, any, Mood::imperative,
         "add|put|make|create|set|pop|stick|write|save|enter|get|pencil up? me|us? a|an|one? new|quick|little? "
         "reminder|event|appointment|entry|item|note for? me|us? in|into|on|to|onto {} ..."},
        {en, any, Mood::any, "a|an|one? new|quick|little? reminder|event|appointment|entry|item|note for? me|us? in|into|on|to|onto {} ...", asked},
        {en, needsTime, Mood::any, "a|an|one? new|quick|little? reminder|event|appointment for? me|us? in|into|on|to|onto {} ...", bare},
        {en, needsTime | notInADiary, Mood::any, "a|an|one? new|quick|little? entry|item for? me|us? in|into|on|to|onto {} ...", bare},
        // The entry asked for with nothing after the calendar: the event is said before, set off
        // by a mark ("swimming on Saturday at 11, can you put a reminder in my calendar").
        {en, any, Mood::imperative,
         "add|put|make|create|set|pop|stick|write|save|enter|get|pencil up? me|us? a|an|one new|quick|little? "
         "reminder|event|appointment|entry|item|note of|for|about? it|that|this|them? in|into|on|to|onto {}"},
        {en, any, Mood::any, "a|an|one new|quick|little? reminder|event|appointment|entry|item|note of|for|about? it|that|this|them? in|into|on|to|onto {}", asked},
        // The event put in the calendar, what it is before the calendar and when after it, or
        // both after it.
        {en, any, Mood::imperative, "add|put|pop|stick|pencil|book|get|save ... to|in|into|on|onto {} ...?"},
        {en, notInADiary, Mood::imperative, "enter|write|mark ... to|in|into|on|onto {} ...?"},
        {en, any, Mood::imperative, "add|put|pop|stick|pencil|book|save in? to|in|into|on|onto {} ..."},
        {en, notInADiary, Mood::imperative, "enter|write in? to|in|into|on|onto {} ..."},
        {en, any, Mood::imperative, "pencil|book in ..."},
        // The calendar named first, set off by a mark, then the event: "in my calendar please:
        // parents' evening …", "my work calendar: quarterly review …" (a diary named so may be a
        // journal's page).
        {en, any, Mood::any, "in|into|on|to {}: add|put|write|pop|pencil|mark|enter|save down|in? ...", bare},
        {en, any, Mood::any, "in|into|on|to {}: ...", bare},
        {en, notInADiary, Mood::any, "{}: ...", nounFirst},
        // Wished to be there: "I'd like to have … in my calendar" (and as the wish's padding
        // leaves it: "have … in my calendar").
        {en, any, Mood::imperative, "have ... in|on {} ...?", bareOrWished},
        // German: the imperative with its particle, the infinitive that ends a question or a
        // wish, the finite verb that ends a "dass" clause.
        {de, any, Mood::imperative, "trag|trage mir|uns? ... in|im {} ein ...?"},
        {de, any, Mood::imperative, "setz|setze|schreib|schreibe|pack|packe|stell|stelle|leg|lege mir|uns? ... in|im {} ...?"},
        {de, any, Mood::imperative, "nimm|nehme mir|uns? ... in|im {} auf ...?"},
        {de, any, Mood::imperative, "füg|füge mir|uns? ... zu|zum? {} hinzu ...?"},
        {de, any, Mood::imperative, "füg|füge {} ... hinzu ...?"},
        {de, any, Mood::infinitive, "mir|uns? ... in|im {} eintragen|setzen|schreiben|packen|stellen|legen|aufnehmen ...?"},
        {de, any, Mood::infinitive, "mir|uns? ... zu|zum? {} hinzufügen ...?"},
        {de, any, Mood::finite, "mir|uns? ... in|im {} einträgst|setzt|schreibst|packst|stellst|legst|aufnimmst ...?"},
        {de, any, Mood::infinitive, "mir|uns? ... in|im {} haben ...?", wished},
        {de, any, Mood::any, "in|im {}: ...", bare},
        {de, any, Mood::any, "{}: ...", nounFirst},
        {de, any, Mood::any, "einen|eine|ein? neuen|neue|neues? eintrag|termin|erinnerung|ereignis|event in|im {} ...", asked},
        {de, needsTime, Mood::any, "einen|eine|ein? neuen|neue|neues? eintrag|termin|erinnerung|ereignis|event in|im {} ...", bare},
    };
}

std::vector<Noun> calendarNouns()
{
    return {
        {en, calendar, "calendar"},
        {en, calendar, "family|work|shared|personal|school|office|home|team|google|outlook|main|kids|joint|business calendar"},
        {en, diary, "diary"},
        {en, diary, "family|work|shared|personal|school|office|home|pocket diary"},
        {de, calendar, "kalender|terminkalender|familienkalender|arbeitskalender|onlinekalender|googlekalender|outlookkalender"},
        {de, calendar, "google|outlook kalender"},
    };
}

std::vector<Phrase> entryPhrases()
{
    const QList<Shape> bare{Shape::imperative};
    const QList<Shape> asked{Shape::wish, Shape::question};
    const QList<Shape> nounFirst{Shape::imperative, Shape::nounFirst};
    const QList<Shape> questioned{Shape::question};
    return {
        // English.
        {en, any, Mood::imperative, "create|add|set|put|get|give up? me|us? {} ..."},
        {en, notACall, Mood::imperative, "make me|us? {} ..."},
        {en, any, Mood::imperative, "book|arrange|organise|organize me|us? {} ..."},
        // The particle after the entry: "set a meeting up for …".
        {en, any, Mood::imperative, "set|put me|us? {} up ..."},
        {en, any, Mood::any, "new {} ...", bare},
        // The entry first, set off by a mark: "Appointment: dentist, Thursday 18:30".
        {en, needsTime, Mood::any, "{}: ...", nounFirst},
        {en, onlyAnEntry, Mood::any, "{} ...", asked},
        {en, needsTime | onlyAnEntry, Mood::any, "{} ...", bare},
        // German.
        {de, any, Mood::imperative, "leg|lege|trag|trage mir|uns? {} ... an|ein ...?"},
        // The particle right after the entry: "leg einen Termin an: …", "leg einen Termin an Yoga
        // am Sonntag".
        {de, any, Mood::imperative, "leg|lege|trag|trage mir|uns? {} an|ein ..."},
        {de, any, Mood::imperative, "erstell|erstelle|mach|mache|plan|plane|setz|setze|vereinbar|vereinbare mir|uns? {} ..."},
        {de, any, Mood::infinitive, "{} ...? anlegen|erstellen|eintragen|machen|planen|ansetzen|vereinbaren|einplanen ...?"},
        {de, any, Mood::infinitive, "mir|uns {} ...? anlegen|erstellen|eintragen|machen|planen|ansetzen|vereinbaren|einplanen ...?"},
        {de, any, Mood::finite, "mir|uns? {} ...? anlegst|erstellst|einträgst|machst|planst|ansetzt|vereinbarst|einplanst ...?"},
        {de, any, Mood::any, "neuer|neue|neues|neuen {} ...", bare},
        {de, needsTime, Mood::any, "{}: ...", nounFirst},
        // Planned in with no entry named, the calendar left unsaid ("Plan … ein", "Kannst du …
        // einplanen?"): a request only where it says when, after the rows that name the entry.
        {de, needsTime, Mood::imperative, "plan|plane mir|uns? ... ein ...?"},
        {de, needsTime, Mood::infinitive, "mir|uns? ... einplanen ...?", questioned},
        {de, needsTime, Mood::finite, "mir|uns? ... einplanst ...?"},
    };
}

std::vector<Noun> entryNouns()
{
    return {
        {en, entry, "calendar task|event|entry|appointment|item|reminder|note"},
        {en, entry, "event"},
        {en, namedEntry, "appointment|meeting"},
        {en, call, "call"},
        {en, call, "video call"},
        {de, entry, "eintrag|kalendereintrag|ereignis|event|termineintrag"},
        {de, namedEntry, "termin|kalendertermin|treffen|meeting|besprechung|verabredung|telefonat|videocall"},
    };
}

// What a request is for where it names nothing of its own: a question ("what do I have on
// Friday"), asked where the event's words would begin.
bool asksInstead(const QString& words, Language language)
{
    static const QStringList english{"what", "what's", "whats", "which", "when", "where", "who", "how", "do", "does", "did", "is", "are",
                                     "am", "any", "anything", "have", "has", "can", "could", "will", "would",
                                     // A question put the other way round: "have I got … in my calendar?"
                                     "i", "we"};
    static const QStringList german{"was", "wann", "wo", "wer", "wie", "welche", "welcher", "welchen", "welches", "gibt", "habe", "hab",
                                    "ist", "sind", "steht", "hast", "bin"};
    const CommandGrammar::Reading reading = CommandGrammar::read(words);
    return !reading.words.isEmpty() && (language == Language::german ? german : english).contains(reading.words.first().key);
}

bool isAPronoun(const QString& words)
{
    static const QStringList pronouns{"it", "that", "this", "them", "those", "these", "es", "das", "dies", "diese", "diesen", "ihn", "sie"};
    const CommandGrammar::Reading reading = CommandGrammar::read(words);
    return reading.words.size() == 1 && pronouns.contains(reading.words.first().key);
}

// The event said before a request that carries none of its own or only "it" ("I've got the
// dentist on Friday at 3, can you add it to my calendar", "swimming on Saturday at 11. Can you
// put a reminder in my calendar"): the words of its sentence before the request, set off from it
// by a mark, without a statement before them ("I keep losing things, so …") or the having that
// says it ("I've got", "there's", "ich habe"). None where nothing is said before the request.
std::optional<QString> eventSaidBefore(const CommandGrammar::Reading& reading, qsizetype requestStart)
{
    static const QStringList joining{"and", "so", "then", "just", "und", "dann", "also"};
    qsizetype last = -1;
    for (qsizetype i = 0; i < reading.words.size() && reading.words.at(i).end <= requestStart; ++i)
        last = i;
    // The request set off from the event by a mark, with at most a "so" or a "please" between.
    while (last >= 0 && reading.words.at(last).markAfter.isNull()
           && (reading.words.at(last).filler || joining.contains(reading.words.at(last).key)))
        --last;
    if (last < 0 || reading.words.at(last).markAfter.isNull())
        return std::nullopt;
    qsizetype first = 0;
    for (qsizetype i = 0; i < last; ++i) {
        const CommandGrammar::Word& word = reading.words.at(i);
        if (QStringLiteral(".!?;").contains(word.markAfter) || (word.key == u"so" && i > 0 && !reading.words.at(i - 1).markAfter.isNull()))
            first = i + 1;
    }
    while (first <= last && reading.words.at(first).filler)
        ++first;
    // "I've got …", "there's …", "we have …", "ich habe …": the having is no part of the event.
    static const QList<QStringList> havings{{"i've", "got"}, {"i", "have", "got"}, {"i", "have"}, {"i've"}, {"i", "got"}, {"we've", "got"},
                                            {"we", "have", "got"}, {"we", "have"}, {"we've"}, {"there's"}, {"there", "is"},
                                            {"ich", "habe"}, {"ich", "hab"}, {"wir", "haben"}};
    for (const QStringList& having : havings) {
        bool said = first + having.size() <= last;
        for (qsizetype k = 0; said && k < having.size(); ++k)
            said = reading.words.at(first + k).key == having.at(k);
        if (said) {
            first += having.size();
            break;
        }
    }
    if (first > last)
        return std::nullopt;
    return reading.said.mid(reading.words.at(first).start, reading.words.at(last).end - reading.words.at(first).start);
}

std::optional<Request> requestOf(const CommandGrammar::Reading& reading, const std::optional<CommandGrammar::Match>& match)
{
    if (!match)
        return std::nullopt;
    if (match->carriedParts.isEmpty() || (match->carriedParts.size() == 1 && isAPronoun(match->carriedParts.first()))) {
        const std::optional<QString> before = eventSaidBefore(reading, match->start);
        // Said as a statement with no verb of asking, it is an event only where it says when.
        if (before && !asksInstead(*before, match->language))
            return Request{*before, match->language, true};
        // "add this to my calendar": what is selected, where nothing is said before it.
        if (match->carriedParts.isEmpty())
            return std::nullopt;
    }
    // A request after a sentence before it ("My computer is a mess today. Add …"); what a comma
    // sets off before it may be the event's own name ("hairdresser, uh, appointment in my diary
    // …"), read by the calendar reader whole.
    qsizetype before = match->start;
    while (before > 0 && reading.said.at(before - 1).isSpace())
        --before;
    // "I keep losing things, so …" ends the statement before it as a full stop does.
    static const QStringList so{"so", "also", "then", "dann"};
    bool afterSo = false;
    for (const CommandGrammar::Word& word : reading.words)
        if (word.start == match->start)
            afterSo = so.contains(word.key);
    if (before > 0 && !afterSo && !QStringLiteral(".!?;").contains(reading.said.at(before - 1)))
        return std::nullopt;
    for (const int object : match->objects) {
        if (object == diary && (match->meaning & notInADiary))
            return std::nullopt;
        if (object == call && (match->meaning & notACall))
            return std::nullopt;
        if (object != entry && (match->meaning & onlyAnEntry))
            return std::nullopt;
    }
    if (asksInstead(match->carriedParts.first(), match->language))
        return std::nullopt;
    Request request{match->carriedParts.join(QLatin1Char(' ')), match->language, (match->meaning & needsTime) != 0};
    if (!match->objects.isEmpty() && (match->objects.first() == namedEntry || match->objects.first() == call))
        request.entryNoun = match->objectText;
    return request;
}

}  // namespace

const CommandGrammar::Table& inTheCalendar()
{
    static const CommandGrammar::Table instance(calendarPhrases(), calendarNouns());
    return instance;
}

const CommandGrammar::Table& entries()
{
    static const CommandGrammar::Table instance(entryPhrases(), entryNouns());
    return instance;
}

std::optional<Request> request(const QString& said)
{
    const CommandGrammar::Reading reading = CommandGrammar::read(said);
    // Words that name the calendar are read by what asks to put something in it, or by nothing:
    // "event on my calendar, is there one tomorrow" asks.
    if (const std::optional<CommandGrammar::Match> inIt = inTheCalendar().match(reading))
        return requestOf(reading, inIt);
    return requestOf(reading, entries().match(reading));
}

}  // namespace ploxen::CalendarCommandTable
