// The note connector sheet: its title rule, readiness and footer, picking and typing a
// destination, delivery with its status colour and close, this build's connector manager that
// connects nothing, and the board's requests (a fresh one each time, the text the editor holds,
// a late close of an earlier sheet).

#include "ui/notes/NoteConnectorActionSheetModel.h"

#include "assistant/ConnectorManager.h"
#include "settings/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"
#include "ui/notes/NoteEditorModel.h"
#include "ui/notes/NotesViewModel.h"
#include "ui/notes/ConnectorSheetFakes.h"

#include <QCoreApplication>
#include <QSet>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Provider = AssistantConnectorProvider;
using Sheet = NoteConnectorActionSheetModel;
using Delivery = ConnectorDeliveryResult;

using test::FakeConnectors;

// Keeps one sheet together with what it calls back into. The sheet is declared last and so is
// destroyed first, before the clock, the fake and the text its closures use. Those closures
// capture the harness, so it must not be moved once a sheet is open.
struct SheetHarness {
    test::VirtualTime time;
    FakeConnectors fake;
    // Has a second line that the note in the request lacks, so a test can tell whether the sheet
    // sent the editor's text or the note it was opened with.
    QString currentText = QStringLiteral("Ship the release\nwith notes");
    // A count and not a flag, so a sheet that closed twice would show.
    int dismissed = 0;
    std::unique_ptr<Sheet> sheet;

    // Without operations of its own a test gets the scripted fake. What the fake should answer on
    // opening has to be set before this call, because the sheet starts loading here.
    Sheet& open(NoteConnectorActionKind kind, std::optional<Sheet::Operations> ops = std::nullopt)
    {
        NoteConnectorActionRequest request{QUuid::createUuid(), kind, NoteEntry{.text = QStringLiteral("Ship the release")}};
        sheet = std::make_unique<Sheet>(request, Sheet::Services{ops ? *ops : fake.operations(), time.scheduler(),
                                                                 [this] { return currentText; }, [this] { ++dismissed; }});
        // With the fake the refresh and the list of destinations are done when this returns, so
        // tests can check them straight away.
        sheet->appeared();
        return *sheet;
    }
};

TEST(NoteConnectorSheet, TheNoteTitleIsItsFirstNonBlankLineCutTo80Characters)
{
    const QString long81 = QString(81, QLatin1Char('x'));
    // The third case is 79 letters, a thumbs-up with a skin tone, and an x. The emoji counts as
    // one character though it takes four UTF-16 units, so it is the 80th and is kept whole while
    // the x is cut. A cut at 80 units would split it. A text with no visible line gets the
    // fallback title.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("\n\n  Plan the trip  \nmore"), QStringLiteral("Plan the trip")},
        {long81, long81.left(80)},
        {QString(79, QLatin1Char('a')) + QStringLiteral("👍🏽x"), QString(79, QLatin1Char('a')) + QStringLiteral("👍🏽")},
        {QStringLiteral("   \n "), QStringLiteral("Ploxen note")},
        {QString(), QStringLiteral("Ploxen note")},
    };
    for (const auto& [text, title] : cases)
        EXPECT_EQ(Sheet::noteTitle(text), title) << text.toStdString();
}

