#pragma once

// Commands said from a kind's table of the command grammar (text/CommandGrammar.h), as people say
// them: each phrase of the table in each shape its mood is said in (the imperative; a question
// asking for it, "can you …?", "kannst du …?"; a wish, "I'd like you to …", "ich möchte, dass du
// …"; the noun first, "Timer anhalten"; being done, "I'm done with …"; the question about a
// state), with each of a few objects and carried texts, bare and with the words that are not the
// command before, inside and after it. The road table and each kind's tests read them, so that a
// new phrase of a table, or a new shape, is said on every road.

#include "text/CommandGrammar.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ploxen::CommandProduct {

using CommandGrammar::Language;
using CommandGrammar::Shape;

// A noun of the kind as a sentence says it: bare ("Timer", the noun first), and after an article
// in each case German asks for ("der Timer", "den Timer", "dem Timer"); in English the three are
// one ("the timer").
struct Object {
    int meaning;
    Language language;
    QString bare;
    QString nominative;
    QString accusative;
    QString dative;
};

struct Values {
    QList<Object> objects;
    // What a phrase of a kind that carries a text carries, said as the user says it; " | " marks
    // where a phrase that carries two texts, one before its verb and one after it, splits it
    // ("am Freitag daran | die Steuer abzugeben": "mich am Freitag daran erinnern, die Steuer
    // abzugeben"), and is a comma where a phrase carries one.
    QStringList carriedEnglish {};
    QStringList carriedGerman {};
    // What a phrase that carries two texts carries second ("move ... to ...": where it goes).
    QStringList secondCarriedEnglish {};
    QStringList secondCarriedGerman {};
    // Whether the object may be said with the phrase (a kind whose phrases take one of its nouns
    // each: the to-do list, or a to-do); empty: every object of its language.
    std::function<bool(const CommandGrammar::Phrase& phrase, const Object& object)> fits {};
    // Where set, what a phrase carries in each of its places instead of the lists above (a file
    // command carries the file's words, then where they come from, where they go or a new name):
    // by the phrase's meaning, the place (0 the first), its language, and the word said before it
    // (lower case: the preposition whose case it takes, "{}" after the object, or the verb).
    std::function<QStringList(int meaning, int place, Language language, const QString& before)> carriedAt {};
};

struct Said {
    QString words;
    Language language = Language::english;
    Shape shape = Shape::imperative;
    // The phrase of the table it was said from, and its meaning.
    int phrase = -1;
    int meaning = 0;
    std::optional<int> object {};
    // The carried text as the values hold it, " | " and all.
    QString carried {};
    QString secondCarried {};
    // What `carriedAt` said in each place, in order; `carried` is the first, `secondCarried` the
    // second.
    QStringList carriedTexts {};
    // The filler placement it was said with: 0 bare, 1 before, 2 inside, 3 after.
    int filler = 0;

    QString told() const;
};

// Every phrase of the table in every shape its mood is said in, with every object of its
// language, every carried text and every filler placement.
QList<Said> product(const CommandGrammar::Table& table, const Values& values);

// Every phrase of the table in every shape its mood is said in, once: the objects, carried texts
// and filler placements taking turns. What the roads are asked.
QList<Said> covering(const CommandGrammar::Table& table, const Values& values);

}  // namespace ploxen::CommandProduct
