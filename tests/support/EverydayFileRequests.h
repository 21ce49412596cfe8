#pragma once

// File questions as people type or say them: bare commands and questions about their folders,
// about what their files say and about the files they picked in the file manager, each wrapped in
// the courtesies and fillers people add, and plain questions that only mention files or what
// things say. The routing tests of the agent and of the running application read the same table.

#include "agent/FileCommandTable.h"
#include "support/CommandProduct.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace ploxen::EverydayFileRequests {

struct Padding {
    const char* name;
    std::function<QString(const QString& bare)> wrap;
};

inline Padding around(const char* name, const char* before, const char* after = "")
{
    return {name, [before, after](const QString& bare) { return QString::fromUtf8(before) + bare + QString::fromUtf8(after); }};
}

// A filler said inside the command: after its first word, or before its last.
inline Padding afterFirstWord(const char* name, const char* filler)
{
    return {name, [filler](const QString& bare) {
                const qsizetype space = bare.indexOf(QLatin1Char(' '));
                return space < 0 ? bare : bare.left(space) + QString::fromUtf8(filler) + bare.mid(space + 1);
            }};
}

inline Padding beforeLastWord(const char* name, const char* filler)
{
    return {name, [filler](const QString& bare) {
                const qsizetype space = bare.lastIndexOf(QLatin1Char(' '));
                return space < 0 ? bare : bare.left(space) + QString::fromUtf8(filler) + bare.mid(space + 1);
            }};
}

// How a command or a question is said aloud, or typed as it would be said: fillers, a greeting, a
// preamble, a taken-back start, a courtesy at the end and fillers inside.
inline QList<Padding> spokenPaddings()
{
    return {
        around("um", "Um, "),
        around("er", "er, "),
        around("okay so", "Okay so "),
        around("greeting", "Hey Ploxen, "),
        around("preamble", "I keep losing things, so "),
        around("sentence preamble", "My computer is a mess today. "),
        around("never mind", "Never mind, "),
        around("thanks", "", ", thanks."),
        around("if you can", "", " if you can"),
        afterFirstWord("inner uh", ", uh, "),
        beforeLastWord("inner um", " um "),
        around("all together", "So, um, hey Ploxen, ", ", thanks"),
    };
}

// What people put around a command they give.
inline QList<Padding> commandPaddings()
{
    return QList<Padding>{
        around("bare", ""),
        around("can you", "can you ", "?"),
        around("could you please", "Could you please ", "?"),
        around("hey", "hey, "),
        around("I want to", "I want to "),
        around("please", "please "),
        around("for me", "", " for me"),
        around("question mark", "", "?"),
        around("please trailing", "", " please"),
        {"capitals", [](const QString& bare) { return bare.left(1).toUpper() + bare.mid(1) + QStringLiteral("."); }},
        {"shouted", [](const QString& bare) { return bare.toUpper(); }},
        around("hey can you", "Hey, can you ", " for me?"),
        around("I'd like you to", "I'd like you to "),
        around("um okay so can you", "Um, okay so can you ", "?"),
    } + spokenPaddings();
}

// What people put around a question they ask.
inline QList<Padding> questionPaddings()
{
    return QList<Padding>{
        around("bare", ""),
        around("question mark", "", "?"),
        around("hey", "hey, ", "?"),
        around("can you tell me", "can you tell me ", "?"),
        around("could you please tell me", "Could you please tell me ", "?"),
        around("I want to know", "I want to know "),
        around("please tell me", "please tell me "),
        {"capitals", [](const QString& bare) { return bare.left(1).toUpper() + bare.mid(1) + QStringLiteral("?"); }},
        {"shouted", [](const QString& bare) { return bare.toUpper() + QStringLiteral("?"); }},
        around("greeting asked", "Hey Ploxen, ", "?"),
        around("preamble asked", "I keep losing things, so ", "?"),
        around("um okay so can you tell me", "Um, okay so can you tell me ", "?"),
    } + spokenPaddings();
}

// Looks at files, said as a command: listing, finding and opening, with the synonyms people use.
inline QStringList lookCommands()
{
    return {
        "show me my documents folder",
        "show my documents",
        "list the files on my desktop",
        "list the files on the desktop",
        "list my downloads",
        "find my tax pdf",
        "find the file called report",
        "look in my pictures folder",
        "look at my downloads folder",
        "look at the files in my documents",
        "open my documents folder",
        "open the downloads folder",
        "see what's in my downloads",
        "see my downloads",
        "look at my desktop",
        "look in my documents",
        "check my downloads",
        "check my desktop for pdfs",
        "show me the folders on my desktop",
        "show me the files in my downloads",
        "show the pdf files in downloads",
        "list the folder contents of my documents",
    };
}

