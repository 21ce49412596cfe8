// The workspace's Notion, Slack and calendar buttons once their connector is connected: the
// destination, channel, calendar and follow-up questions (answered by a script), what is handed
// to the connector, the banners, and that an account change ends an open question without a
// delivery. Where the delivery calls are not given, as in this build, the banner says the
// connector is not available and never that something was sent.

#include "research/SummaryWorkspaceController.h"

#include "platform/NotificationCenter.h"
#include "platform/SharedPromise.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using WorkspaceProvider = AssistantConnectorProvider;

// Connects whatever is listed as connected; canConnect as told.
class ScriptedWorkspaceConnectors final : public ConnectorManager {
public:
    // Tests change this list between presses to connect or disconnect a provider without building
    // a new controller.
    QList<WorkspaceProvider> connected;
    bool connectable = true;
    AssistantConnectorState state(WorkspaceProvider provider) const override
    {
        // A provider outside the list keeps the default status, which the controller answers with
        // its connect prompt.
        AssistantConnectorState s;
        if (connected.contains(provider))
            s.status = AssistantConnectorState::Status::connected;
        return s;
    }
    bool canConnect() const override { return connectable; }
    void refreshStatesFromStorage() override {}
    // Reports a failure text at once and leaves the connected list alone, so a connection attempt
    // can never turn a provider into a connected one here.
    void connectProvider(WorkspaceProvider, Sentence done, Sentence) override { done(QStringLiteral("Not connected.")); }
    void testConnection(WorkspaceProvider, Sentence done) override { done(QString()); }
    void disconnectConfirmed(WorkspaceProvider, Sentence done) override { done(QString()); }
};

// Stands in for the real window: it shows nothing and only keeps the action handler, through which
// a test presses the page's buttons.
struct WorkspaceConnectorWindow final : SummaryWorkspaceSurface {
    QList<ActionHandler> handlers;
    void prewarm() override {}
    QUuid showSummary(const SummaryWorkspaceDocument& document, const EditorDocumentExportPayload&, const std::optional<AccountDataLease>&,
                      ActionHandler onAction) override
    {
        // One handler is kept per shown summary, so the size of the list also tells how many
        // summaries were shown.
        handlers << std::move(onAction);
        return document.id;
    }
    void closeSummary() override {}
    bool reopenDocument(const QUuid&) override { return false; }
};

// The title fills the first two fields, while the value is what a delivery must receive. Tests
// give the two different texts so that a mix-up shows.
ConnectorPickerOption workspacePickerOption(const QString& title, const QString& value) { return {title, title, std::nullopt, value}; }

// Holds the scripted services and records what the controller does with them. The order of the
// members matters: the scope refers to the two members before it, and the controller stands last
// so that it is destroyed first, while everything its services point to still exists.
struct SummaryWorkspaceConnectorTest : ::testing::Test {
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    WorkspaceConnectorWindow window;
    ScriptedWorkspaceConnectors connectors;
    QList<QString> banners;
    QList<SummaryWorkspaceAlert> asked;
    // When the script runs out, a question gets a default answer, which the controller treats as a
    // cancelled one.
    QList<SummaryWorkspaceAlertAnswer> answers;  // one per question, in order
    std::optional<SharedPromise<SummaryWorkspaceAlertAnswer>> heldQuestion;  // set: the next question waits on it
    // Holds back a single question: the alert clears it again as soon as it is used.
    bool holdNextQuestion = false;
    // Shared by the Notion search and the Slack channel list. No value stands for a lookup that
    // failed, as opposed to one that found nothing.
    std::optional<QList<ConnectorPickerOption>> options;
    // Logs lookups as well as deliveries, in call order. A test can therefore show that a search
    // ran but nothing was sent.
    QStringList delivered;
    QList<ConnectorCalendarEventPayload> events;
    // A fixed clock, so that proposed event times can be compared exactly.
    const QDateTime now = QDateTime(QDate(2026, 3, 9), QTime(14, 20));
    // Read once in make(), so a test has to change it before that call.
    bool withDeliveries = true;
    std::unique_ptr<SummaryWorkspaceController> controller;

