#pragma once

// The one reading of a command, said or typed, in English or German, that every kind of command
// asks first, on every road (the AI keys, the wake phrase, the chat, the agent keys).
//
// A command is a frame and, for some kinds, a carried text. The frame says what to do ("kannst du
// bitte mal den Timer kurz anhalten", "could you put the countdown on hold", "Aufgabe
// hinzufügen:"); the carried text is what the command keeps or acts on (a note's body, a to-do's
// words, a reminder's title), and keeps every word the user said. The frame is read in three
// steps that every kind shares:
//   1. its words, once: lowered, with where each stands in the text and the mark after it;
//   2. the words that are not the command: courtesies, fillers and discourse words of both
//      languages ("bitte", "mal", "kurz", "doch", "please", "just", "for a sec", "okay so",
//      "thanks"), wherever they stand in the frame;
//   3. the clause's shape: the imperative; a question asking for it ("can you …", "kannst du …");
//      a wish ("I'd like you to …", "ich möchte, dass du …", "ich hätte gern …"); the noun first
//      ("Timer anhalten", "Task: …"); being done ("I'm done with …", "ich bin fertig mit …"); a
//      question about a state ("how long …", "wie lange …"). A how-to question, a why or when
//      question and a statement ("I paused the timer yesterday") are no command.
// A kind is then only a table (`Table`): its phrases, each a verb with its particle or the words
// of a phrase for it, the place of its object and of what it carries; and its nouns, what it acts
// on. A phrase's words are found in their order with any of the words that are not the command,
// articles and possessives between them (a German separable verb and its particle apart, an
// English phrasal verb around its object), and nothing else of the frame may be left over.
//
// Pure functions over constant tables, any thread; the reading is the same in a fresh process and
// after any other text. Time linear in the text's length: a text longer than a spoken command is
// read as no command at all.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace ploxen::CommandGrammar {

enum class Language { english, german };

struct Word {
    // Lower case, composed, without diacritics, apostrophes as "'": what tables are compared with.
    QString key;
    // Where the word stands in the text as read (UTF-16 offsets).
    qsizetype start = 0;
    qsizetype end = 0;
    // The first clause or sentence mark between this word and the next (, ; : . ! ? or a dash);
    // none before the next word or the end.
    QChar markAfter;
    // Joined to the word before by a hyphen, with no blank ("To-do", "Arbeits-Timer").
    bool joined = false;
    // Not the command: a courtesy, a filler or a discourse word.
    bool filler = false;
};

enum class Shape {
    imperative,
    question,
    wish,
    nounFirst,
    done,
    stateQuestion,
    // No command: a statement, a report of the past, a how-to, why or when question.
    none,
};
QString name(Shape shape);

struct Reading {
    QString said;
    Language language = Language::english;
    Shape shape = Shape::none;
    QList<Word> words;
    // Where the command proper begins, after the shape's lead ("can you", "ich möchte, dass du",
    // "I'm done with"); the words before it are the lead and the fillers before it.
    qsizetype first = 0;
    // Where a clause begins after a preamble ("I keep forgetting things, so …", "Okay. …"): the
    // command may begin there instead.
    QList<qsizetype> clauseStarts;
};

// The longest command read: longer texts are dictated prose, never a command.
inline constexpr qsizetype kLongestCommand = 600;

Reading read(const QString& said);

// The key a table's word is compared by (lowered, without diacritics).
QString keyOf(const QString& word);

// What a kind's table holds. Phrases and nouns are written in a small notation, words separated
// by blanks:
//   word     the word (case and diacritics are not compared: "hör" is "hor" too)
//   a|b      either word
//   word?    a word that may be left out
//   word:    a word (or `{}:` an object) set off by a mark after it ("Notiz: …", "Task - …"),
//            fillers allowed before the mark; `word:?` may be left out
//   {}       the object: one of the kind's nouns, after any articles, possessives or the
//            prepositions the table lets stand before its nouns
//   ...      the carried text: one or more of the user's words, kept as said; a phrase may
//            carry two ("move ... to ...", "mich ... erinnern ...": before its verb and after
//            it), the first reaching as far as the rest lets it, and "...?" is one it may
//            leave out
//   #        a number, in digits or words
// A phrase is written as it is said in one mood, so that every shape finds it and the tests can
// say it in every shape: the imperative ("halt {} an", "put {} on hold"), the infinitive that
// ends a German question, a wish or the noun first ("{} anhalten"), the finite verb that ends a
// German "dass" clause ("{} anhältst"), or the words alone, said in any shape ("schluss mit {}").
enum class Mood { imperative, infinitive, finite, any };

