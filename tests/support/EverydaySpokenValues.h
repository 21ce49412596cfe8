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

// A value taken back after the sentence went on past it: the corrected value takes the first one's
// place, and the words said between them stay where they were said, a day, a month, a weekday or a
// clock time, in German and in English.
inline QList<Dictation> correctedAfterWordsBetween()
{
    return {
        {"Wir fahren am dritten Mai los, nein, am fünften.", "Wir fahren am fünften Mai los.", "Wir fahren am 5. Mai los."},
        {"Wir treffen uns am neunten Mai um vierzehn Uhr, nein, am zehnten.", "Wir treffen uns am zehnten Mai um vierzehn Uhr.",
         "Wir treffen uns am 10. Mai um 14 Uhr."},
        {"Wir ziehen am ersten Mai aus, ich meine im Juni.", "Wir ziehen im Juni aus.", "Wir ziehen im Juni aus."},
        {"Ich fahre am Montag mit dem Zug, nein, am Dienstag.", "Ich fahre am Dienstag mit dem Zug.", "Ich fahre am Dienstag mit dem Zug."},
        {"Der Kurs fängt um neun Uhr an, sorry, um zehn.", "Der Kurs fängt um zehn Uhr an.", "Der Kurs fängt um 10 Uhr an."},
        {"We fly out on the third of June to Lisbon, sorry, the fifth.", "We fly out on the fifth of June to Lisbon.",
         "We fly out on the fifth of June to Lisbon."},
        {"The rent is due on April fourth at the latest, I mean April sixth.", "The rent is due on April sixth at the latest.",
         "The rent is due on April sixth at the latest."},
        {"I'm seeing the dentist on Tuesday after work, no, Thursday.", "I'm seeing the dentist on Thursday after work.",
         "I'm seeing the dentist on Thursday after work."},
        {"The call starts at ten with the whole team, sorry, at eleven.", "The call starts at eleven with the whole team.",
         "The call starts at 11 with the whole team."},
        // A clock time with the German "am" of a place or a part of the day between, which is no
        // date's "am" and no meridiem; English with its place after "at".
        {"Der Zug fährt um sieben Uhr am Bahnhof ab, nein, um acht.", "Der Zug fährt um acht Uhr am Bahnhof ab.",
         "Der Zug fährt um 8 Uhr am Bahnhof ab."},
        {"Das Training beginnt um sechs Uhr am Sportplatz, ich meine um sieben.", "Das Training beginnt um sieben Uhr am Sportplatz.",
         "Das Training beginnt um 7 Uhr am Sportplatz."},
        {"Wir treffen uns am Montag um sieben Uhr am Rathaus, nein, um acht.", "Wir treffen uns am Montag um acht Uhr am Rathaus.",
         "Wir treffen uns am Montag um 8 Uhr am Rathaus."},
        {"Wir essen um sieben Uhr am Abend, nein, um acht.", "Wir essen um acht Uhr am Abend.", "Wir essen um 8 Uhr am Abend."},
        {"Wir treffen uns um sieben Uhr dreißig am Bahnhof, nein, um acht Uhr dreißig.", "Wir treffen uns um acht Uhr dreißig am Bahnhof.",
         "Wir treffen uns um 8:30 Uhr am Bahnhof."},
        {"Wir treffen uns um sieben Uhr dreißig am Bahnhof, nein, um acht.", "Wir treffen uns um acht Uhr am Bahnhof.",
         "Wir treffen uns um 8 Uhr am Bahnhof."},
        {"The train leaves at seven o'clock at the station, sorry, at eight.", "The train leaves at eight o'clock at the station.",
         "The train leaves at 8 o'clock at the station."},
    };
}

// A day of twenty or more said as two words and corrected: the corrected day, written as one word.
inline QList<Dictation> correctedCompoundOrdinals()
{
    return {
        {"The deadline is the twenty first of May, sorry, the twenty third.", "The deadline is the twenty third of May.",
         "The deadline is the twenty-third of May."},
        {"We're away from March thirty first, I mean April second.", "We're away from April second.", "We're away from April second."},
        {"we leave on the twenty first of May for Rome, no, the twenty second", "we leave on the twenty second of May for Rome",
         "We leave on the twenty-second of May for Rome."},
        {"Wir fliegen am einundzwanzigsten März, nein, am zweiundzwanzigsten.", "Wir fliegen am zweiundzwanzigsten März.",
         "Wir fliegen am zweiundzwanzigsten März."},
        // With no "the" before the day: said last after the marker, or the first and the
        // corrected day each with its month and words after the correction.
        {"We meet on the twentieth of March, no, twenty second.", "We meet on the twenty second of March.",
         "We meet on the twenty-second of March."},
        {"The exam is on twenty first of March, no, twenty second of March at nine.", "The exam is on twenty second of March at nine.",
         "The exam is on twenty-second of March at 9."},
        {"The exam is on March twenty first, sorry, March twenty second at nine.", "The exam is on March twenty second at nine.",
         "The exam is on March twenty-second at 9."},
        {"Die Prüfung ist am einundzwanzigsten März um acht, nein, am zweiundzwanzigsten März um neun.",
         "Die Prüfung ist am zweiundzwanzigsten März um neun.", "Die Prüfung ist am zweiundzwanzigsten März um 9."},
    };
}

inline QList<Dictation> correctedValues()
{
    QList<Dictation> list{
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
         "It costs 24.99 dollars."},
        {"Das kostet neunzehn Euro neunzig, sorry, zwanzig Euro neunzig.", "Das kostet zwanzig Euro neunzig.", "Das kostet 20,90 €."},
        // Counts, with the sentence going on after the aside.
        {"Book a table for four people, sorry, six people, at eight o'clock.", "Book a table for six people at eight o'clock.",
         "Book a table for 6 people at 8 o'clock.", "Book a table for six people at 8 o'clock."},
        {"Tisch für vier Personen, nein, für sechs Personen, um acht Uhr", "Tisch für sechs Personen um acht Uhr",
         "Tisch für 6 Personen um 8 Uhr."},
        // An amount said with its cents after "und".
        {"Das kostet neunzehn Euro und fünfzig Cent, nein, zwanzig Euro und fünfzig Cent.", "Das kostet zwanzig Euro und fünfzig Cent.",
         "Das kostet 20,50 €."},
    };
    list += correctedAfterWordsBetween();
    list += correctedCompoundOrdinals();
    return list;
}

}  // namespace ploxen::EverydaySpokenValues