    void make()
    {
        // An account is signed in before the controller exists, so that the later transition in a
        // test is a change from one account to another.
        scope.transition(QUuid::createUuid());
        SummaryWorkspaceController::Services services;
        services.accountScope = &scope;
        services.window = &window;
        services.showBanner = [this](const QString& text, double) { banners << text; };
        services.connectors = &connectors;
        services.now = [this] { return now; };
        services.runAlert = [this](SummaryWorkspaceAlert alert, CancellationToken token) -> QCoro::Task<SummaryWorkspaceAlertAnswer> {
            // Recorded before any waiting, so a held question is already visible to the test.
            asked << alert;
            if (holdNextQuestion) {
                holdNextQuestion = false;
                heldQuestion.emplace();
                // The copy shares its state with the fixture's promise. The cancel callback gets a
                // copy of its own because it may run when this coroutine's locals are out of
                // reach.
                SharedPromise<SummaryWorkspaceAlertAnswer> held = *heldQuestion;
                // Cancelling answers the question as if the user had dismissed it. Without this
                // the coroutine would wait forever and the action count would never return to
                // zero.
                token.onCancel([held]() mutable { held.resolve(SummaryWorkspaceAlertAnswer{}); });
                co_return co_await held.wait();
            }
            co_return answers.isEmpty() ? SummaryWorkspaceAlertAnswer{} : answers.takeFirst();
        };
        // When skipped, the call slots stay empty, which is the state the banner test for
        // unavailable connectors needs.
        if (withDeliveries) {
            auto& calls = services.connectorCalls;
            calls.searchNotionDestinations = [this](QString query, int limit) -> QCoro::Task<std::optional<QList<ConnectorPickerOption>>> {
                // The limit is logged along with the query, so the expected "search Tides 8" also
                // fixes how many results are asked for.
                delivered << QStringLiteral("search %1 %2").arg(query).arg(limit);
                co_return options;
            };
            calls.listSlackChannels = [this](int limit) -> QCoro::Task<std::optional<QList<ConnectorPickerOption>>> {
                delivered << QStringLiteral("channels %1").arg(limit);
                co_return options;
            };
            calls.deliverNote = [this](ConnectorNotePayload note, QString destination) -> QCoro::Task<ConnectorDeliveryResult> {
                delivered << QStringLiteral("note %1|%2|%3").arg(note.title, note.body, destination);
                // The text of this result is what the final banner must show, so the banner checks
                // also prove that the connector's own wording is passed on.
                co_return ConnectorDeliveryResult{ConnectorDeliveryResult::Kind::delivered, QStringLiteral("Page created.")};
            };
            calls.sendSlackMessage = [this](QString channel, QString text, std::optional<QString> thread) -> QCoro::Task<ConnectorDeliveryResult> {
                // A missing thread is logged as a dash, which keeps it apart from a thread that
                // was passed as blank text.
                delivered << QStringLiteral("slack %1|%2|%3").arg(channel, text, thread.value_or(QStringLiteral("-")));
                co_return ConnectorDeliveryResult{ConnectorDeliveryResult::Kind::delivered, QStringLiteral("Message sent.")};
            };
            calls.deliverCalendarEvent = [this](WorkspaceProvider provider, ConnectorCalendarEventPayload event) -> QCoro::Task<ConnectorDeliveryResult> {
                delivered << QStringLiteral("event ") + AssistantConnectorProviders::displayName(provider);
                // The log line names only the provider. The full payload is kept here for
                // comparing title, times and notes.
                events << event;
                co_return ConnectorDeliveryResult{ConnectorDeliveryResult::Kind::delivered, QStringLiteral("Event created.")};
            };
        }
        controller = std::make_unique<SummaryWorkspaceController>(std::move(services));
        controller->show(ResearchSummaryDocument{QStringLiteral("Tides"), QStringLiteral("## Findings\n- Moon"), 1, std::nullopt, std::nullopt},
                         ResearchSummaryPanelPresentation::standard);
        // A fatal assertion inside a helper only leaves the helper, so the calling test would
        // still run on after a failure here.
        ASSERT_EQ(window.handlers.size(), 1);
    }