// Looks at files, asked as a question.
inline QStringList lookQuestions()
{
    return {
        "what's in my downloads",
        "what is in my downloads",
        "what's in my downloads folder",
        "what is inside my documents folder",
        "what's inside my desktop",
        "which pdfs do I have in downloads",
        "what files are in Documents",
        "what files are on my desktop",
        "what folders are on my desktop",
        "which files are in my pictures folder",
        "anything new in my downloads",
        "is there anything new in my downloads",
        "where is the file called report",
        "where is my tax pdf",
        "where did I put the file called budget",
    };
}

// Changes to files the agent makes once the user confirms them.
inline QStringList writeCommands()
{
    return {
        "move report.pdf to the Archive folder",
        "move the file report.pdf into my documents",
        "put budget.pdf in the Finance folder",
        "make a new folder called Receipts",
        "make a new folder on my desktop",
        "create a folder named Taxes in documents",
    };
}

// Changes to files asked for as a wish or a want rather than an order, and the operation each is:
// a new folder, a move, a copy.
inline QList<std::pair<QString, QString>> changeWishes()
{
    return {
        {"I want a new folder on the desktop called Boat Papers", "create_folder"},
        {"I'd like a folder named Taxes 2026 in my documents", "create_folder"},
        {"we need a Quotes folder in downloads", "create_folder"},
        {"can I have a new folder called Harbour in documents", "create_folder"},
        {"could I get a folder called Invoices on my desktop", "create_folder"},
        {"a new folder called Mooring in my documents", "create_folder"},
        {"I'd like report.pdf moved to the Archive folder", "move"},
        {"notes.txt needs to go into documents", "move"},
        {"I want the invoice pdf copied to my desktop", "copy_to_folder"},
        // The file named by its own words, where it goes a folder.
        {"I'd like the boat papers moved to my documents", "move"},
        {"I would like my tax return put in the Archive folder", "move"},
        {"the packing list needs to go onto the desktop", "move"},
        {"I want Anna's CV copied to my desktop", "copy_to_folder"},
        {"we'd like the harbour minutes filed in the Club Papers folder", "move"},
    };
}

// Wishes that something be moved or sent that name no folder: a meeting, a car, a message.
inline QStringList wishesOfNoFileChange()
{
    return {
        "I'd like the meeting moved to Friday",
        "I'd like my car moved to the garage",
        "I want the invoice sent to Anna",
        "I'd like the dentist moved to next week",
        "we need the sofa moved into the living room",
    };
}

// What people put around such a wish when they say or type it.
inline QList<Padding> wishPaddings()
{
    return QList<Padding>{
        around("bare", ""),
        around("please", "", ", please"),
        around("question mark", "", "?"),
        {"capitals", [](const QString& bare) { return bare.left(1).toUpper() + bare.mid(1) + QStringLiteral("."); }},
    } + spokenPaddings();
}

// A change to files the follow-ups below continue, and its operation; some with words after the
// folder that ask nothing.
inline QList<std::pair<QString, QString>> followedChanges()
{
    return {
        {"move the harbour invoice pdf to documents", "move"},
        {"put budget.pdf in the Finance folder", "move"},
        {"copy the lease pdf to my desktop", "copy_to_folder"},
        {"copy the lease into Documents as well", "copy_to_folder"},
        {"move the boat papers to my desktop too", "move"},
    };
}

// Words said after a change's folder that add it to the one before and ask nothing more.
inline QList<Padding> additiveTails()
{
    return {
        around("as well", "", " as well"),
        around("too", "", " too"),
        around("also", "", " also"),
        around("as well please", "", " as well, please"),
        around("too for me", "", " too for me"),
    };
}

// A follow-up that says the change again with its own verb (`verb`: "move" or "copy") for another
// file, and the words of its name the change then goes by.
inline QList<std::pair<QString, QString>> verbFollowUps(const QString& verb)
{
    return {
        {verb + QStringLiteral(" the ferry tickets as well"), "ferry"},
        {QStringLiteral("and ") + verb + QStringLiteral(" the hotel receipt too"), "hotel"},
        {QStringLiteral("also ") + verb + QStringLiteral(" the boat insurance letter"), "insurance"},
    };
}

