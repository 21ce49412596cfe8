// The note and meeting connector sheets over the backend's connector functions (the loopback
// fake): the sheet lists what the backend offers, and a write reaches the account only from the
// user's press of the send button: a retry of a failed press is applied once, a new press again.

#include "assistant/CloudConnectorManager.h"
#include "ui/meetings/MeetingConnectorSheet.h"
#include "ui/notes/NoteConnectorActionSheetModel.h"

#include "support/ManagedBackendHarness.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace ploxen {
namespace noteSheetOnBackend {

using Backend = test::FakeSupabaseBackend;
using Response = test::FakeHttpServer::Response;
using Sheet = NoteConnectorActionSheetModel;

// Runs the sheets over a CloudConnectorManager that talks to the loopback backend. Answers arrive
// through the event loop, so the helpers wait for them. The manager is declared after the harness
// and is destroyed before the client, account and scope it was built on.
struct SheetOnBackend : ::testing::Test {
    test::ManagedBackendHarness h;
    std::unique_ptr<CloudConnectorManager> manager;
    int dismissed = 0;

    void SetUp() override
    {
        // Without the backend the manager stays null. Each test therefore checks the same string
        // before it opens a sheet, since opening one dereferences the manager.
        if (!h.unavailable.isEmpty())
            return;
        h.signIn();
        test::FakeManagedAccount* account = &h.account;
        // The token is read from the account at each call, so a changed token would be picked up.
        // The URL closure reports success without opening a browser, and the delay closure
        // finishes at once, so no test waits in real time.
        manager = std::make_unique<CloudConnectorManager>(
            CloudConnectorManager::over(
                *h.client, [account]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(account->token); },
                [](const QUrl&) { return true; }, [](Duration) -> QCoro::Task<void> { co_return; }),
            h.scope);
        QJsonArray all;
        // All three are reported as connected, so a sheet reaches its submit footer without a
        // sign-in.
        for (const char* p : {"googleCalendar", "notion", "slack"})
            all.append(Backend::connectorState(QString::fromLatin1(p), QStringLiteral("connected")));
        h.backend.setConnectorStatuses({all});
        h.backend.setConnectorActionReply(QStringLiteral("slack.listChannels"),
                                          QJsonDocument::fromJson(R"({"data":{"channels":[{"id":"C7","name":"launch"}]}})").object());
    }

    std::unique_ptr<Sheet> open(NoteConnectorActionKind kind)
    {
        // The note lacks the line "today" that the text closure returns, so a write containing it
        // shows that the current text was sent.
        NoteConnectorActionRequest request{QUuid::createUuid(), kind, NoteEntry{.text = QStringLiteral("Ship the release")}};
        auto sheet = std::make_unique<Sheet>(request, Sheet::Services{Sheet::Operations::over(*manager, h.time.scheduler()), h.time.scheduler(),
                                                                      [] { return QStringLiteral("Ship the release\ntoday"); }, [this] { ++dismissed; }});
        sheet->appeared();
        // Both conditions are needed, because a sheet can be ready to submit while its options are
        // still loading. EXPECT is used because ASSERT cannot stand in a function that returns a
        // value; after a timeout the sheet is still returned.
        EXPECT_TRUE(test::waitUntil([&] { return sheet->footerMode() == QLatin1String("submit") && !sheet->isLoadingOptions(); }));
        return sheet;
    }

    // True means that the submission has ended, not that it succeeded: a failed send also returns
    // true. Callers must check the status message or the backend's writes.
    bool submitted(Sheet& sheet)
    {
        sheet.submit();
        return test::waitUntil([&] { return !sheet.isSubmitting(); });
    }
};

