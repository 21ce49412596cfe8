#pragma once

// Everyday German commands as German speakers say them, the imperative with or without its -e:
// notes ("Merk dir, dass ...", "Notiere dir: ..."), wake-ups at a time ("Weck mich morgen um
// sieben", "Stell mir einen Wecker für morgen um sieben") and reminders on a weekday of next week
// ("nächste Woche Mittwoch um zehn"), and a note moved to one of the user's drawers ("Leg die
// Notiz zum Klempner unter Arbeit ab"). The tests of the spoken commands, of the chat and of the
// desktop read the same tables; the paddings are those of the time commands.

#include "support/EverydayGermanTimeCommands.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ploxen::EverydayGermanCommands {

// A note asked for, and what the note says: a "dass" said after the request stays the note's.
struct NoteRequest {
    const char* said;
    const char* note;
};

inline QList<NoteRequest> noteRequests()
{
    return {
        {"Merk dir, dass der Ersatzschlüssel beim Nachbarn liegt", "der Ersatzschlüssel beim Nachbarn liegt"},
        {"Merke dir, dass die Müllabfuhr diesmal erst am Mittwoch kommt", "die Müllabfuhr diesmal erst am Mittwoch kommt"},
        {"Merk dir: Der WLAN-Code im Gästezimmer ist 4711", "Der WLAN-Code im Gästezimmer ist 4711"},
        {"Merk dir die Nummer vom Klempner, 0171 2345678", "die Nummer vom Klempner, 0171 2345678"},
        {"Notier dir, dass Lenas Fahrrad einen Platten hat", "Lenas Fahrrad einen Platten hat"},
        {"Notiere dir: Reifenwechsel vor dem ersten Frost", "Reifenwechsel vor dem ersten Frost"},
        {"Schreib dir auf: Batterien für die Fernbedienung", "Batterien für die Fernbedienung"},
        {"Mach eine Notiz: Paket bei der Packstation abholen", "Paket bei der Packstation abholen"},
        {"Mache eine Notiz, dass der Vermieter angerufen hat", "der Vermieter angerufen hat"},
        {"Speichere eine Notiz: Linsensuppe mit Kreuzkümmel würzen", "Linsensuppe mit Kreuzkümmel würzen"},
        // The courtesy said with the request is the request's, as is the "dass" that opens the note.
        {"Merk dir bitte, dass der Schornsteinfeger am Freitag kommt", "der Schornsteinfeger am Freitag kommt"},
        {"Merk dir doch mal, dass Oma am Sonntag Geburtstag hat", "Oma am Sonntag Geburtstag hat"},
        {"Notier dir bitte: Winterreifen bis Oktober aufziehen", "Winterreifen bis Oktober aufziehen"},
        {"Merke dir bitte die Nummer vom Schlüsseldienst, 0176 5550123", "die Nummer vom Schlüsseldienst, 0176 5550123"},
        // Asked for in a question, and with a separable verb and its particle apart.
        {"Kannst du dir bitte merken, dass der Zug um acht fährt", "der Zug um acht fährt"},
        {"Könntest du dir notieren, dass der Müll am Mittwoch abgeholt wird?", "der Müll am Mittwoch abgeholt wird"},
        {"Schreib dir das mal kurz auf: Treffpunkt ist vor dem Kino", "Treffpunkt ist vor dem Kino"},
        {"Notiz: Frau Berger mag keine Lilien", "Frau Berger mag keine Lilien"},
    };
}

// The user's own drawers and the notes they keep there, as a German speaker has them: what the
// note moves below find. The shopping list is kept away from Einkaufen, which holds a note of its
// own that speaks of shopping too.
struct KeptNote {
    const char* text;
    const char* drawer;
};

inline QList<KeptNote> keptNotes()
{
    return {{"Der Ersatzschlüssel liegt beim Nachbarn", "Personal"},
            {"Die Nummer vom Klempner: 0171 2345678", "Zuhause"},
            {"Einkaufsliste: Milch, Eier, Brot", "Privat"},
            {"Der WLAN-Code im Gästezimmer ist 4711", "Arbeit"},
            {"Wocheneinkauf am Samstag auf dem Markt", "Einkaufen"}};
}

inline QStringList drawers()
{
    return {QStringLiteral("Personal"), QStringLiteral("Privat"), QStringLiteral("Arbeit"), QStringLiteral("Einkaufen"), QStringLiteral("Zuhause")};
}

// A note of keptNotes moved to another of the drawers, as German speakers ask for it: the verb
// first and its particle last, the note said first, a question with the verb last; the note named
// by a word of it, by a compound ("Einkaufsnotiz") or by what it says, the drawer alone or as a
// "Ordner", "Schublade" or "Kategorie". The note as kept, and the drawer it goes to.
struct NoteMove {
    const char* said;
    const char* note;
    const char* drawer;
};