// A short follow-up to a move or a copy that names another file, and the words of its name the
// change then goes by.
inline QList<std::pair<QString, QString>> changeFollowUps()
{
    return {
        {"and the travel booking pdf too", "booking"},
        {"the boat insurance letter as well, into documents", "insurance"},
        {"same with the ferry tickets", "ferry"},
        {"also the hotel receipt", "hotel"},
        {"oh and the dentist invoice too, to the Archive folder", "dentist"},
        {"and packing-list.txt", "packing-list.txt"},
    };
}

// Changes to files said whole, each with where it goes, in the ways people word them (other verbs,
// where it comes from, a wish, German): each is a change of its own, whatever change came before.
inline QStringList wholeChanges()
{
    return {
        "put a copy of the invoice on my desktop",
        "put the harbour invoice pdf into my documents",
        "copy the packing list to my desktop",
        "move the boat papers into the Archive folder",
        "could you get that ferry receipt out of my downloads and into documents",
        "get the receipt out of Downloads and into Documents",
        "Take the boat receipts out of my downloads and into my documents folder",
        "grab the lease pdf off my desktop and put it into Documents",
        "Copy my Ferry Ticket PDF from the Downloads folder onto the Desktop",
        "send the lease pdf to the Archive folder",
        "I'd like report.pdf moved to the Archive folder",
        "notes.txt needs to go into documents",
        "I want the invoice pdf copied to my desktop",
        "verschiebe die boat-papers.pdf auf den Schreibtisch",
        "kopiere die Rechnung als pdf in meine Dokumente",
        "leg die Quittung vom Hafen als pdf in den Ordner Archiv",
        "kopiere die Rechnung in die Dokumente",
        "verschiebe die Rechnung bitte auf den Schreibtisch",
    };
}

// Taking back the last change to files: a move, a copy just made, whatever it was.
inline QStringList undoCommands()
{
    return {
        "undo the last move",
        "undo that move",
        "undo that",
        "undo it",
        "take that back",
        "undo the copy you just made",
        "take that copy back off my desktop",
        "take the copy off my desktop again",
        "get rid of the copy you just made",
        "remove that copy",
        "put it back",
        "put that back where it was",
        "undo the last thing",
        "undo what you just did",
        "revert that",
        "reverse the last change",
    };
}

// What the user's files say, asked as a question: which file mentions a thing, whether any does,
// what a named one says. Only the agent can read them.
inline QStringList contentQuestions()
{
    return {
        "which of my files mentions the crane",
        "which file mentions the crane",
        "which of my documents talks about the harbour fees",
        "do any of my files mention the crane",
        "does any file in my downloads say anything about the ferry",
        "is there a file that mentions Anna",
        "are there any documents on my computer that talk about the lease",
        "what does report.txt say",
        "what does the file report.txt say about the figures",
        "what do my documents say about the mooring fees",
        "which pdf talks about the deposit",
        "which file in my downloads contains the word invoice",
        "have I got a document that says something about the crane",
        "what does my tax pdf say about the refund",
        "which of the files on my desktop mention Anna",
        "is there anything about the crane in my files",
        "do I have any pdfs that refer to the mooring contract",
        "which of my docs has the word crane in it",
        "what is packing-list.txt about",
        "what does notes-harbour.txt in my Downloads say",
        "is the ferry time written down anywhere in my downloads",
        "do any of my downloads mention the crane",
        "did I write down the ferry time somewhere in my documents",
        "which download has the ferry times in it",
        "have I saved anything about the crane in my documents",
        "is Anna's phone number in any of my files",
        "what did the harbour notes in my documents say about the crane",
        "is there something in my downloads about the ferry",
        "does the packing list in my downloads say anything about a stove",
        "what's written in report.txt",
        "do my downloads say anything about the ferry",
        "did any of my downloads talk about the deposit",
        "is the gate code noted down in one of my files",
        "where in my documents did I mention the crane",
        // What a document the user keeps says, asked after as people ask it: by how they came to
        // keep it ("the recipe I saved", "the manual I downloaded", "the notes I wrote").
        "how long does the pumpkin go in the oven according to the recipe I saved",
        "according to the recipe I downloaded how much flour goes in the bread",
        "what time does the ferry leave according to the timetable I saved",
        "when is the crane coming going by the notes I wrote",
        "what does the manual I downloaded say about descaling the kettle",
        "what's the gate code in the welcome letter I saved on my desktop",
        "how many people does the lasagne recipe I saved serve",
        "what did the lease we scanned say about pets",
        "which of my files talks about the harbour fees",
        "is there a document of mine that talks about the mooring",
        "what was the deposit in the invoice I downloaded last week",
        "how much is the ferry according to the itinerary I printed",
        // A document named by what it is about ("my car service file", "the letter to the
        // landlord", "my garden plan", "the notes from the harbour meeting"), asked what it says.
        "according to my garden plan when should the tulips go in",
        "going by my boat trip itinerary what time do we board",
        "based on my packing list have I forgotten the torch",
        "according to my car service file, which garage is the car in for",
        "which garage is the car in for according to my car service file",
        "what does my letter to the landlord say about the deposit",
        "what did the welcome letter from the host say about parking",
        "what does the boiler manual say about the pressure",
        "what's in my letter to the council",
        "what's written in the car service file",
        "what's on my packing list for the boat trip",
        "which garage does my car service file mention",
        "when does my garden plan say to plant the tulips",
        "does my garden plan say when to plant the tulips",
        "did the contract with the builder mention a deadline",
        "is the gate code in my welcome letter",
        "who is the contact person in my rental contract",
        "how much flour goes in the bread according to my sourdough recipe",
        "what time is check-in on my hotel booking confirmation",
        "what do the notes from the harbour meeting say about the crane",
        "what did my insurance policy say about storm damage",
    };
}