struct Phrase {
    Language language;
    int meaning;
    Mood mood;
    const char* form;
    // The shapes it is read in; empty: every command shape but `done` and `stateQuestion`, which
    // a phrase names when it is said in them.
    QList<Shape> shapes {};
};

struct Noun {
    Language language;
    int meaning;
    const char* form;
};

struct Match {
    int meaning = 0;
    Shape shape = Shape::none;
    // The phrase's index in its table, and its language.
    int phrase = -1;
    Language language = Language::english;
    // The meanings of the nouns named, in the order they stand.
    QList<int> objects;
    // The carried text as said, its edges trimmed of marks and of the words that are not the
    // command; empty when the phrase carries none. Of a phrase that carries two, the first, and
    // each of them (those said) in `carriedParts` and `carriedTexts`.
    QString carried;
    QStringList carriedParts;
    qsizetype carriedStart = -1;
    qsizetype carriedEnd = -1;
    // Every carried text of a phrase that carries more than one, in the phrase's order ("move ...
    // to ...": the note, then where it goes); the first is `carried`.
    struct Carried {
        QString text;
        qsizetype start = -1;
        qsizetype end = -1;
    };
    QList<Carried> carriedTexts;
    // Where the clause read as the command begins in the text: 0, or after a preamble ("Call the
    // plumber at 9. Remind me an hour earlier"); the same as `clauseStart`.
    qsizetype start = 0;
    // The object's words as said, when one was named.
    QString objectText;
    // Where the clause the command was read in begins (UTF-16 offset of the text as read): the
    // words before it are a preamble ("I need to call the bank, add it to my to-do list").
    qsizetype clauseStart = 0;
};

// A noun of what is there rather than of the kind's words (one of the user's drawers), in the
// notation of `Noun::form`, and what it means to the kind.
struct PresentNoun {
    int meaning = 0;
    QString form;
};

// The nouns of what is there, read once for as many commands as they serve.
class PresentNouns {
public:
    PresentNouns();
    explicit PresentNouns(const QList<PresentNoun>& nouns);
    ~PresentNouns();
    PresentNouns(const PresentNouns&);
    PresentNouns& operator=(const PresentNouns&);

    struct Compiled;
    const Compiled& compiled() const { return *compiled_; }

private:
    std::shared_ptr<const Compiled> compiled_;
};

class Table {
public:
    struct Options {
        // Words that may stand in the frame before a noun and between a phrase's words without
        // being either, beyond the articles and possessives every table allows ("beim", "mit").
        QStringList gaps {};
        // Whether the object may be followed by what it is for, a few words after "for"/"für"
        // ("den Countdown für die Nudeln"); a table whose phrases carry a text after "for" ("a
        // task for Friday") says no.
        bool purposeAfterObject = false;
    };

    Table(std::vector<Phrase> phrases, std::vector<Noun> nouns);
    Table(std::vector<Phrase> phrases, std::vector<Noun> nouns, Options options);
    ~Table();
    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;

    // The phrase of the table the reading says, with the most of its own words where several do;
    // none when no phrase reads the whole frame, or the reading is no command.
    std::optional<Match> match(const Reading& reading) const;
    std::optional<Match> match(const QString& said) const { return match(read(said)); }
    // The same, where the object may also be one of `present`: the nouns of what is there.
    std::optional<Match> match(const Reading& reading, const PresentNouns& present) const;

    const std::vector<Phrase>& phrases() const;
    const std::vector<Noun>& nouns() const;
    // The meanings of the table's nouns that the words of `text` name, in the order they stand
    // (what a carried text names: "the holiday photo list" names a photo).
    QList<int> nounsIn(const QString& text) const;

    struct Compiled;

private:
    std::vector<Phrase> phrases_;
    std::vector<Noun> nouns_;
    std::unique_ptr<Compiled> compiled_;
};

}  // namespace ploxen::CommandGrammar