    // Presses a button with the page's content (an empty title when `title` is empty) and waits for the action.
    void press(EditorDocumentAction action, const QString& title = QStringLiteral("Tides"))
    {
        window.handlers.last()(action, EditorDocumentExportPayload(title, QStringLiteral("## Findings\n- Moon"), std::nullopt,
                                                                   QStringLiteral("## Findings\n- Moon")));
        // A held question keeps its action running, so waiting for the count alone would time out.
        // The promise is never cleared, which means that once a question has been held, later
        // presses would return without waiting. The test that holds one does so in its last press.
        ASSERT_TRUE(test::waitUntil([this] { return controller->runningActionCount() == 0 || heldQuestion.has_value(); }));
    }
};

// Builds the answer of a user who confirms with the first button. An index of -1 means nothing was
// picked from the list, which leaves the typed text to decide.
SummaryWorkspaceAlertAnswer pressedFirst(int selected = -1, QString typed = {}, QString thread = {})
{
    SummaryWorkspaceAlertAnswer answer;
    answer.button = 0;
    answer.selectedIndex = selected;
    answer.typedText = std::move(typed);
    answer.threadText = std::move(thread);
    return answer;
}

TEST_F(SummaryWorkspaceConnectorTest, ANotionPageGoesWhereTheUserPickedOrTypedAndOnlyOnTheirPress)
{
    const QList<ConnectorPickerOption> two{workspacePickerOption(QStringLiteral("Roadmap"), QStringLiteral("db-1")),
                                           workspacePickerOption(QStringLiteral("Notes"), QStringLiteral("page-2"))};
    // A picked entry beats typed text: index 1 delivers to page-2 although "typed too" was
    // entered. After a failed search the choices are empty, the placeholder changes, and "  Inbox
    // " is trimmed to Inbox. A destination of spaces gets a banner asking for one, while
    // cancelling stays silent. In both of these the search is the only call made.
    const struct {
        const char* name;
        std::optional<QList<ConnectorPickerOption>> options;
        SummaryWorkspaceAlertAnswer answer;
        const char* placeholder;
        QStringList delivered;
        QList<QString> banners;
    } cases[] = {
        {"picked", two, pressedFirst(1, QStringLiteral("typed too")), "Choose or type a destination",
         {QStringLiteral("search Tides 8"), QStringLiteral("note Tides|## Findings\n- Moon|page-2")},
         {QStringLiteral("Creating Notion page..."), QStringLiteral("Page created.")}},
        {"typed after a failed search", std::nullopt, pressedFirst(-1, QStringLiteral("  Inbox  ")), "Page or database name",
         {QStringLiteral("search Tides 8"), QStringLiteral("note Tides|## Findings\n- Moon|Inbox")},
         {QStringLiteral("Creating Notion page..."), QStringLiteral("Page created.")}},
        {"left empty", two, pressedFirst(-1, QStringLiteral("  ")), "Choose or type a destination", {QStringLiteral("search Tides 8")},
         {QStringLiteral("Choose a Notion destination before creating the page.")}},
        {"cancelled", two, SummaryWorkspaceAlertAnswer{}, "Choose or type a destination", {QStringLiteral("search Tides 8")}, {}},
    };
    connectors.connected = {WorkspaceProvider::notion};
    make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One controller serves all the cases, so the records are emptied before each press or
        // they would add up.
        asked.clear();
        banners.clear();
        delivered.clear();
        options = c.options;
        answers = {c.answer};
        press(EditorDocumentAction::notion);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].message, QStringLiteral("Create Notion page"));
        EXPECT_EQ(asked[0].informativeText, QStringLiteral("Choose where Ploxen should create \"Tides\"."));
        EXPECT_EQ(asked[0].accessory, SummaryWorkspaceAlertAccessory::destination);
        EXPECT_EQ(asked[0].choices, (c.options ? QStringList{QStringLiteral("Roadmap"), QStringLiteral("Notes")} : QStringList{}));
        EXPECT_EQ(asked[0].placeholder, QString::fromUtf8(c.placeholder));
        EXPECT_EQ(delivered, c.delivered);
        // The progress banner belongs only to the cases that deliver. It must not appear before a
        // destination has been settled.
        EXPECT_EQ(banners, c.banners);
    }
}