// The same, given as a command.
inline QStringList contentCommands()
{
    return {
        "find the file that mentions the crane",
        "search my files for the word crane",
        "look for a document that talks about the lease",
        "show me which files mention the crane",
        "tell me what report.txt says",
        "find any pdf that talks about the deposit",
        "read report.txt and tell me what it says about the figures",
        "check whether any of my documents mention the ferry",
        "go through my downloads and find the one that mentions Anna",
        "read me what notes-harbour.txt says",
        "look through my downloads for anything about the crane",
        "tell me what the harbour notes in my documents say about the ferry",
        "dig out the document where I wrote down the gate code",
        "look through my documents and tell me which one mentions the crane",
        "check the manual I downloaded for how to reset the router",
        "tell me what the recipe I saved says about the oven temperature",
        "open the itinerary I saved and tell me when we land",
        "read me the notes I wrote about the boat trip",
        "search inside my documents for the word crane",
        "open the letter to my landlord and tell me what it says",
        "pull up my car service file and tell me which garage it's booked at",
        "read me my letter to the council",
        "summarize the welcome letter from the host",
        "look through my garden plan and tell me when the tulips go in",
        "check my car service file for the name of the garage",
        "go through the notes from the harbour meeting and tell me what was decided",
        "find my garden plan and tell me when to plant the tulips",
        "tell me what my garden plan says about the tulips",
        "tell me what the minutes of the residents meeting say about parking",
        "let me know what the notes from the harbour meeting say about the crane",
    };
}

// What the user picked in the file manager (copied there with Ctrl+C), asked after as a question:
// only the file manager's selection names those files.
inline QStringList pickedFileQuestions()
{
    return {
        "what did I copy in the file manager",
        "what files did I copy",
        "which files have I copied",
        "which file did I copy",
        "how many files did I copy",
        "what are the files I just copied",
        "what files did I select in the file manager",
        "which files have I selected",
        "what did I select in Thunar",
        "what's in the files I copied",
        "what's in the documents I copied",
        "which pdfs did I copy",
        "what do these files say",
        "what are these files",
    };
}

// The same, given as a command.
inline QStringList pickedFileCommands()
{
    return {
        "list the files I copied",
        "show me the files I copied",
        "list the selected files",
        "show me the copied files",
        "summarize these files",
        "summarize the files I copied",
        "read the files I copied",
        "tell me about the files I copied in the file manager",
        "list the documents I've just selected",
        "go through the pdfs I picked",
    };
}

// Asking where a file is, or for it, as people do before they add a second breath.
inline QStringList findRequests()
{
    return {
        "where's my tax pdf",
        "where is the boat insurance letter",
        "where did I put the lease",
        "find the invoice from March",
        "where are the holiday photos from Crete",
        "look for the spreadsheet with the club fees",
    };
}