inline QList<NoteMove> noteMoves()
{
    const char* const key = "Der Ersatzschlüssel liegt beim Nachbarn";
    const char* const plumber = "Die Nummer vom Klempner: 0171 2345678";
    const char* const shopping = "Einkaufsliste: Milch, Eier, Brot";
    const char* const wifi = "Der WLAN-Code im Gästezimmer ist 4711";
    return {
        {"Verschieb die Notiz über den Ersatzschlüssel nach Privat", key, "Privat"},
        {"Leg die Notiz zum Klempner unter Arbeit ab", plumber, "Arbeit"},
        {"Pack die Einkaufsnotiz in Einkaufen", shopping, "Einkaufen"},
        {"Die Notiz mit dem WLAN-Code kommt in Zuhause", wifi, "Zuhause"},
        {"Verschiebe die Klempner-Notiz in den Ordner Arbeit", plumber, "Arbeit"},
        {"Kannst du die Notiz über den Ersatzschlüssel nach Privat verschieben?", key, "Privat"},
        {"Steck die Notiz mit dem WLAN-Code in die Schublade Zuhause", wifi, "Zuhause"},
        {"Die Einkaufsnotiz gehört nach Einkaufen", shopping, "Einkaufen"},
        {"Sortier die Notiz zum Klempner bitte unter Arbeit ein", plumber, "Arbeit"},
        {"Schieb die Notiz mit dem Ersatzschlüssel rüber nach Privat", key, "Privat"},
        {"Bitte die Notiz vom Klempner in Arbeit ablegen", plumber, "Arbeit"},
        {"Könntest du die Notiz mit der Einkaufsliste in die Kategorie Einkaufen packen?", shopping, "Einkaufen"},
        {"Tu die WLAN-Notiz in meinen Zuhause-Ordner", wifi, "Zuhause"},
        {"Ähm, leg die Notiz, wo der WLAN-Code drinsteht, nach Zuhause", wifi, "Zuhause"},
    };
}

// A wake-up at a time: "|" marks where a filler may fall; the infinitive is the German question's
// form (none where German says it no other way). It is the reminder called `called` at `when`.
struct WakeUp {
    const char* imperative;
    const char* infinitive;
    EverydayGermanTimeCommands::When when;
    const char* called = "Wecker";
};

inline QList<WakeUp> wakeUps()
{
    using K = EverydayGermanTimeCommands::When::Kind;
    return {
        {"weck mich | morgen um sieben", "mich morgen um sieben wecken", {K::tomorrow, 0, QTime(7, 0)}},
        // One wakes in the morning: six is 6:00, not the working day's 18:00.
        {"weck mich | morgen um sechs", "mich morgen um sechs wecken", {K::tomorrow, 0, QTime(6, 0)}},
        {"weck mich morgen früh um halb sieben | auf", "mich morgen früh um halb sieben aufwecken", {K::tomorrow, 0, QTime(6, 30)}},
        {"wecke mich | übermorgen um Viertel nach sechs", "mich übermorgen um Viertel nach sechs wecken", {K::afterTomorrow, 0, QTime(6, 15)}},
        {"stell mir einen Wecker | für morgen um sieben", "mir einen Wecker für morgen um sieben stellen", {K::tomorrow, 0, QTime(7, 0)}},
        {"stell mir einen Wecker | für Samstag um neun", "mir einen Wecker für Samstag um neun stellen", {K::weekday, Qt::Saturday, QTime(9, 0)}},
        {"Wecker | für morgen um 5:45 Uhr", nullptr, {K::tomorrow, 0, QTime(5, 45)}},
        {"weck mich | in zwanzig Minuten", "mich in zwanzig Minuten wecken", {K::in, 0, {}, 1200}},
        {"wake me up | tomorrow at 7", nullptr, {K::tomorrow, 0, QTime(7, 0)}, "Alarm"},
        {"set an alarm | for 6:30 am tomorrow", nullptr, {K::tomorrow, 0, QTime(6, 30)}, "Alarm"},
    };
}

// A reminder on a weekday of the week after this one, the day said before or after "next week".
struct NextWeekReminder {
    const char* said;
    const char* text;
    int weekday;
    QTime at;
};

inline QList<NextWeekReminder> nextWeekReminders()
{
    return {
        {"erinnere mich nächste Woche Mittwoch um zehn an den Zahnarzt", "den Zahnarzt", Qt::Wednesday, QTime(10, 0)},
        {"erinnere mich am Freitag nächste Woche um zehn an den Zahnarzt", "den Zahnarzt", Qt::Friday, QTime(10, 0)},
        {"erinnere mich am Donnerstag in der nächsten Woche um 18 Uhr an das Elterngespräch", "das Elterngespräch", Qt::Thursday, QTime(18, 0)},
        {"erinnere mich nächste Woche am Samstag früh an den Flohmarkt", "den Flohmarkt", Qt::Saturday, QTime(9, 0)},
        {"erinnere mich am Montag nächster Woche um halb neun an die Steuer", "die Steuer", Qt::Monday, QTime(8, 30)},
        {"remind me next week on Friday at 10 am to call the dentist", "call the dentist", Qt::Friday, QTime(10, 0)},
        {"remind me on Thursday of next week at 6 pm to book the table", "book the table", Qt::Thursday, QTime(18, 0)},
    };
}

// The day of `weekday` (Qt::Monday ...) in the week after the one of `today`, weeks beginning on
// Monday.
inline QDate dayOfNextWeek(const QDate& today, int weekday)
{
    return today.addDays(8 - today.dayOfWeek() + weekday - 1);
}

}  // namespace ploxen::EverydayGermanCommands