TEST_F(SheetOnBackend, ASlackSendWritesOnlyOnThePressAndARetryOfThatPressIsAppliedOnce)
{
    if (!h.unavailable.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << h.unavailable.toStdString();
    std::unique_ptr<Sheet> sheet = open(NoteConnectorActionKind::slack);
    ASSERT_EQ(sheet->optionRows().size(), 1);
    sheet->chooseOption(QStringLiteral("C7"));
    // Opening the sheet, loading the channels and choosing one must not write anything.
    EXPECT_TRUE(h.backend.appliedConnectorWrites().isEmpty());

    // A press that failed and is pressed again carries the same key: had the backend applied it
    // and only its answer been lost, it would not be applied twice.
    h.backend.failNext("/functions/v1/connectors/action", Response::text(502, "bad gateway"));
    ASSERT_TRUE(submitted(*sheet));
    EXPECT_EQ(sheet->statusMessage(), QStringLiteral("Slack could not complete that request. Try again in a moment."));
    EXPECT_TRUE(h.backend.appliedConnectorWrites().isEmpty());
    // Nothing was changed since the failed press, so this one counts as its retry.
    ASSERT_TRUE(submitted(*sheet));
    EXPECT_EQ(sheet->statusMessage(), QStringLiteral("Slack message sent."));
    ASSERT_EQ(h.backend.appliedConnectorWrites().size(), 1);
    const QJsonObject sent = h.backend.appliedConnectorWrites().first();
    // The channel's id "C7" is sent, not the name "launch" that the backend listed with it.
    EXPECT_EQ(sent.value(QStringLiteral("input")).toObject(),
              (QJsonObject{{QStringLiteral("channel"), QStringLiteral("C7")}, {QStringLiteral("text"), QStringLiteral("Ship the release\ntoday")}}));
    // The keys are gathered from the requests received, because the failed press is not among the
    // applied writes. The path carries other actions too, hence the filter on slack.sendMessage.
    // Two keys are expected: one from the 502 and one from the retry.
    QStringList keys;
    for (const test::RecordedRequest& request : h.backend.requestsTo("/functions/v1/connectors/action")) {
        const QJsonObject body = request.json().object();
        if (body.value(QStringLiteral("action")) == QJsonValue(QStringLiteral("slack.sendMessage")))
            keys << body.value(QStringLiteral("idempotency_key")).toString();
    }
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[0], keys[1]);

    // The same words sent by a new press are a new message.
    ASSERT_TRUE(submitted(*sheet));
    ASSERT_EQ(h.backend.appliedConnectorWrites().size(), 2);
    // A delivered send ends the life of its key: the text and channel are the same, yet the third
    // press carries a new one.
    EXPECT_NE(h.backend.appliedConnectorWrites()[1].value(QStringLiteral("idempotency_key")), sent.value(QStringLiteral("idempotency_key")));
    // One entry for each applied write; the failed press left none.
    EXPECT_EQ(manager->knowledgeEntries().size(), 2);
}

TEST_F(SheetOnBackend, AMeetingSummaryGoesToTheChosenNotionPageAsThePressMadeIt)
{
    if (!h.unavailable.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << h.unavailable.toStdString();
    h.backend.setConnectorActionReply(QStringLiteral("notion.search"),
                                      QJsonDocument::fromJson(R"({"data":{"results":[{"id":"pg9","title":[{"plain_text":"Meetings"}]}]}})").object());
    // Title and body come from the request itself, so "Weekly sync" is sent as given and is not
    // derived from the body's first line.
    MeetingConnectorActionRequest request;
    request.kind = MeetingConnectorActionKind::notion;
    request.title = QStringLiteral("Weekly sync");
    request.body = QStringLiteral("Decisions: ship Friday");
    std::unique_ptr<Sheet> sheet(makeMeetingConnectorSheet(request, Sheet::Operations::over(*manager, h.time.scheduler()), h.time.scheduler(),
                                                           [this] { ++dismissed; }, nullptr));
    sheet->appeared();
    ASSERT_TRUE(test::waitUntil([&] { return sheet->optionRows().size() == 1; }));
    sheet->chooseOption(QStringLiteral("pg9"));
    ASSERT_TRUE(submitted(*sheet));
    EXPECT_EQ(sheet->statusMessage(), QStringLiteral("Notion note created."));
    ASSERT_EQ(h.backend.appliedConnectorWrites().size(), 1);
    EXPECT_EQ(h.backend.appliedConnectorWrites().first().value(QStringLiteral("input")).toObject(),
              (QJsonObject{{QStringLiteral("title"), QStringLiteral("Weekly sync")}, {QStringLiteral("content"), QStringLiteral("Decisions: ship Friday")},
                           {QStringLiteral("destination"), QStringLiteral("pg9")}}));
    // Uses the sheet's own constant, so the test follows if the delay is changed.
    h.time.advance(Sheet::kCloseAfterDelivery);
    EXPECT_EQ(dismissed, 1);
}

// The user picks one page, then pastes another offered page's title over it: the note goes where
// the field says, never to the page picked first.
TEST_F(SheetOnBackend, ANoteGoesToThePageTheFieldNamesAfterTheUserTypedAnotherTitleOverAPick)
{
    if (!h.unavailable.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << h.unavailable.toStdString();
    // Two pages are offered so that the text typed later is the title of another page on the list.
    h.backend.setConnectorActionReply(
        QStringLiteral("notion.search"),
        QJsonDocument::fromJson(R"({"data":{"results":[{"id":"pg1","title":[{"plain_text":"Projects"}]},)"
                                R"({"id":"pg2","title":[{"plain_text":"Inbox"}]}]}})")
            .object());
    std::unique_ptr<Sheet> sheet = open(NoteConnectorActionKind::notion);
    ASSERT_EQ(sheet->optionRows().size(), 2);
    sheet->chooseOption(QStringLiteral("pg1"));
    // This drops the pick of "pg1" but does not choose "pg2", although the text equals that page's
    // title.
    sheet->setDestinationText(QStringLiteral("Inbox"));
    ASSERT_TRUE(submitted(*sheet));
    ASSERT_EQ(h.backend.appliedConnectorWrites().size(), 1);
    // The destination is the typed text itself, neither "pg1" nor "pg2".
    EXPECT_EQ(h.backend.appliedConnectorWrites().first().value(QStringLiteral("input")).toObject().value(QStringLiteral("destination")),
              QJsonValue(QStringLiteral("Inbox")));
}

}  // namespace noteSheetOnBackend
}  // namespace ploxen