// What people say after such a request, set off by a comma or a dash, that asks for nothing more:
// the same ask again, a tag, a courtesy.
inline QList<Padding> restatingTails()
{
    return {
        around("can you find it", "", ", can you find it"),
        around("could you look for it", "", ", could you look for it?"),
        around("can you check", "", ", can you check?"),
        around("right", "", ", right?"),
        around("please", "", ", please"),
        around("if you can", "", " if you can"),
        around("if you could find it for me", "", ", if you could find it for me"),
        around("dash dig it out", "", " - can you dig it out?"),
        around("would you mind looking", "", ", would you mind looking?"),
        around("can you tell me", "", ", can you tell me?"),
        around("help me find it", "", ", could you help me find it"),
        around("track it down thanks", "", ", can you track it down for me, thanks"),
    };
}

// Documents a home holds (path below the home, what the file calls itself: its title and subject,
// or a text's heading) that the questions below name only by what is there: none of the
// vocabulary's words for a document of the user's.
struct KeptDocument {
    const char* path;
    const char* title;
    const char* subject;
};

inline QList<KeptDocument> keptDocuments()
{
    return {
        {"Documents/Tenants association minutes March.pdf", "", ""},
        {"Downloads/router-guide.pdf", "Wifi setup", ""},
        {"Documents/claim-4471.pdf", "Harbour Insurance claim 4471", "Courtesy car during repairs"},
        {"Downloads/agm-2026.txt", "# Boat club AGM", ""},
        {"Documents/holiday-packing-list.txt", "Packing list", ""},
        {"Downloads/invoice-7781.pdf", "Invoice 7781", ""},
        {"Documents/Resume.pdf", "", ""},
        {"Documents/vaccination-schedule.pdf", "Vaccination schedule", "Boosters and check-ups"},
        {"Documents/dental-plan.pdf", "Dental plan 2026", ""},
        {"Downloads/sailing-club-diary.txt", "# Sailing club diary", ""},
        {"Documents/Gesundheit/Impfplan.pdf", "Impfplan", "Auffrischungen"},
    };
}

// Questions about what those documents say, each naming one by its file name, title or subject.
inline QStringList questionsNamingWhatIsThere()
{
    return {
        "when do the tenants meet next going by the minutes",
        "what's the name of the guest network in the wifi setup",
        "what did they say about a courtesy car",
        "who became treasurer at the boat club agm",
        "how much excess is there on the harbour insurance claim",
        "what does the insurer say about a courtesy car",
    };
}

// Questions that share a word with those documents but name none of them, or ask where one is.
inline QStringList questionsNamingNothingThere()
{
    return {
        "how do I set up wifi on linux",
        "when is the next meeting of the city council",
        "what is a courtesy call",
        "how many minutes are in a day",
        "which insurance is best for a boat",
        // A document's one-word name said of any thing of its kind.
        "what should a resume include",
        "how long should a good resume be",
        "what do resumes usually leave out",
        "is a resume the same thing as a cover letter",
    };
}

// Questions whose words a calendar question has ("when is my next ...", "my ... schedule", "my
// next appointment") but that ask what a document the user keeps says, naming it by its title or
// file name, in English and German; each document is among `keptDocuments`. Where no such document
// is, the first is a calendar question.
inline QStringList englishCalendarQuestionsNamingWhatIsThere()
{
    return {
        "when is my next check-up according to my vaccination schedule",
        "going by my vaccination schedule when's the next booster due",
        "what does my dental plan say about my next appointment",
        "when is my next appointment according to the dental plan",
        "when's the next regatta according to my sailing club diary",
    };
}

inline QStringList germanCalendarQuestionsNamingWhatIsThere()
{
    return {
        "wann ist die nächste Impfung laut meinem Impfplan",
        "wann ist mein nächster Termin laut dem Impfplan",
    };
}

inline QStringList calendarQuestionsNamingWhatIsThere()
{
    return englishCalendarQuestionsNamingWhatIsThere() + germanCalendarQuestionsNamingWhatIsThere();
}

// A file of the user's and the words people name it by: some of its words, in their own order and
// spelling, with the words said around a name ("the file called ...", "the scan of ..."), in
// English or German. `path` is below the home; `others` lie beside it, each sharing a word or two
// with what is said, and are never the file meant.
struct NamedFile {
    const char* language;  // "en" or "de"
    const char* said;
    const char* path;
    QStringList others;
};