TEST_F(SummaryWorkspaceConnectorTest, ASlackMessageCarriesTheTitleAndGoesToTheChannelAndThreadGiven)
{
    connectors.connected = {WorkspaceProvider::slack};
    make();
    options = QList<ConnectorPickerOption>{workspacePickerOption(QStringLiteral("#general"), QStringLiteral("C01"))};
    // The spaces around the thread are there to be trimmed: the log below must show 1712.5 without
    // them.
    answers = {pressedFirst(0, QString(), QStringLiteral(" 1712.5 "))};
    press(EditorDocumentAction::slack);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].accessory, SummaryWorkspaceAlertAccessory::slackTarget);
    EXPECT_EQ(asked[0].informativeText, QStringLiteral("Choose where Ploxen should send \"Tides\"."));
    // The channel is addressed by its value C01 and not by its title #general. The page title
    // leads the message between asterisks, with a blank line before the body.
    EXPECT_EQ(delivered, (QStringList{QStringLiteral("channels 30"), QStringLiteral("slack C01|*Tides*\n\n## Findings\n- Moon|1712.5")}));
    EXPECT_EQ(banners, (QList<QString>{QStringLiteral("Sending Slack message..."), QStringLiteral("Message sent.")}));

    // No thread typed: none is given; a payload without a title sends the body alone.
    delivered.clear();
    answers = {pressedFirst(-1, QStringLiteral("#random"))};
    press(EditorDocumentAction::slack);
    // Only the last entry is compared because the channel list is fetched again before the
    // question. A typed channel is passed on as written, with its # sign.
    EXPECT_EQ(delivered.last(), QStringLiteral("slack #random|*Tides*\n\n## Findings\n- Moon|-"));
    // Called directly, since it needs no window or question. With no title there must be no empty
    // pair of asterisks before the body.
    EXPECT_EQ(SummaryWorkspaceController::connectorSlackMessage(EditorDocumentExportPayload(QString(), QStringLiteral("Body"))), QStringLiteral("Body"));
}

TEST_F(SummaryWorkspaceConnectorTest, AFollowUpAsksWhichCalendarThenTheEventAndKeepsItsLengthInBounds)
{
    connectors.connected = {WorkspaceProvider::googleCalendar, WorkspaceProvider::outlookCalendar};
    make();
    // Index 1 refers to the order of the offered choices, Google first and Outlook second.
    SummaryWorkspaceAlertAnswer chooseOutlook = pressedFirst(1);
    SummaryWorkspaceAlertAnswer event = pressedFirst();
    event.titleText = QStringLiteral("  Review tides ");
    event.start = QDateTime(QDate(2026, 3, 12), QTime(9, 30));
    event.selectedDuration = 5;  // "120 minutes"
    // The answers are used in order, so the choice of calendar has to stand before the event
    // details.
    answers = {chooseOutlook, event};
    press(EditorDocumentAction::calendar);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].accessory, SummaryWorkspaceAlertAccessory::calendarProvider);
    EXPECT_EQ(asked[0].choices, (QStringList{QStringLiteral("Google Calendar"), QStringLiteral("Outlook Calendar")}));
    EXPECT_EQ(asked[1].accessory, SummaryWorkspaceAlertAccessory::followUp);
    EXPECT_EQ(asked[1].proposedTitle, QStringLiteral("Follow-up: Tides"));
    // The proposal is one hour after the fixed clock: 14:20 gives 15:20 on the same day.
    EXPECT_EQ(asked[1].proposedStart, now.addSecs(3600));
    EXPECT_EQ(asked[1].durations.value(asked[1].selectedDuration), QStringLiteral("30 minutes"));
    EXPECT_EQ(delivered, QStringList{QStringLiteral("event Outlook Calendar")});
    ASSERT_EQ(events.size(), 1);
    // The title loses its outer spaces, and the end follows from the chosen length: 9:30 plus 120
    // minutes is 11:30. The user's start replaces the proposed one, and the page body becomes the
    // notes.
    EXPECT_EQ(events[0], (ConnectorCalendarEventPayload{QStringLiteral("Review tides"), event.start, event.start.addSecs(120 * 60),
                                                        QStringLiteral("## Findings\n- Moon")}));
    EXPECT_EQ(banners, (QList<QString>{QStringLiteral("Creating calendar event..."), QStringLiteral("Event created.")}));

    // One calendar: no choice; a blank title stops before anything is created.
    connectors.connected = {WorkspaceProvider::googleCalendar};
    // The events list is deliberately not emptied here. Its size must still be 1 after the second
    // press, which shows that the blank title created nothing.
    asked.clear();
    banners.clear();
    SummaryWorkspaceAlertAnswer untitled = pressedFirst();
    untitled.titleText = QStringLiteral("  ");
    answers = {untitled};
    press(EditorDocumentAction::calendar);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].accessory, SummaryWorkspaceAlertAccessory::followUp);
    EXPECT_EQ(banners, QList<QString>{QStringLiteral("Add an event title before creating it.")});
    EXPECT_EQ(events.size(), 1);

    // Here the 5 is a length in minutes, not an index into the choices as above, and it is raised
    // to the minimum of 15.
    EXPECT_EQ(SummaryWorkspaceController::connectorCalendarPayload(EditorDocumentExportPayload(QString(), QStringLiteral("x")), now, 5).endDate,
              now.addSecs(15 * 60));
    // The number is read from the choice's label. A label without one, such as "soon", falls back
    // to the 30 minutes that are also the preselected length.
    const std::pair<const char*, int> lengths[] = {{"45 minutes", 45}, {"soon", 30}, {"", 30}};
    for (const auto& [title, minutes] : lengths)
        EXPECT_EQ(SummaryWorkspaceController::followUpMinutes(QString::fromUtf8(title)), minutes) << title;
}

