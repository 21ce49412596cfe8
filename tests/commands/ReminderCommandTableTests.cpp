#include "commands/ReminderCommandTable.h"

#include "commands/ReminderIntentDetector.h"
#include "support/CommandProduct.h"
#include "support/EverydayReminderRequests.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

using When = EverydayReminderRequests::When;

// A Wednesday afternoon in the tests' zone: this morning is past, tomorrow's hours are not.
QDateTime reminderAfternoon()
{
    return QDateTime(QDate(2026, 3, 11), QTime(14, 40), QTimeZone::systemTimeZone());
}

// What the roads' reader makes of the words: the reminder's text and due moment, or nothing.
QString reminderRead(const QString& said)
{
    const std::optional<ReminderIntent> found = ReminderIntentDetector::shared().parse(said, Date::fromDateTime(reminderAfternoon()));
    if (!found)
        return QStringLiteral("nothing");
    if (found->unreadTime)
        return QStringLiteral("\"%1\", its time \"%2\" unread").arg(found->text, *found->unreadTime);
    return QStringLiteral("\"%1\" at %2").arg(found->text, found->dueAt.toDateTime().toLocalTime().toString(QStringLiteral("ddd HH:mm")));
}

QString reminderWanted(const QString& text, const When& when)
{
    return QStringLiteral("\"%1\" at %2").arg(text, when.after(reminderAfternoon()).toString(QStringLiteral("ddd HH:mm")));
}

}  // namespace