inline QList<NamedFile> namedFiles()
{
    return {
        {"en", "the boat papers", "Documents/Boat/boat-papers.pdf", {"Documents/Boat/boat-trip-photos.txt"}},
        {"en", "Anna's CV", "Downloads/Anna-CV.pdf", {"Downloads/recvd-orders.pdf"}},
        {"en", "the scan of my passport", "Documents/Travel/passport.pdf", {"Documents/Travel/visa-scan.pdf"}},
        {"en", "the file called boat insurance", "Downloads/Boat-Insurance-Letter.pdf", {"Downloads/home-insurance-2019.pdf"}},
        {"en", "the insurance letter for the boat", "Downloads/Boat-Insurance-Letter.pdf", {"Downloads/home-insurance-2019.pdf"}},
        {"en", "my 2025 tax return", "Documents/Taxes/tax-return-2025.pdf", {"Documents/Taxes/tax-return-2024.pdf"}},
        // A name that holds a kind's word: found by all its words, never taken for a photo.
        {"en", "the holiday photo list", "Documents/holiday-photo-list.pdf", {"Downloads/holiday-crete.jpg"}},
        {"de", "die Bootspapiere", "Documents/Boot/Bootspapiere.pdf", {"Documents/Boot/Bootsausflug.txt"}},
        {"de", "meine Steuererklärung", "Downloads/Steuererklaerung-2025.pdf", {"Downloads/Steuerbescheid-2023.pdf"}},
        {"de", "den Mietvertrag", "Documents/Wohnung/Mietvertrag-Hafenstrasse.pdf", {"Documents/Wohnung/Nebenkosten.pdf"}},
    };
}

// What people say to find, open, move, copy, rename or take back the move of a file named in words:
// "%1" the words. A move and a copy go to the desktop, a rename gives the name `renamedTo`; a
// take-back follows the move. In English and German.
struct NamedFileCommand {
    const char* kind;  // "find", "open", "move", "copy", "rename", "undo"
    const char* language;
    const char* words;
};

inline QString renamedTo(const QString& language)
{
    return language == QLatin1String("de") ? QStringLiteral("Aufbewahrt") : QStringLiteral("Kept for later");
}

inline QList<NamedFileCommand> namedFileCommands()
{
    return {
        {"find", "en", "where's %1"},
        {"find", "en", "where did I put %1"},
        {"find", "en", "can you find %1"},
        {"open", "en", "open %1"},
        {"move", "en", "move %1 to my desktop"},
        {"move", "en", "put %1 on the desktop"},
        {"copy", "en", "copy %1 to my desktop"},
        {"copy", "en", "put a copy of %1 on my desktop"},
        {"rename", "en", "rename %1 to Kept for later"},
        {"undo", "en", "put %1 back"},
        {"find", "de", "wo habe ich %1 hingelegt"},
        {"find", "de", "finde %1"},
        {"open", "de", "öffne %1"},
        {"move", "de", "verschiebe %1 auf den Schreibtisch"},
        {"move", "de", "leg %1 auf den Schreibtisch"},
        {"copy", "de", "kopiere %1 auf den Schreibtisch"},
        {"rename", "de", "benenne %1 in Aufbewahrt um"},
        {"undo", "de", "leg %1 wieder zurück"},
    };
}

// What the commands of the files' table (FileCommandTable) carry, as people say it: the words of a
// file of `namedFiles` (in German in the case its preposition asks for), the folder it comes
// from, the folder it goes to (a well-known one, or one said as a folder) or a rename's new name;
// and the changes an undo names by their nouns.
inline QStringList grammarCarriedAt(int meaning, int place, CommandGrammar::Language language, const QString& before)
{
    const bool german = language == CommandGrammar::Language::german;
    const int what = meaning & ((1 << FileCommandTable::kChangeShift) - 1);
    if (place == 0) {
        if (!german)
            return {QStringLiteral("the boat papers"), QStringLiteral("Anna's CV"), QStringLiteral("the holiday photo list"),
                    QStringLiteral("my 2025 tax return")};
        if (before == u"von" || before == u"nach")
            return {QStringLiteral("meiner Steuererklärung"), QStringLiteral("dem Mietvertrag"), QStringLiteral("den Bootspapieren")};
        return {QStringLiteral("meine Steuererklärung"), QStringLiteral("die Bootspapiere"), QStringLiteral("den Mietvertrag")};
    }
    if (what == FileCommandTable::rename)
        return {renamedTo(german ? QStringLiteral("de") : QStringLiteral("en"))};
    // Where the files come from.
    if (before == u"from" || before == u"of" || before == u"out" || before == u"aus")
        return german ? QStringList{QStringLiteral("den Downloads"), QStringLiteral("meinem Download-Ordner")}
                      : QStringList{QStringLiteral("Downloads"), QStringLiteral("my downloads")};
    // "with …": the folder of their like, named by what it holds.
    if (before == u"with")
        return {QStringLiteral("documents"), QStringLiteral("downloads")};
    if (!german)
        return {QStringLiteral("my desktop"), QStringLiteral("Documents"), QStringLiteral("the Archive folder")};
    if (before == u"nach")
        return {QStringLiteral("Downloads"), QStringLiteral("Dokumente")};
    if (before == u"auf")
        return {QStringLiteral("den Schreibtisch"), QStringLiteral("den Desktop")};
    return {QStringLiteral("die Dokumente"), QStringLiteral("den Ordner Archiv"), QStringLiteral("den Archiv-Ordner")};
}

