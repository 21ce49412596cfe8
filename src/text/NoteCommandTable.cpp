#include "text/NoteCommandTable.h"

#include "text/CommandPaddingNormalizer.h"
#include "text/MultilingualCommandLexicon.h"
#include "text/TextTools.h"

#include <QByteArray>

#include <algorithm>
#include <deque>
#include <vector>

namespace ploxen::NoteCommandTable {

namespace {

using CommandGrammar::Language;
using CommandGrammar::Mood;
using CommandGrammar::Noun;
using CommandGrammar::Phrase;
using CommandGrammar::Shape;

constexpr Language en = Language::english;
constexpr Language de = Language::german;
constexpr int kNote = 1;
// What is to be remembered said as a clause with no "that" before it ("remember my bike is on level
// 3"): a note only where it is what is so, not what to do ("remember to …"), a question ("remember
// when …?") or someone ("remember me to …").
constexpr int kClause = 2;

// The words that introduce what an English note says, after the request that names the note:
// "take a note that says …", "new note saying …", "a note which reads …", "with the words …".
const char* const kEnglishLeads[] = {
    "that|which says|reads|goes ...", "that|which should|just|simply say|says|read|reads ...", "saying|stating that? ...",
    "to say ...", "with the words|text ...",
};

// An English frame, with a lead or with a bare "that" (or none) before the note: asked for in a
// question or a wish, an everyday frame takes its note set off by a mark or a lead ("can you add a
// note that …", "… jot down: …"), so that "can you add a note field here" asks for none.
struct EnglishFrame {
    const char* words;
    bool everyday;
    // Said only as it stands, never after "can you" or "I'd like you to" ("new note …").
    bool alone = false;
};

const EnglishFrame kEnglishFrames[] = {
    {"take|make|save {}", false},
    {"new {}", false, true},
    {"write|add|create|leave|start {}", true},
    {"note|noting|jot|jotting|write|writing down", true},
    {"note|jot|write this|that|it down", false},
    {"note to self|myself", false},
    {"note|noting", true},
};

std::vector<Phrase> phrases()
{
    const QList<Shape> questioned{Shape::question};
    const QList<Shape> wished{Shape::wish};
    const QList<Shape> bare{Shape::imperative, Shape::question, Shape::nounFirst};
    const QList<Shape> nounFirst{Shape::imperative, Shape::nounFirst, Shape::wish};
    const QList<Shape> said{Shape::imperative};
    // Asked of us, never wished ("I need to remember my passport" is the user's own to do).
    const QList<Shape> askedOfUs{Shape::imperative, Shape::question};
    // The phrases written out from the frames and leads above, kept for the table's lifetime.
    static std::deque<QByteArray> written;
    const auto form = [](const QByteArray& words) {
        written.push_back(words);
        return written.back().constData();
    };
    std::vector<Phrase> out{
        // The noun first ("Note: …", "Quick note, …", "New note: …", "Note saying …"), and wished for
        // ("I'd like a note that …").
        {en, kNote, Mood::any, "note|memo: ..."},
        {en, kNote, Mood::any, "new|short {}: ..."},
        {en, kNote, Mood::any, "{} that ...", wished},
    };
    for (const char* lead : kEnglishLeads)
        out.push_back({en, kNote, Mood::any, form(QByteArray("{} ") + lead), nounFirst});
    // The verb first; "that" before the note is the frame's.
    for (const EnglishFrame& frame : kEnglishFrames) {
        const QByteArray words(frame.words);
        const QList<Shape> shapes = frame.alone ? said : QList<Shape>{};
        out.push_back({en, kNote, Mood::imperative, form(words + " that|dass? ..."), frame.everyday ? said : shapes});
        if (frame.everyday) {
            out.push_back({en, kNote, Mood::imperative, form(words + " that ..."), shapes});
            out.push_back({en, kNote, Mood::imperative, form(words + ": ..."), shapes});
        }
        for (const char* lead : kEnglishLeads)
            out.push_back({en, kNote, Mood::imperative, form(words + ' ' + lead), shapes});
    }
    const std::vector<Phrase> more{
        {en, kNote, Mood::imperative, "take|make {} of ..."},
        // As the voice commands have always read it, typed as it was heard.
        {en, kNote, Mood::imperative, "take a not for? that? ...", said},
        {en, kNote, Mood::imperative, "remember|remembering that ..."},
        {en, kClause, Mood::imperative, "remember|remembering ...", askedOfUs},
        {en, kNote, Mood::imperative, "remember this|it|that: ..."},
        {en, kNote, Mood::imperative, "keep|bear in mind that ..."},
        {en, kNote, Mood::imperative, "put|add|save|write this|that|it? in|to|into {} that? ..."},
        {en, kNote, Mood::imperative, "brain dump for|about? ..."},
        {en, kNote, Mood::imperative, "braindump for|about? ..."},
        // German: the imperative, the infinitive that ends a question or is said bare ("Bitte
        // merken: …"), the finite verb of a "dass" clause, and the noun first.
        {de, kNote, Mood::imperative, "merk|merke dir dass? ..."},
        {de, kNote, Mood::imperative, "merk|merke dir das: ..."},
        {de, kNote, Mood::imperative, "notier|notiere dir? dass? ..."},
        {de, kNote, Mood::imperative, "schreib|schreibe dir? auf dass? ..."},
        {de, kNote, Mood::imperative, "halt|halte fest dass? ..."},
        {de, kNote, Mood::imperative, "mach|mache|speicher|speichere|erstell|erstelle|schreib|schreibe {} dass? ..."},
        {de, kNote, Mood::imperative, "leg|lege|nimm {} an|auf dass? ..."},
        {de, kNote, Mood::imperative, "trag|trage in {} ein dass? ..."},
        {de, kNote, Mood::infinitive, "dir merken|notieren|aufschreiben dass? ...", questioned},
        {de, kNote, Mood::infinitive, "merken|notieren|aufschreiben|festhalten dass? ...", bare},
        {de, kNote, Mood::infinitive, "{} machen|anlegen|erstellen|speichern|schreiben|aufnehmen dass? ..."},
        {de, kNote, Mood::infinitive, "in {} eintragen dass? ...", questioned},
        {de, kNote, Mood::finite, "dir merkst|notierst|aufschreibst dass? ..."},
        {de, kNote, Mood::finite, "{} machst|anlegst|erstellst|speicherst|schreibst dass? ..."},
        {de, kNote, Mood::any, "notiz|memo: ..."},
        {de, kNote, Mood::any, "neue|kurze {}: ..."},
        {de, kNote, Mood::any, "notiz für ..."},
        {de, kNote, Mood::any, "{} dass ...", wished},
    };
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

std::vector<Noun> nouns()
{
    return {
        {en, kNote, "note|notes|memo"},
        {de, kNote, "notiz|notizen|notitz|memo"},
    };
}

}  // namespace

const CommandGrammar::Table& table()
{
    // "new note", "a quick note", "eine neue Notiz", "eine kurze Notiz".
    static const CommandGrammar::Table instance(phrases(), nouns(),
                                                {{QStringLiteral("new"), QStringLiteral("short"), QStringLiteral("little"),
                                                  QStringLiteral("neue"), QStringLiteral("neuen"), QStringLiteral("kurze"),
                                                  QStringLiteral("kleine"), QStringLiteral("another"), QStringLiteral("mir"),
                                                  QStringLiteral("uns")}});
    return instance;
}

namespace {

// Whether a clause said after "remember" with no "that" says what is so of a thing of ours: it
// begins with the thing ("my bike", "the code", "Lena's shoe size"; not "to …", "when …?", "me to
// …", nor "tonight is the party", said to someone), and a verb of being, having or a modal stands in
// it before any clause of its own ("my bike is parked on level 3", but "my passport when we fly"
// is a thing to take).
bool saysWhatIsSo(const QString& clause)
{
    static const QStringList things{"the", "a", "an", "my", "our", "your", "their"};
    static const QStringList subordinate{"when", "whenever", "if", "before", "after", "while", "until", "till", "once", "because"};
    static const QStringList finite{"is", "are", "was", "were", "isn't", "aren't", "wasn't", "weren't", "has", "have", "had",
                                    "hasn't", "haven't", "will", "won't", "can", "can't", "could", "should", "must"};
    const CommandGrammar::Reading reading = CommandGrammar::read(clause);
    if (reading.words.size() < 2)
        return false;
    const QString& first = reading.words.first().key;
    if (!things.contains(first) && !first.endsWith(QLatin1String("'s")))
        return false;
    for (const CommandGrammar::Word& word : reading.words) {
        if (subordinate.contains(word.key))
            return false;
        if (finite.contains(word.key))
            return true;
    }
    return false;
}

// The note the words ask for, read from their frame: a text longer than a spoken command is read
// from its start, its frame there and its note running on to its end ("take a note" and a page
// dictated after it).
std::optional<QString> noteOf(const QString& said)
{
    if (said.size() <= CommandGrammar::kLongestCommand) {
        const std::optional<CommandGrammar::Match> match = table().match(said);
        if (!match || match->carried.isEmpty() || (match->meaning == kClause && !saysWhatIsSo(match->carried)))
            return std::nullopt;
        return match->carried;
    }
    QString head = said.left(CommandGrammar::kLongestCommand);
    head.truncate(std::max<qsizetype>(head.lastIndexOf(QLatin1Char(' ')), 0));
    const std::optional<CommandGrammar::Match> match = table().match(head);
    // The note runs to the end of the start read: no more than a courtesy or a mark is left after it.
    constexpr qsizetype kTrimmedAtMost = 16;
    if (!match || match->clauseStart != 0 || match->carried.isEmpty() || match->carriedEnd + kTrimmedAtMost < head.size()
        || (match->meaning == kClause && !saysWhatIsSo(match->carried)))
        return std::nullopt;
    static const QString edges = QStringLiteral(".,:;!?-\u2013\u2014\u2026 \t\n\r");
    const QString note = TextTools::trimmedOf(said.mid(match->carriedStart), edges);
    return note.isEmpty() ? std::nullopt : std::optional(note);
}

}  // namespace

std::optional<QString> note(const QString& said)
{
    std::optional<QString> note = noteOf(said);
    if (!note)
        return std::nullopt;
    // "write down as a to-do: …" is a to-do; the to-dos' table holds it.
    if (MultilingualCommandLexicon::asksForAToDo(CommandPaddingNormalizer::commandText(said), said))
        return std::nullopt;
    // A note asked for twice ("note: take a note pack the tent") is the note the inner one says.
    if (const std::optional<QString> inner = noteOf(*note))
        note = inner;
    return note;
}

}  // namespace ploxen::NoteCommandTable
