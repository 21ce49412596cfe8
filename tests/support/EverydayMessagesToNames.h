#pragma once

// Messages to someone named, as people ask for them in German and English ("Sag Tom Bescheid,
// dass ...", "Schick Mama eine WhatsApp, dass ...", "tell Anna that ...", "text Jonas thanks ..."),
// each with the paddings said or typed around a request in its language; and sentences that only
// tell of a message ("I told Anna that ...", "Tom sagt, dass ..."), which are the user's words. The
// tests of the AI keys, of the wake phrase and of the chat read the same tables.

#include <QList>
#include <QString>
#include <QStringList>

namespace ploxen::EverydayMessagesToNames {

// A request, the one it goes to and what it says, as the AI keys compose it.
struct Request {
    const char* said;
    const char* recipient;
    const char* body;
    bool german;
};

inline QList<Request> requests()
{
    return {
        {"Sag Tom Bescheid, dass ich später komme", "Tom", "ich später komme", true},
        {"Sage meiner Schwester, dass der Zug Verspätung hat", "meiner Schwester", "der Zug Verspätung hat", true},
        {"Schreib Anna, dass die Katze gefüttert ist", "Anna", "die Katze gefüttert ist", true},
        {"Schick Tom eine SMS: bin gleich da", "Tom", "bin gleich da", true},
        {"Schicke Mama eine WhatsApp, dass wir gut angekommen sind", "Mama", "wir gut angekommen sind", true},
        {"Sag dem Team Bescheid, dass das Meeting ausfällt", "dem Team", "das Meeting ausfällt", true},
        {"Schreib Anna eine Nachricht, dass ich den Schlüssel habe", "Anna", "ich den Schlüssel habe", true},
        {"tell Anna that I'm running late", "Anna", "I'm running late", false},
        {"tell my sister that the train is delayed", "my sister", "the train is delayed", false},
        {"text Jonas thanks for the lift", "Jonas", "thanks for the lift", false},
        {"send Tom a message saying I'll bring the cake", "Tom", "I'll bring the cake", false},
        {"tell Sam thanks for dinner", "Sam", "thanks for dinner", false},
    };
}

// How a request is padded, "%1" standing for it.
inline QStringList paddings(bool german)
{
    if (german)
        return {"%1", "Bitte %1", "Äh, %1", "Also, %1", "Ähm, bitte %1"};
    return {"%1", "please %1", "Um, %1", "Okay so %1", "can you %1?", "Could you please %1?"};
}

struct Padded {
    Request request;
    QString text;
};

inline QList<Padded> paddedRequests()
{
    QList<Padded> out;
    for (const Request& request : requests()) {
        for (const QString& padding : paddings(request.german)) {
            // Said after other words, the request goes on in lower case ("Bitte sag Tom ...").
            QString said = QString::fromUtf8(request.said);
            if (!padding.startsWith(QLatin1String("%1")))
                said[0] = said[0].toLower();
            out.append({request, QString(padding).arg(said)});
        }
    }
    return out;
}

// Sentences that tell of a message, or say "tell" or "sag" to no one named: the user's own words.
inline QStringList toldOf()
{
    return {
        QStringLiteral("I told Anna that it was late"),
        QStringLiteral("Anna told me that the train was late"),
        QStringLiteral("we should tell Anna that we are coming"),
        QStringLiteral("my sister texted me that the train is delayed"),
        QStringLiteral("Ich habe Tom Bescheid gesagt, dass ich später komme"),
        QStringLiteral("Tom sagt, dass er später kommt"),
        QStringLiteral("Anna schreibt mir eine Nachricht, dass sie später kommt"),
        QStringLiteral("Sag Bescheid, wenn du da bist"),
    };
}

}  // namespace ploxen::EverydayMessagesToNames