inline CommandProduct::Values grammarValues()
{
    using CommandGrammar::Language;
    using CommandProduct::Object;
    CommandProduct::Values values;
    values.objects = {
        Object{FileCommandTable::movedNoun, Language::english, "move", "the move", "the move", "the move"},
        Object{FileCommandTable::copiedNoun, Language::english, "copy", "the copy", "the copy", "the copy"},
        Object{FileCommandTable::renamedNoun, Language::english, "rename", "the rename", "the rename", "the rename"},
        Object{FileCommandTable::movedNoun, Language::german, "Verschieben", "das Verschieben", "das Verschieben", "dem Verschieben"},
        Object{FileCommandTable::copiedNoun, Language::german, "Kopie", "die Kopie", "die Kopie", "der Kopie"},
        Object{FileCommandTable::renamedNoun, Language::german, "Umbenennen", "das Umbenennen", "das Umbenennen", "dem Umbenennen"},
    };
    values.carriedAt = &grammarCarriedAt;
    return values;
}

// A command of the files' table said once in each shape its phrase takes (CommandProduct::covering):
// its kind ("find", "open", "move", "copy", "rename", "undo"), its language and its words.
struct GrammarCommand {
    QString kind;
    bool german;
    QString words;
};

inline QList<GrammarCommand> grammarCommands()
{
    QList<GrammarCommand> all;
    for (const CommandProduct::Said& said : CommandProduct::covering(FileCommandTable::table(), grammarValues())) {
        QString kind;
        switch (said.meaning & ((1 << FileCommandTable::kChangeShift) - 1)) {
        case FileCommandTable::find:
        case FileCommandTable::whereKept: kind = QStringLiteral("find"); break;
        case FileCommandTable::open: kind = QStringLiteral("open"); break;
        case FileCommandTable::move: kind = QStringLiteral("move"); break;
        case FileCommandTable::copy: kind = QStringLiteral("copy"); break;
        case FileCommandTable::rename: kind = QStringLiteral("rename"); break;
        case FileCommandTable::undo: kind = QStringLiteral("undo"); break;
        }
        all.append({kind, said.language == CommandGrammar::Language::german, said.words});
    }
    return all;
}

// Words for one file that two files answer as well as each other: a find lists both, and an open,
// a move, a copy or a rename asks which one is meant, opening and changing nothing.
struct TwiceNamedFile {
    const char* language;
    const char* said;
    QStringList paths;
};

inline QList<TwiceNamedFile> twiceNamedFiles()
{
    return {
        {"en", "the lease", {"Downloads/lease-harbour.pdf", "Documents/Flat/lease-marina.pdf"}},
        {"de", "die Rechnung", {"Downloads/Rechnung-Maerz.pdf", "Documents/Rechnung-April.pdf"}},
    };
}