TEST(NoteConnectorSheet, ThisBuildsManagerSaysAtOnceThatNothingCanConnectAndSendsNothing)
{
    const struct {
        NoteConnectorActionKind kind;
        const char* status;
        // The calendar sheet offers two buttons because either of two providers can serve it.
        int connectButtons;
    } cases[] = {
        {NoteConnectorActionKind::notion, "Notion could not be reached.", 1},
        {NoteConnectorActionKind::slack, "Slack could not be reached.", 1},
        {NoteConnectorActionKind::calendar, "Google Calendar and Outlook Calendar could not be reached.", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        SheetHarness h;
        UnavailableConnectorManager manager;
        Sheet& sheet = h.open(c.kind, Sheet::Operations::over(manager, h.time.scheduler()));
        // The message is there as soon as the sheet has opened, with no wait in between.
        EXPECT_EQ(sheet.statusMessage(), QString::fromUtf8(c.status));
        EXPECT_FALSE(sheet.statusIsSuccess());
        EXPECT_FALSE(sheet.providerReady());
        EXPECT_EQ(sheet.footerMode(), QStringLiteral("connect"));
        EXPECT_EQ(sheet.dismissTitle(), QStringLiteral("Close"));
        EXPECT_TRUE(sheet.calendarProviderNames().isEmpty());
        ASSERT_EQ(sheet.connectButtons().size(), c.connectButtons);
        // The connect button answers with the manager's sentence and no browser opens.
        sheet.startConnection(sheet.connectButtons()[0].toMap().value(QStringLiteral("id")).toString());
        // Unlike the scripted fake, this path may answer through the event loop, so the test waits
        // for the attempt to end.
        ASSERT_TRUE(test::waitUntil([&] { return !sheet.isConnecting(); }));
        // Just the ending is compared, since the name in front depends on the provider.
        EXPECT_TRUE(sheet.statusMessage().endsWith(QStringLiteral(" could not be reached.")));
        // Both fields are filled whatever the kind, so an empty field cannot be the reason that
        // nothing is sent.
        sheet.setDestinationText(QStringLiteral("Projects"));
        sheet.setEventTitle(QStringLiteral("Review"));
        sheet.submit();
        EXPECT_FALSE(sheet.statusIsSuccess());
        // One second is longer than the 800 ms after which a delivered note closes the sheet, so a
        // wrongly planned close would be counted.
        h.time.advance(std::chrono::seconds(1));
        EXPECT_EQ(h.dismissed, 0);
    }
}

TEST(NoteConnectorSheet, APickedDestinationIsSentUntilTheTextNoLongerNamesAnOption)
{
    SheetHarness h;
    h.fake.connected = {Provider::notion};
    Sheet& sheet = h.open(NoteConnectorActionKind::notion);
    // The order matters here: the states are refreshed first, and then a search with an empty
    // query and a limit of 8 fills the list.
    EXPECT_EQ(h.fake.calls, (QStringList{QStringLiteral("refresh"), QStringLiteral("notion search '' 8")}));
    EXPECT_EQ(sheet.footerMode(), QStringLiteral("submit"));
    EXPECT_EQ(sheet.submitTitle(), QStringLiteral("Create page"));
    // Being connected is not enough: with neither a pick nor typed text there is no destination.
    EXPECT_FALSE(sheet.canSubmit());
    ASSERT_EQ(sheet.optionRows().size(), 2);

    sheet.chooseOption(QStringLiteral("p1"));
    EXPECT_EQ(sheet.destinationText(), QStringLiteral("Projects"));
    // The field shows the title while the value to send is kept beside it.
    EXPECT_EQ(sheet.selectedValue(), std::optional<QString>(QStringLiteral("page-1")));
    EXPECT_TRUE(sheet.optionRows()[0].toMap().value(QStringLiteral("selected")).toBool());
    // The picked option's own title keeps its value; another option's title or any other text
    // drops it for good, so the note never goes elsewhere than the field shows.
    sheet.setDestinationText(QStringLiteral("Inbox"));
    EXPECT_EQ(sheet.selectedValue(), std::nullopt);
    EXPECT_FALSE(sheet.optionRows()[0].toMap().value(QStringLiteral("selected")).toBool());
    sheet.chooseOption(QStringLiteral("p1"));
    // One added letter is enough to drop the pick. Typing "Projects" again matches the option's
    // title but does not bring "page-1" back; that takes a new choice.
    sheet.setDestinationText(QStringLiteral("Projectsx"));
    EXPECT_EQ(sheet.selectedValue(), std::nullopt);
    sheet.setDestinationText(QStringLiteral("Projects"));
    EXPECT_EQ(sheet.selectedValue(), std::nullopt);
    sheet.chooseOption(QStringLiteral("p2"));

    // What the editor holds now is sent, with its title.
    sheet.submit();
    // The destination is the value of "p2", not its title. The body has the second line, so it
    // came from the editor's text.
    EXPECT_EQ(h.fake.calls.last(), QStringLiteral("notion 'Ship the release' 'Ship the release\nwith notes' to db-2"));
    EXPECT_EQ(sheet.statusMessage(), QStringLiteral("Notion note created."));
    EXPECT_TRUE(sheet.statusIsSuccess());
    // 799 ms and then 1 ms pin the close to exactly 800 ms after delivery, neither earlier nor
    // twice.
    h.time.advance(std::chrono::milliseconds(799));
    EXPECT_EQ(h.dismissed, 0);
    h.time.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(h.dismissed, 1);
}

TEST(NoteConnectorSheet, OnlyADeliveredResultReadsGreenAndClosesTheSheet)
{
    // Closing and colour are separate outcomes. Both delivered rows close the sheet, yet the
    // "synced" one does not read as success, so the kind alone does not decide the colour. The
    // other two rows stay open for another try.
    const struct {
        const char* name;
        Delivery::Kind kind;
        const char* message;
        bool green;
        int dismissed;
    } cases[] = {
        {"sent", Delivery::Kind::delivered, "Slack message sent.", true, 1},
        {"synced", Delivery::Kind::delivered, "Google Calendar event synced.", false, 1},
        {"failed", Delivery::Kind::failed, "Slack message could not be sent.", false, 0},
        {"unavailable", Delivery::Kind::unavailable, "Choose a Slack channel before sending.", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SheetHarness h;
        h.fake.connected = {Provider::slack};
        h.fake.delivery = {c.kind, QString::fromUtf8(c.message)};
        Sheet& sheet = h.open(NoteConnectorActionKind::slack);
        // The fake lists no channels, and the sheet answers with a hint instead of blocking: a
        // typed channel can still be sent.
        EXPECT_EQ(sheet.statusMessage(), QStringLiteral("No Slack channels found. Type a channel name or reconnect Slack."));
        sheet.setDestinationText(QStringLiteral("#general"));
        sheet.submit();
        // With no option behind it, the typed text goes out unchanged as the channel.
        EXPECT_EQ(h.fake.calls.last(), QStringLiteral("slack 'Ship the release\nwith notes' to #general"));
        EXPECT_EQ(sheet.statusIsSuccess(), c.green);
        EXPECT_FALSE(sheet.isSubmitting());
        h.time.advance(std::chrono::seconds(1));
        EXPECT_EQ(h.dismissed, c.dismissed);
    }

    // A sign-in failure that happens to hold "sent" is no success.
    SheetHarness h;
    // "consent" contains the letters "sent", so a plain search for that word would wrongly read
    // this refusal as a success.
    h.fake.connect = {false, QStringLiteral("Notion consent was refused."), std::nullopt};
    Sheet& sheet = h.open(NoteConnectorActionKind::notion);
    sheet.startConnection(QStringLiteral("notion"));
    EXPECT_EQ(sheet.statusMessage(), QStringLiteral("Notion consent was refused."));
    EXPECT_FALSE(sheet.statusIsSuccess());
    EXPECT_FALSE(sheet.isConnecting());
}

TEST(NoteConnectorSheet, ACalendarConnectedAfterSignInIsSelectedAndTheEventLastsItsDuration)
{
    SheetHarness h;
    Sheet& sheet = h.open(NoteConnectorActionKind::calendar);
    EXPECT_EQ(sheet.eventTitle(), QStringLiteral("Ship the release"));
    // The proposed start is one hour, 3600 seconds, from now. The comparison can be exact because
    // virtual time moves only when the test advances it.
    EXPECT_EQ(h.time.clock().wallNow().secsTo(sheet.eventStart()), 3600);
    EXPECT_EQ(sheet.connectButtons().size(), 2);
    EXPECT_EQ(sheet.footerMode(), QStringLiteral("connect"));

    // The sign-in goes through connect and then the poll, which marks Outlook as connected in the
    // fake. The sheet then selects that provider by itself.
    sheet.startConnection(QStringLiteral("outlookCalendar"));
    EXPECT_EQ(sheet.statusMessage(), QStringLiteral("Outlook Calendar connected."));
    EXPECT_EQ(sheet.selectedCalendarProvider(), Provider::outlookCalendar);
    EXPECT_TRUE(sheet.providerReady());
    EXPECT_EQ(sheet.dismissTitle(), QStringLiteral("Cancel"));
    // Durations are held between 15 and 180 minutes: 0 becomes 15, 200 becomes 180 and 45 stays.
    // 45 has to come last, because the event submitted below uses the duration left by this loop.
    const std::pair<int, int> durations[] = {{0, 15}, {200, 180}, {45, 45}};
    for (const auto& [asked, kept] : durations) {
        sheet.setDurationMinutes(asked);
        EXPECT_EQ(sheet.durationMinutes(), kept);
    }
    h.fake.delivery = {Delivery::Kind::delivered, QStringLiteral("Outlook Calendar event synced.")};
    sheet.submit();
    // The fake works the 45 minutes out from the start and end it was given, so this checks that
    // the end follows the chosen duration.
    EXPECT_EQ(h.fake.calls.last(), QStringLiteral("event outlookCalendar 'Ship the release' 45 min 'Ship the release\nwith notes'"));

    // Not connected after the sign-in: the user is told to check again.
    SheetHarness late;
    // Connect itself still succeeds here; it is the poll that answers no and leaves the provider
    // out of the connected set.
    late.fake.connectsAfterSignIn = false;
    Sheet& waiting = late.open(NoteConnectorActionKind::slack);
    waiting.startConnection(QStringLiteral("slack"));
    EXPECT_EQ(waiting.statusMessage(), QStringLiteral("Finish sign-in in your browser, then use Check connection."));
    EXPECT_FALSE(waiting.providerReady());
}

// The order of the members matters: the model's initializer calls make(), which reads the store,
// the clock and the fake, so all of them must be declared above it. The model is then also the
// first to be destroyed.
struct BoardWithConnectors {
    test::SignedIn t;
    SettingsStore& store = t.make();
    FakeConnectors fake;
    NotesViewModel model{make()};

    NotesViewModel::Services make()
    {
        NotesViewModel::Services s{store, t.h.time.scheduler(), t.h.notifications};
        // Both providers are connected from the start, so the sheets the board opens need no
        // sign-in.
        fake.connected = {Provider::notion, Provider::slack};
        s.connectorOperations = fake.operations();
        return s;
    }
};

TEST(NoteConnectorBoard, EachPressMakesAFreshRequestAndSendsTheTextTheEditorHolds)
{
    BoardWithConnectors b;
    const NoteEntry note{.text = QStringLiteral("Draft\n\n### Quick Context\nfrom the browser")};
    b.store.notes = QList<NoteEntry>{note};
    // Lets events queued by the store's change run before the board is asked for the note.
    QCoreApplication::processEvents();
    // The id is passed without braces and in upper case, while QUuid writes lower case, so the
    // lookup has to accept this form.
    b.model.openNote(note.id.toString(QUuid::WithoutBraces).toUpper());
    ASSERT_NE(b.model.editorModel(), nullptr);
    b.model.editorModel()->sendToNotion();
    ASSERT_NE(b.model.connectorSheetModel(), nullptr);
    // Copied before the second press, which replaces the request.
    const QUuid first = b.model.connectorActionRequest()->id;
    b.model.editorModel()->sendToNotion();
    EXPECT_NE(b.model.connectorActionRequest()->id, first);
    EXPECT_EQ(b.model.connectorActionRequest()->kind, NoteConnectorActionKind::notion);
    EXPECT_EQ(b.model.connectorActionRequest()->note.id, note.id);

    // The edit comes after the sheet was opened. Title and body both read "Draft, edited" below,
    // so both are taken when the user submits.
    b.model.editorModel()->setText(QStringLiteral("Draft, edited"));
    Sheet* sheet = b.model.connectorSheetModel();
    // Typed and not chosen, so "Projects" itself is the destination and not the "page-1" behind
    // the option of that title.
    sheet->setDestinationText(QStringLiteral("Projects"));
    sheet->submit();
    EXPECT_EQ(b.fake.calls.last(), QStringLiteral("notion 'Draft, edited' 'Draft, edited' to Projects"));
}

TEST(NoteConnectorBoard, ALateCloseOfAnEarlierSheetLeavesTheNewerOneOpen)
{
    BoardWithConnectors b;
    const NoteEntry note{.text = QStringLiteral("Draft")};
    b.model.requestConnectorAction(NoteConnectorActionKind::slack, note);
    // A QPointer turns null when its object is destroyed. The assertion below thus shows that a
    // replaced sheet still exists right after the second request, which is how its close can come
    // late.
    QPointer<Sheet> earlier = b.model.connectorSheetModel();
    b.model.requestConnectorAction(NoteConnectorActionKind::notion, note);
    ASSERT_TRUE(earlier);
    // The board must tell which sheet is closing: this one is no longer current, so neither the
    // Notion sheet nor its request may be cleared.
    earlier->dismiss();
    ASSERT_NE(b.model.connectorSheetModel(), nullptr);
    EXPECT_EQ(b.model.connectorActionRequest()->kind, NoteConnectorActionKind::notion);
    b.model.connectorSheetModel()->dismiss();
    // The current sheet's own close clears the sheet and the request together.
    EXPECT_EQ(b.model.connectorSheetModel(), nullptr);
    EXPECT_FALSE(b.model.connectorActionRequest().has_value());
}

}  // namespace
}  // namespace ploxen