// Every phrase of the reminders' table, in every shape it is said in, with every day and time and
// what to be reminded of, bare and with fillers before, inside and after it, sets that reminder at
// that moment, its title only the user's words.
TEST(ReminderCommandTable, EveryPhraseInEveryShapeWithEveryFillerIsTheReminderAtItsTime)
{
    QStringList wrong;
    const QList<CommandProduct::Said> said = CommandProduct::product(ReminderCommandTable::table(), EverydayReminderRequests::grammarValues());
    for (const CommandProduct::Said& s : said) {
        const EverydayReminderRequests::Carried& carried = EverydayReminderRequests::carriedSaid(s.carried);
        const QString want = reminderWanted(QString::fromUtf8(carried.text), carried.when);
        if (const QString read = reminderRead(s.words); read != want)
            wrong << s.told() + QStringLiteral(": ") + read + QStringLiteral(", not ") + want;
    }
    EXPECT_GT(said.size(), 1000);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << said.size() << " wrong:\n" << wrong.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

// The wordings people were heard saying, and their siblings in the other language: asked for as a
// question or a wish, named first, a phrasal verb's particle apart, a German infinitive before
// what it carries.
TEST(ReminderCommandTable, EverydayRequestsInEveryShapeKeepOnlyWhatToBeRemindedOf)
{
    using K = When::Kind;
    const When tomorrowAt9{K::tomorrow, 0, QTime(9, 0)};
    const When tomorrowAt10{K::tomorrow, 0, QTime(10, 0)};
    const struct {
        const char* said;
        const char* text;
        When when;
    } cases[] = {
        {"Ich hätte gern eine Erinnerung morgen um 9 Uhr: Arzt anrufen", "Arzt anrufen", tomorrowAt9},
        {"I'd like a reminder tomorrow at 9 to call the doctor", "call the doctor", tomorrowAt9},
        {"Could you set a reminder for tomorrow at 10 am to call the bank?", "call the bank", tomorrowAt10},
        {"Könntest du eine Erinnerung für morgen um 10 stellen: die Bank anrufen?", "die Bank anrufen", tomorrowAt10},
        {"Kannst du mich morgen um acht an den Arzt erinnern?", "den Arzt", {K::tomorrow, 0, QTime(8, 0)}},
        {"Can you remind me tomorrow at eight about the doctor?", "the doctor", {K::tomorrow, 0, QTime(8, 0)}},
        {"Erinnerung: morgen um 9 Uhr Zahnarzt", "Zahnarzt", tomorrowAt9},
        {"Reminder: dentist tomorrow at 9", "dentist", tomorrowAt9},
        {"Reminder tomorrow at 9: call the bank", "call the bank", tomorrowAt9},
        // A phrasal verb's particle is the phrase's.
        {"Set a reminder up for tomorrow at 10 am to call the bank", "call the bank", tomorrowAt10},
        {"could you set me up a reminder for tomorrow at 10 am to water the plants", "water the plants", tomorrowAt10},
        {"Leg mir eine Erinnerung für morgen um 10 an: Bank anrufen", "Bank anrufen", tomorrowAt10},
        {"Trag mir bitte eine Erinnerung für morgen um 10 Uhr ein, die Blumen gießen", "die Blumen gießen", tomorrowAt10},
        {"Don't let me forget to call the plumber tomorrow at 2 pm", "call the plumber", {K::tomorrow, 0, QTime(14, 0)}},
        {"Lass mich nicht vergessen, morgen um 9 die Bank anzurufen", "die Bank anzurufen", tomorrowAt9},
        {"Denk dran, mich am Freitag um 16 Uhr an den Elternabend zu erinnern", "den Elternabend", {K::weekday, Qt::Friday, QTime(16, 0)}},
        {"In einer halben Stunde erinnern: Nudelwasser aufsetzen", "Nudelwasser aufsetzen", {K::in, 0, {}, 1800}},
        {"Ich möchte, dass du mich morgen um 9 an den Arzt erinnerst", "den Arzt", tomorrowAt9},
        {"Ich möchte morgen um 9 daran erinnert werden, den Arzt anzurufen", "den Arzt anzurufen", tomorrowAt9},
        {"I want you to remind me tomorrow at 9 to call the doctor", "call the doctor", tomorrowAt9},
        {"Kannst du mir morgen um 9 eine Erinnerung stellen: Zahnarzt", "Zahnarzt", tomorrowAt9},
        {"Stell mir für morgen um 15 Uhr eine Erinnerung: Besprechung vorbereiten", "Besprechung vorbereiten", {K::tomorrow, 0, QTime(15, 0)}},
        {"Leg mir für morgen um 10 eine Erinnerung an, Bank anrufen", "Bank anrufen", tomorrowAt10},
        {"can I get a reminder tomorrow at 9 to call the doctor, thanks", "call the doctor", tomorrowAt9},
        {"okay so, um, remind me please tomorrow at 9 to tell Bob thank you", "tell Bob thank you", tomorrowAt9},
        // A ping that says what it is for; a preamble before the request is not what to be reminded of.
        {"Can you ping me tomorrow at 7:15 to take my vitamins?", "take my vitamins", {K::tomorrow, 0, QTime(7, 15)}},
        {"Kannst du mir morgen um 7:15 eine Erinnerung schicken, Vitamine nehmen?", "Vitamine nehmen", {K::tomorrow, 0, QTime(7, 15)}},
        {"Ich geh jetzt ins Meeting, erinner mich bitte in 45 Minuten: Kunden zurückrufen", "Kunden zurückrufen", {K::in, 0, {}, 2700}},
        {"I'm heading into a meeting, remind me in 45 minutes: call the client back", "call the client back", {K::in, 0, {}, 2700}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reminderRead(QString::fromUtf8(c.said)), reminderWanted(QString::fromUtf8(c.text), c.when)) << c.said;
}

// What is no request for a reminder: how to set one, one set before, words about a reminder
// there, why one did not ring, a negation, a question that asks to be told rather than reminded.
TEST(ReminderCommandTable, QuestionsReportsAndProseAreNoReminder)
{
    for (const char* said : {"how do I set a reminder for tomorrow at 9?", "wie stelle ich morgen um 9 eine Erinnerung ein?",
                             "I set a reminder for tomorrow at 9 yesterday", "Ich habe mir gestern eine Erinnerung für morgen um 9 gestellt",
                             "the reminder went off at noon", "Die Erinnerung kam morgen um 9 zu spät", "my reminder tomorrow at 9 is for the dentist",
                             "why didn't the reminder go off at 9?", "Warum kam die Erinnerung um 9 nicht?",
                             "don't remind me tomorrow at 9 to call the garage",
                             "remind me what's on tomorrow", "Kannst du mich daran erinnern, wo ich morgen um 9 sein muss?",
                             "Kannst du dich erinnern, wann wir uns morgen um 9 treffen?", "Ich kann mich nicht erinnern, ob der Termin morgen um 9 ist",
                             "ping me later", "ping me tomorrow at 9", "Dear Mark, just a reminder that the deadline is Friday. Best, Jo",
                             "Liebe Anna, nur zur Erinnerung: die Frist endet am Freitag. Gruß, Jo"}) {
        EXPECT_EQ(reminderRead(QString::fromUtf8(said)), QStringLiteral("nothing")) << said;
    }
}