TEST_F(SummaryWorkspaceConnectorTest, WithoutDeliveryCallsTheBannerSaysTheConnectorIsNotAvailableNeverSent)
{
    withDeliveries = false;
    connectors.connected = {WorkspaceProvider::notion, WorkspaceProvider::slack};
    make();
    answers = {pressedFirst(-1, QStringLiteral("Inbox"))};
    press(EditorDocumentAction::notion);
    // The question is still asked and the progress banner still appears. The failure comes only at
    // the delivery, and its banner must replace any claim of success.
    EXPECT_EQ(banners, (QList<QString>{QStringLiteral("Creating Notion page..."), QStringLiteral("Notion could not be reached.")}));
    EXPECT_EQ(asked.size(), 1);
    // With no search call to use, the controller behaves as after a failed search and asks for a
    // typed name.
    EXPECT_EQ(asked[0].placeholder, QStringLiteral("Page or database name"));
}

TEST_F(SummaryWorkspaceConnectorTest, ConnectingAsksWithTheConnectorsPromptAndAnAccountChangeEndsAnOpenQuestion)
{
    connectors.connected = {};
    make();
    // The default answer dismisses the connect prompt, and that must end the action without a
    // banner.
    answers = {SummaryWorkspaceAlertAnswer{}};
    press(EditorDocumentAction::notion);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].message, QStringLiteral("Connect Notion"));
    EXPECT_EQ(asked[0].informativeText, QStringLiteral("Connect Notion before Ploxen can use it."));
    EXPECT_TRUE(banners.isEmpty());

    connectors.connected = {WorkspaceProvider::notion};
    asked.clear();
    options = QList<ConnectorPickerOption>{workspacePickerOption(QStringLiteral("Roadmap"), QStringLiteral("db-1"))};
    // Has to be set before the press, because the question is asked while press() is still
    // running.
    holdNextQuestion = true;
    press(EditorDocumentAction::notion);
    // Makes sure that press() returned because of the held question and not because the action had
    // already ended.
    ASSERT_TRUE(heldQuestion.has_value());
    EXPECT_EQ(controller->runningActionCount(), 1);
    // Switching to another account cancels the running action, which resolves the held question
    // through the cancel callback in make().
    scope.transition(QUuid::createUuid());
    EXPECT_TRUE(test::waitUntil([this] { return controller->runningActionCount() == 0; }));
    // Gives anything still queued a chance to run, so that a late banner or delivery would be
    // caught by the checks below.
    test::processEvents();
    // The log was not cleared since make(), so this single search also shows that the first press,
    // with Notion unconnected, looked up nothing.
    EXPECT_EQ(delivered, QStringList{QStringLiteral("search Tides 8")});
    EXPECT_TRUE(banners.isEmpty());
}

}  // namespace
}  // namespace ploxen
