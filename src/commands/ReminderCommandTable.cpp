#include "commands/ReminderCommandTable.h"

#include <algorithm>

namespace ploxen::ReminderCommandTable {

namespace {

using CommandGrammar::Language;
using CommandGrammar::Mood;
using CommandGrammar::Noun;
using CommandGrammar::Phrase;
using CommandGrammar::Shape;

constexpr Language en = Language::english;
constexpr Language de = Language::german;

constexpr int reminderNoun = 1;

std::vector<Phrase> phrases()
{
    // Said bare only: a negation asked as a question is no request, and a German infinitive said
    // alone ("In einer halben Stunde erinnern: …") is one only there.
    const QList<Shape> bare{Shape::imperative};
    const QList<Shape> wished{Shape::wish};
    // The reminder named first ("Reminder: …"), or asked for and wished for as a thing ("can I get
    // a reminder …", "I'd like a reminder …", "ich hätte gern eine Erinnerung …").
    const QList<Shape> aThing{Shape::imperative, Shape::nounFirst, Shape::question, Shape::wish};
    const QList<Shape> einDing{Shape::imperative, Shape::nounFirst, Shape::wish};
    return {
        // English: one mood says every shape.
        {en, remindMe, Mood::imperative, "remind|reminding me|us ..."},
        // A ping is a reminder where it says what it is for ("ping me at 7 to take my vitamins").
        {en, pingMe, Mood::imperative, "ping|pinging me|us ..."},
        {en, remindMe, Mood::imperative, "don't|dont let me|us forget ...", bare},
        {en, remindMe, Mood::imperative, "do not let me|us forget ...", bare},
        {en, setAReminder, Mood::imperative, "set|setting|create|add|make|schedule|put|give|get|send me|us? {} ..."},
        // A phrasal verb's particle is the phrase's, never the reminder's words.
        {en, setAReminder, Mood::imperative, "set|setting|put|putting me|us? {} up ..."},
        {en, setAReminder, Mood::imperative, "set|setting|put|putting me|us? up {} ..."},
        {en, reminder, Mood::any, "{} ...", aThing},
        // German: the imperative, the infinitive that ends a question or a wish, the finite verb
        // that ends a "dass" clause, and the words alone.
        {de, erinnereMich, Mood::imperative, "erinnere|erinner|erinnre mich|uns ..."},
        {de, erinnereMich, Mood::imperative, "erinnern sie mich|uns ..."},
        {de, erinnereMich, Mood::imperative, "denk|denke dran|daran mich|uns ... zu erinnern ...?"},
        {de, erinnereMich, Mood::imperative, "vergiss nicht mich|uns ... zu erinnern ...?"},
        {de, erinnereMichDaran, Mood::imperative, "lass mich|uns nicht vergessen ..."},
        {de, erinnereMich, Mood::infinitive, "mich|uns ...? erinnern ...?"},
        {de, erinnereMich, Mood::infinitive, "dran|daran denken mich|uns ... zu erinnern ...?"},
        {de, erinnereMich, Mood::any, "... erinnern ...?", bare},
        {de, erinnereMich, Mood::any, "... erinnert werden ...?", wished},
        {de, erinnereMich, Mood::finite, "mich|uns ...? erinnerst ...?"},
        {de, stellEineErinnerung, Mood::imperative, "stell|stelle|setz|setze|erstell|erstelle|mach|mache|gib|schreib|schreibe|schick|schicke mir|uns? {} ..."},
        {de, stellEineErinnerung, Mood::imperative, "leg|lege|trag|trage mir|uns? {} ... an|ein ...?"},
        // The time said before the reminder: "stell mir für morgen um 9 eine Erinnerung: …".
        {de, stellEineErinnerung, Mood::imperative, "stell|stelle|setz|setze|erstell|erstelle|mach|mache|gib|schick|schicke mir|uns? ... {} ...?"},
        {de, stellEineErinnerung, Mood::imperative, "leg|lege|trag|trage mir|uns? ... {} an|ein ...?"},
        {de, stellEineErinnerung, Mood::infinitive, "{} ...? stellen|setzen|erstellen|anlegen|machen|eintragen|geben|schicken ...?"},
        {de, stellEineErinnerung, Mood::infinitive, "mir|uns ...? {} ...? stellen|setzen|erstellen|anlegen|machen|eintragen|geben|schicken ...?"},
        {de, stellEineErinnerung, Mood::infinitive, "... {} ...? stellen|setzen|erstellen|anlegen|machen|eintragen|geben|schicken ...?"},
        {de, stellEineErinnerung, Mood::finite, "mir|uns? ...? {} ...? stellst|setzt|erstellst|anlegst|machst|einträgst|gibst|schickst ...?"},
        {de, erinnerung, Mood::any, "{} ...", einDing},
    };
}

std::vector<Noun> nouns()
{
    return {
        {en, reminderNoun, "new? reminder"},
        {de, reminderNoun, "neue|neuen? erinnerung|reminder"},
    };
}

// A reminder named with "the" or "my" before it is one already there ("the reminder went off at
// noon", "Die Erinnerung kam zu spät"): words about it, never a request for one.
bool namesAReminderThere(const CommandGrammar::Reading& reading, const CommandGrammar::Match& match)
{
    if (match.objectText.isEmpty())
        return false;
    static const QStringList definite{"the", "my", "this", "that", "your", "our", "his", "her", "their", "die", "der", "den",
                                      "dem", "des", "meine", "meinen", "meiner", "meinem", "deine", "deinen", "diese", "dieser",
                                      "diesen", "diesem", "unsere", "unseren"};
    static const QStringList indefinite{"a", "an", "one", "another", "eine", "einen", "einer", "ne", "nen", "noch"};
    const qsizetype at = reading.said.indexOf(match.objectText, match.start);
    qsizetype noun = -1;
    for (qsizetype i = 0; i < reading.words.size() && noun < 0; ++i)
        if (reading.words.at(i).start == at)
            noun = i;
    for (qsizetype i = noun - 1; i >= 0; --i) {
        const CommandGrammar::Word& word = reading.words.at(i);
        if (definite.contains(word.key))
            return true;
        if (!word.filler && !indefinite.contains(word.key))
            break;
    }
    return false;
}

}  // namespace

const CommandGrammar::Table& table()
{
    static const CommandGrammar::Table instance(phrases(), nouns());
    return instance;
}

QString plainRequest(int meaning)
{
    switch (Request(meaning)) {
    case remindMe:
    case pingMe: return QStringLiteral("remind me");
    case setAReminder: return QStringLiteral("set a reminder");
    case reminder: return QStringLiteral("reminder");
    case erinnereMich: return QStringLiteral("erinnere mich");
    case erinnereMichDaran: return QStringLiteral("erinnere mich daran");
    case stellEineErinnerung: return QStringLiteral("stell eine Erinnerung");
    case erinnerung: return QStringLiteral("Erinnerung");
    }
    return {};
}

namespace {

// A ping says what it is for ("ping me at 7 to take my vitamins", "… about the boiler"); "ping me
// later" may ask for a message.
bool saysWhatItIsFor(const CommandGrammar::Reading& reading, const CommandGrammar::Match& match)
{
    for (const CommandGrammar::Word& word : reading.words)
        if (word.start >= match.carriedStart && word.end <= match.carriedEnd && (word.key == u"to" || word.key == u"about"))
            return true;
    return false;
}

struct Plain {
    // The words before the request's clause ("Call the plumber at 9.", "I'm off to a meeting,").
    QString preamble;
    QString request;
    int meaning = 0;
};

std::optional<Plain> plainOf(const QString& said)
{
    const CommandGrammar::Reading reading = CommandGrammar::read(said);
    const std::optional<CommandGrammar::Match> match = table().match(reading);
    if (!match || namesAReminderThere(reading, *match) || (match->meaning == pingMe && !saysWhatItIsFor(reading, *match)))
        return std::nullopt;
    QStringList words{plainRequest(match->meaning)};
    // What to be reminded of neither begins nor ends with a filler said between it and the
    // request's words ("Reminder please tomorrow at 9 …", "mich bitte morgen an den Arzt mal kurz
    // erinnern"); what ends the words is the grammar's to trim ("… to wait for me").
    qsizetype from = match->carriedStart;
    for (const QString& part : match->carriedParts) {
        const qsizetype at = reading.said.indexOf(part, from);
        if (at < 0) {
            words << part;
            continue;
        }
        const qsizetype partEnd = at + part.size();
        bool requestAfter = false;
        for (const CommandGrammar::Word& word : reading.words)
            requestAfter = requestAfter || (word.start >= partEnd && !word.filler);
        qsizetype begin = partEnd;
        qsizetype end = at;
        for (const CommandGrammar::Word& word : reading.words) {
            if (word.start < at || word.end > partEnd)
                continue;
            if (!word.filler || (begin < partEnd && !requestAfter)) {
                begin = std::min(begin, word.start);
                end = word.end;
            }
        }
        words << (begin < end ? reading.said.mid(begin, end - begin) : QString());
        from = partEnd;
    }
    words.removeAll(QString());
    return Plain{reading.said.left(match->start).trimmed(), words.join(QLatin1Char(' ')), match->meaning};
}

}  // namespace

std::optional<QString> asPlainRequest(const QString& said)
{
    const std::optional<Plain> plain = plainOf(said);
    if (!plain)
        return std::nullopt;
    return plain->preamble.isEmpty() ? plain->request : plain->preamble + QLatin1Char(' ') + plain->request;
}

std::optional<QString> asPlainRequestAfterItsPreamble(const QString& said)
{
    const std::optional<Plain> plain = plainOf(said);
    // A reminder only named after a preamble is prose about one ("Dear Mark, just a reminder that
    // the deadline is Friday"); a request after one asks us ("…, remind me in 45 minutes: …").
    if (!plain || plain->preamble.isEmpty() || plain->meaning == reminder || plain->meaning == erinnerung)
        return std::nullopt;
    return plain->request;
}

}  // namespace ploxen::ReminderCommandTable