// Questions that mention files and folders but ask nothing of the user's own files.
inline QStringList plainQuestions()
{
    return {
        "what is a pdf",
        "what is a pdf?",
        "can you tell me what a pdf is",
        "how do folders work in linux",
        "how do folders work in linux?",
        "tell me a joke about documents",
        "can you tell me a joke about folders",
        "summarize this",
        "please summarize this",
        "what does pdf stand for",
        "write a short poem about files",
        "what is the difference between a file and a folder",
        "explain what a zip file is",
        "why are pdfs so big",
        "tell me a joke",
        "hey, how are you?",
        // What things say or mention, but not the user's files.
        "what does the word crane mean",
        "which book mentions the crane first",
        "what did Shakespeare say about love",
        "does the bible mention dragons",
        "what does the law say about tenants",
        "which movie talks about cranes",
        "what do pdf files usually contain",
        "which file format contains the most metadata",
        "what does a zip file contain",
        "what does my horoscope say about today",
        "which of my friends mentioned the party",
        "what is a crane",
        "tell me what a pdf usually contains",
        "did my brother mention the ferry time",
        "where did Shakespeare write Hamlet",
        "is it written anywhere that cranes can fly",
        "what did the crane say in the fable",
        "what does the ferry timetable usually say about holidays",
        "how long does a pumpkin go in the oven",
        "what does a good recipe say about resting the dough",
        "which cookbook says to rest the dough",
        // A document named, but no question of what it says: writing one, what it ought to say,
        // what one usually says, the assistant's own notes, a day's plan, and no document at all.
        "what should my letter to the landlord say",
        "what should I put in my letter to the landlord",
        "help me write a letter to my landlord",
        "how do I start a garden plan",
        "what's a good garden plan for a small yard",
        "what does a lease usually say about pets",
        "according to Einstein what is time",
        "what do my notes say about the crane",
        "what's my plan for today",
        "which font should my cv use",
        "is my cv too long",
    };
}

// Looks at files a follow-up can continue.
inline QStringList followedLooks()
{
    return {
        "list the files on my desktop",
        "what's in my documents",
        "which pdfs do I have in downloads",
        "show me my pictures folder",
    };
}

// A short follow-up to a look at files that names another folder, and the folder it names (a
// path below home).
inline QList<std::pair<QString, QString>> lookFollowUps()
{
    return {
        {"what about downloads", "Downloads"},
        {"what about my downloads folder", "Downloads"},
        {"and the desktop", "Desktop"},
        {"and on the desktop", "Desktop"},
        {"how about the desktop", "Desktop"},
        {"same for pictures", "Pictures"},
        {"the same for my documents", "Documents"},
        {"do the same for my music folder", "Music"},
        {"now downloads", "Downloads"},
        {"and documents too", "Documents"},
        {"what about in my documents", "Documents"},
        {"ok and my desktop", "Desktop"},
        {"and ~/Projects", "Projects"},
    };
}

// What people put around such a follow-up.
inline QList<Padding> followUpPaddings()
{
    return {
        around("bare", ""),
        around("question mark", "", "?"),
        around("um", "Um, ", "?"),
        around("okay so", "Okay so "),
        around("greeting", "Hey Ploxen, ", "?"),
        around("thanks", "", ", thanks"),
        {"capitals", [](const QString& bare) { return bare.left(1).toUpper() + bare.mid(1) + QStringLiteral("?"); }},
    };
}

// Said after a look at files, but no look of their own.
inline QStringList notLookFollowUps()
{
    return {
        "what about lunch",
        "and how are you?",
        "thanks, that's all",
        "what about tomorrow",
        "same to you",
        "how about a joke",
    };
}

// One padded wording and the padding that made it.
struct Wording {
    QString text;
    QString padding;
    QString told() const { return text + QStringLiteral(" [") + padding + QLatin1Char(']'); }
};

inline QList<Wording> padded(const QList<Padding>& paddings, const QStringList& bare)
{
    QList<Wording> wordings;
    for (const QString& command : bare) {
        for (const Padding& padding : paddings)
            wordings.append({padding.wrap(command), QString::fromUtf8(padding.name)});
    }
    return wordings;
}

// Every padding of every look at files, command or question.
inline QList<Wording> looks()
{
    return padded(commandPaddings(), lookCommands()) + padded(questionPaddings(), lookQuestions());
}

// Every padding of every question about what the user's files say, question or command.
inline QList<Wording> contentRequests()
{
    return padded(questionPaddings(), contentQuestions()) + padded(commandPaddings(), contentCommands());
}

// Every padding of every request about the files picked in the file manager.
inline QList<Wording> pickedFileRequests()
{
    return padded(questionPaddings(), pickedFileQuestions()) + padded(commandPaddings(), pickedFileCommands());
}

// Every padding of every change to files, and of taking the last one back.
inline QList<Wording> writes()
{
    return padded(commandPaddings(), writeCommands());
}

inline QList<Wording> undos()
{
    return padded(commandPaddings(), undoCommands());
}

}  // namespace ploxen::EverydayFileRequests
