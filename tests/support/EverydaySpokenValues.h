#pragma once

// Values said in several words and corrected on the way: a clock time ("nine fifteen", "neun Uhr
// fünfzehn"), a date, an amount with its cents, a room, gate or flight number, a count with what
// it counts, each taken back with a marker people use ("sorry", "I mean", "nein", "ich meinte")
// and said again. Whichever stage reads the correction, the corrected value is typed whole, as the
// same stage types it said plainly, and nothing of the first one stays, nor the comma that closed
// the aside. The text pipeline's tests and the
// desktop tests read the same table.

#include <QList>

namespace ploxen::EverydaySpokenValues {

struct Dictation {
    const char* said;
    const char* plainly;  // the same dictation with only the corrected value said
    const char* typed;
    // What the final normalisation alone types for `said`, where it is not what it types for
    // `plainly`: after a correction it keeps a count of people in words.
    const char* typedByTheFinalNormalisation = nullptr;
};

inline QList<Dictation> correctedValues()
{
    return {
        // Clock times.
        {"The train leaves at nine fifteen, sorry, nine forty five tomorrow.", "The train leaves at nine forty five tomorrow.",
         "The train leaves at 9 45 tomorrow."},
        {"call me at ten thirty, I mean eleven fifteen, about the invoice", "call me at eleven fifteen about the invoice",
         "Call me at 11 15 about the invoice."},
        {"we land at six forty sorry six fifty tonight", "we land at six fifty tonight", "We land at 6 50 tonight."},
        {"the meeting is at 10:30, I mean 11:15, about the budget", "the meeting is at 11:15 about the budget",
         "The meeting is at 11:15 about the budget."},
        {"Der Zug fährt um neun Uhr fünfzehn, nein, um neun Uhr fünfundvierzig.", "Der Zug fährt um neun Uhr fünfundvierzig.",
         "Der Zug fährt um 9:45 Uhr."},
        {"der Flug geht um sieben Uhr zwanzig, ich meine acht Uhr zehn", "der Flug geht um acht Uhr zehn", "Der Flug geht um 8:10 Uhr."},
        // Dates.
        {"the party is on May three, actually, May five", "the party is on May five", "The party is on May 5."},
        {"Wir treffen uns am dritten März, nein, am fünften März.", "Wir treffen uns am fünften März.", "Wir treffen uns am 5. März."},
        // A correction that says again only what changed keeps the rest of the first value: the
        // month and the year of a date, the hour of a clock time.
        {"Wir treffen uns am dritten März, nein, am vierten.", "Wir treffen uns am vierten März.", "Wir treffen uns am 4. März."},
        {"Die Abgabe ist am achten Oktober, ich meine am zehnten, bitte vormerken.",
         "Die Abgabe ist am zehnten Oktober, bitte vormerken.", "Die Abgabe ist am 10. Oktober, bitte vormerken."},
        {"Der Vertrag endet am 30. Juni 2027, nein, am 31.", "Der Vertrag endet am 31. Juni 2027.", "Der Vertrag endet am 31. Juni 2027."},
        {"the party is on May three, sorry, five", "the party is on May five", "The party is on May 5."},
        {"we fly out on the third of March, no, the fifth, in the morning", "we fly out on the fifth of March in the morning",
         "We fly out on the fifth of March in the morning."},
        {"Der Bus kommt um sieben Uhr vierzig, nein, fünfundvierzig.", "Der Bus kommt um sieben Uhr fünfundvierzig.",
         "Der Bus kommt um 7:45 Uhr."},
        {"the bus comes at seven forty, sorry, forty five", "the bus comes at seven forty five", "The bus comes at 7 45."},
        // Numbers of rooms, flights and phones.
        {"we are in room four twelve, sorry, four fourteen on the second floor", "we are in room four fourteen on the second floor",
         "We are in room 4 14 on the second floor."},
        {"my flight is LH four five six, I mean LH four five eight", "my flight is LH four five eight", "My flight is LH 4 5 8."},
        {"Ich bin in Zimmer vier zwölf, äh ich meinte vier vierzehn.", "Ich bin in Zimmer vier vierzehn.", "Ich bin in Zimmer 4 14."},
        {"Die Nummer ist null eins sieben drei, nein, null eins sieben vier.", "Die Nummer ist null eins sieben vier.",
         "Die Nummer ist 0 1 7 4."},
        // Amounts with their cents.
        {"it costs nineteen dollars ninety nine, sorry, twenty four dollars ninety nine", "it costs twenty four dollars ninety nine",
         "It costs 24 dollars 99."},
        {"Das kostet neunzehn Euro neunzig, sorry, zwanzig Euro neunzig.", "Das kostet zwanzig Euro neunzig.", "Das kostet 20 Euro 90."},
        // Counts, with the sentence going on after the aside.
        {"Book a table for four people, sorry, six people, at eight o'clock.", "Book a table for six people at eight o'clock.",
         "Book a table for 6 people at 8 o'clock.", "Book a table for six people at 8 o'clock."},
        {"Tisch für vier Personen, nein, für sechs Personen, um acht Uhr", "Tisch für sechs Personen um acht Uhr",
         "Tisch für 6 Personen um 8 Uhr."},
    };
}

}  // namespace ploxen::EverydaySpokenValues
