#pragma once

// To-dos asked for as people ask for them, typed or said: the to-do named and put on the list, the
// to-do said first and then asked for as "it" (after "I need to remember to ...", "I've got to
// ...", "remind me to ..."), and a to-do opened as one; each with the to-do it makes, in the user's
// words without the asking. The AI keys, the wake phrase and the chat read the same table, padded
// as commands are said and typed.

#include "support/EverydayFileRequests.h"

#include <QList>
#include <QString>

namespace ploxen::EverydayToDoRequests {

struct ToDoRequest {
    const char* words;
    const char* toDo;
    // Given as a command ("put ..."), and so padded as commands are; else said as a need with the
    // to-do first, and padded as speech is.
    bool command = true;
};

inline QList<ToDoRequest> requests()
{
    return {
        {"put oat milk on my to-do list", "oat milk"},
        {"stick call the plumber on the to do list", "call the plumber"},
        {"add renewing the passport to my tasks", "renewing the passport"},
        {"I need to remember to renew the car tax, add it as a task", "renew the car tax", false},
        {"I've got to ring the school about the trip, can you put that on my to-do list", "ring the school about the trip", false},
        {"remind me to book the MOT, add it to my to-do list", "book the MOT", false},
        {"we have to return the library books. Save that as a to-do", "return the library books", false},
        {"pick up the dry cleaning - make it a task", "pick up the dry cleaning", false},
        {"don't let me forget to post the parcel to Dr. Okafor, pop it on my to-do list", "post the parcel to Dr. Okafor", false},
        {"new task: order the birthday cake", "order the birthday cake"},
        {"create a to-do to sort out the loft", "sort out the loft"},
    };
}

// Asked for no to-do, though near one: a reminder, a note, a question about the list, a list of
// the user's own to write.
inline QStringList others()
{
    return {
        "remind me to renew the car tax tomorrow at 9",
        "take a note the car tax is due in March",
        "what's on my to-do list?",
        "make a to-do list for moving house",
        "add that to my to-do list",
        "I need to remember the car tax is due in March",
    };
}

struct PaddedToDoRequest {
    EverydayFileRequests::Wording wording;
    ToDoRequest request;
};

inline QList<PaddedToDoRequest> paddedRequests()
{
    QList<PaddedToDoRequest> padded;
    for (const ToDoRequest& request : requests()) {
        const QList<EverydayFileRequests::Padding> paddings =
            request.command ? EverydayFileRequests::commandPaddings() : EverydayFileRequests::spokenPaddings();
        for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::padded(paddings, {QString::fromUtf8(request.words)}))
            padded.append({wording, request});
    }
    return padded;
}

}  // namespace ploxen::EverydayToDoRequests
