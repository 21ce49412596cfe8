// The card under the recording pill and the capsule at the notch as a user reaches them: signed in
// with cloud transcription, the user holds the AI-command chord and says a reminder, and the
// reminder card confirms it; then asks for a two-minute timer, and the countdown shows at the top
// of the screen under the resting pill; then dictates while it runs, and the pill widens over it to
// tell that the input is virtual. And a quick note taken while a reminder's due alert shows: the
// card and the alert under it, one clear of the other. Checked for how they look (see
// support/PageCheck.h), on both screen sizes, light and dark.

#include "support/EventLoop.h"
#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealHome.h"

#include <QJsonValue>

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The user dictates a short phrase in the field: the trigger key held while speech plays, then let
// go. The pill then tells that the microphone is a virtual device (the desktop's is the monitor of
// a null sink), its widest toast; true once it does.
bool dictateUntilTheVirtualInputNotice(test::PloxenOnDesktop& desktop)
{
    desktop.backend().setTranscriptionReply(QByteArrayLiteral(R"({"text":"Buy oat milk","languages":[{"code":"en"}]})"));
    const auto count = [&](const QString& text) { return desktop.logText().count(text); };
    const QString started = QStringLiteral("Recording started");
    const QString told = QStringLiteral("Transient info: Virtual audio input detected");
    const qsizetype startedBefore = count(started);
    const qsizetype toldBefore = count(told);
    return desktop.focusTarget() && desktop.triggerKey(true) && test::waitUntil([&] { return count(started) > startedBefore; }, 15s)
           // The speech the commands above played.
           && desktop.play(desktop.workPath(QStringLiteral("ai-command-speech.wav"))) && desktop.triggerKey(false)
           && test::waitUntil([&] { return count(told) > toldBefore; }, 15s);
}

const QList<test::PageSpec> kPillCardPages{
    {.name = QStringLiteral("reminder-card"),
     .reach = {test::meanwhile(QStringLiteral("the user signs in"), [](test::PloxenOnDesktop& desktop) { return desktop.signIn(); }),
               test::meanwhile(QStringLiteral("the user says \"remind me in 1 minute to stretch\" as an AI command"),
                               [](test::PloxenOnDesktop& desktop) {
                                   return desktop.sayAsAiCommand(QStringLiteral("remind me in 1 minute to stretch"));
                               })},
     // The card names what was set and when it is due.
     .mustShow = {QStringLiteral("nodePreviewCard"), QStringLiteral("Reminder"), QStringLiteral("Reminder: stretch \u2014 *"),
                  QStringLiteral("Open reminder")},
     .checkTab = false,
     .window = QStringLiteral("Ploxen preview"),
     .arrivalLimit = 30s},
    {.name = QStringLiteral("notch-countdown"),
     .reach = {test::meanwhile(QStringLiteral("the user says \"set a timer for two minutes\" as an AI command"),
                               [](test::PloxenOnDesktop& desktop) {
                                   return desktop.sayAsAiCommand(QStringLiteral("set a timer for two minutes"));
                               })},
     .mustShow = {QStringLiteral("notchCompactView"), QStringLiteral("notchStatusText"), QStringLiteral("notchOrb")},
     .checkTab = false,
     .window = QStringLiteral("Ploxen status"),
     .arrivalLimit = 30s},
    // The timer pill hides while the user records and comes back under the widened pill.
    {.name = QStringLiteral("notch-countdown-under-notice"),
     .reach = {test::meanwhile(QStringLiteral("the user dictates \"buy oat milk\""), dictateUntilTheVirtualInputNotice)},
     .mustShow = {QStringLiteral("notchCompactView"), QStringLiteral("notchStatusText")},
     .checkTab = false,
     .window = QStringLiteral("Ploxen status")},
};

const QList<test::PageSpec> kCardOverDueAlertPages{
    {.name = QStringLiteral("due-alert-at-the-top"),
     // Set once the application runs: its card under the pill (four seconds) is gone by then.
     .reach = {test::meanwhile(QStringLiteral("the user says \"remind me in 6 seconds to call the dentist back\" as an AI command, and it falls due"),
                               [](test::PloxenOnDesktop& desktop) {
                                   return desktop.sayReminder(QStringLiteral("call the dentist back"), 6);
                               })},
     .mustShow = {QStringLiteral("reminderDueAlertCard"), QStringLiteral("reminderText")},
     .mayElide = {QStringLiteral("reminderText")},
     .checkTab = false,
     .window = QStringLiteral("Reminder"),
     .arrivalLimit = 60s},
    {.name = QStringLiteral("note-card-over-due-alert"),
     .reach = {test::meanwhile(QStringLiteral("the user says \"take a note buy oat milk\" as an AI command"),
                               [](test::PloxenOnDesktop& desktop) { return desktop.sayAsAiCommand(QStringLiteral("take a note buy oat milk")); })},
     .mustShow = {QStringLiteral("nodePreviewCard"), QStringLiteral("Quick Note"), QStringLiteral("buy oat milk")},
     .checkTab = false,
     .window = QStringLiteral("Ploxen preview"),
     .arrivalLimit = 30s},
};

class PillCardPages : public ::testing::TestWithParam<test::PageLook> {};

TEST_P(PillCardPages, TheReminderCardAndTheNotchCapsuleLookRight)
{
    test::PageCheck check(GetParam());
    check.prepare = test::prepareForCloudCommands;
    const QStringList faults = check.run(kPillCardPages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_P(PillCardPages, ANoteCardTakenWhileAReminderIsDueLooksRight)
{
    test::PageCheck check(GetParam());
    check.prepare = [](test::PloxenOnDesktop& desktop) {
        return desktop.startTarget() && test::prepareRealHome(desktop, {.dictations = 5, .meetings = 0, .notes = 5})
               && test::prepareForCloudCommands(desktop);
    };
    const QStringList faults = check.run(kCardOverDueAlertPages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, PillCardPages, ::testing::ValuesIn(test::pageLooks()),
                         test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
