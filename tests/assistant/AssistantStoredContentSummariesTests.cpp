/*
 * Checks the path from a typed sentence to a finished summary reply. Parsing turns the sentence
 * into a request with a scope, a query and a label, or into nothing; summarising then searches,
 * reads the items back, builds one input text and hands it to the chosen model. Search, item
 * lookup, both models, suggestions and environment are callbacks, which a fixture answers from its
 * own fields, so a test steers a run by changing fields and then reads what the models were given.
 * The last test checks how the input text is cut to size.
 */
#include "assistant/AssistantStoredContentSummaries.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using StoredScope = AssistantStoredContentSummaries::Scope;
using StoredKind = AssistantKnowledgeSourceType;

TEST(AssistantStoredContentSummaries, ARequestNamesItsScopeAndWhatToSearchFor)
{
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope(domain, notifications);
    AssistantStoredContentSummaries::Operations ops;
    // "Work" has to be offered here for the drawer rows below to name it.
    ops.customNoteCategories = [] { return QStringList{QStringLiteral("Work")}; };
    const AssistantStoredContentSummaries summaries(scope, ops);
    // An empty scope means the sentence must not be taken as a summary request; the query and
    // label of such a row are never compared. Where "about" or "über" is followed by a topic, the
    // query is what comes after it, so the German row keeps its trailing verb: "Berlin zusammen".
    // The notes request without a topic keeps the whole sentence as its query.
    const struct {
        const char* input;
        std::optional<StoredScope> scope;
        const char* query;
        const char* label;
    } cases[] = {
        {"summarize my notes", StoredKind::note, "summarize my notes", "notes"},
        {"Summarize my notes  about the Berlin trip", StoredKind::note, "the Berlin trip", "notes"},
        {"fass meine Notizen über Berlin zusammen", StoredKind::note, "Berlin zusammen", "notes"},
        {"Zusammenfassung meiner Notizen", std::nullopt, "", ""},
        {"Summarize this: the quarterly plan is late", std::nullopt, "", ""},
        {"summarize my last meeting notes in the Work drawer", AssistantStoredContentSummaries::LatestMeeting{}, "meeting", "latest meeting"},
        {"Summarize the Work drawer", AssistantStoredContentSummaries::Drawer{QStringLiteral("Work")}, "Work", "Work drawer"},
        {"summarize my reminders", StoredKind::reminder, "reminder", "reminders"},
        {"summary of everything about Berlin", AssistantStoredContentSummaries::Everything{}, "Berlin", "everything"},
        // "all" inside "call" reads as everything.
        {"summarize my call", AssistantStoredContentSummaries::Everything{}, "summarize my call", "everything"},
        {"summarize the weather", std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto request = summaries.parsedRequest(QString::fromUtf8(c.input));
        // Stops the test on a mismatch, because the lines below dereference both the request and
        // the row's scope.
        ASSERT_EQ(request.has_value(), c.scope.has_value());
        if (!request)
            continue;
        EXPECT_TRUE(request->scope == *c.scope);
        EXPECT_EQ(request->query, QString::fromUtf8(c.query));
        EXPECT_EQ(request->label, QString::fromUtf8(c.label));
    }
}

// What the latest meeting held, asked in the words people use ("the main points of my last
// meeting", "the action items from the meeting I just had"), typed or said with what people put
// around it, is the summary of the latest meeting, as "summarize my last meeting" is. A meeting
// to come, another meeting and a question about the meeting's time are not.
TEST(AssistantStoredContentSummaries, WhatTheLatestMeetingHeldAskedInEverydayWordsIsItsSummary)
{
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope(domain, notifications);
    // Parsing these sentences needs no callbacks, so the operations stay empty.
    const AssistantStoredContentSummaries summaries(scope, {});
    const QStringList asks{
        "give me the main points of my last meeting",
        "what were the action items from the meeting I just had",
        "what did we decide in the last meeting",
        "run me through the key points of my most recent meeting",
        "what happened in the meeting we just had",
        "any takeaways from my previous meeting",
        "recap the meeting I just finished",
        "summarize the meeting we just had",
        "was waren die wichtigsten Punkte aus dem letzten Meeting",
    };
    // Each pair is put before and after each ask, which makes 9 × 7 = 63 sentences. A new ask
    // therefore has to parse with a greeting, a filler word or a closing "thanks" around it too.
    const QList<std::pair<const char*, const char*>> paddings{
        {"", ""}, {"", "?"}, {"Hey Ploxen, ", "?"}, {"um, ", ""}, {"Could you ", " please"}, {"", ", thanks"}, {"So, ", "."},
    };
    // Failures are gathered instead of asserted one by one, so a single run lists every sentence
    // that was misread.
    QStringList wrong;
    for (const QString& ask : asks) {
        for (const auto& [before, after] : paddings) {
            const QString said = QString::fromUtf8(before) + ask + QString::fromUtf8(after);
            const auto request = summaries.parsedRequest(said);
            // The request is tested first, since its scope can't be read when parsing returned
            // nothing.
            if (!request || !std::holds_alternative<AssistantStoredContentSummaries::LatestMeeting>(request->scope))
                wrong << said;
        }
    }
    // Here a request of any scope counts as wrong, not just one for the latest meeting.
    for (const char* other : {"when was my last meeting", "schedule a meeting with Anna tomorrow", "what are the main points of a good cv",
                              "what's on my calendar after the meeting", "delete my last meeting"}) {
        if (const auto request = summaries.parsedRequest(QString::fromUtf8(other)))
            wrong << QStringLiteral("read as a summary: ") + QString::fromUtf8(other);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// The account's items, found by the search and read back whole; the summary service's answer.
struct StoredSummaryFixture : ::testing::Test {
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    test::VirtualTime time;
    QList<AssistantResolvedKnowledgeContent> items;
    // Reset it to make the summary service answer with nothing.
    std::optional<QString> serviceSummary = QStringLiteral("Berlin: flights booked.");
    QStringList summaryInputs;
    QList<bool> networkPreferences;
    QMap<QByteArray, QByteArray> environment;
    // When set, the account changes in the middle of the search, after the caller has already
    // taken its lease.
    bool switchAccountWhileSearching = false;
    AssistantModelChoice choice = AssistantModelChoice::cloudModel();
    // What the on-device model was given, and what it answers (none: it fails).
    QStringList onDeviceInputs;
    std::optional<QString> onDeviceSummary = QStringLiteral("Berlin, on this computer: flights booked.");

    // Moves the scope to a fresh account before each test, so that summaries run under an account.
    StoredSummaryFixture() { scope.transition(QUuid::createUuid()); }

    AssistantResolvedKnowledgeContent item(StoredKind kind, const QString& body, bool snippetOnly = false)
    {
        AssistantResolvedKnowledgeContent content;
        content.sourceType = kind;
        // The number is taken before the item is appended, so titles count from "Item 1" across
        // all kinds, not per kind.
        content.title = QStringLiteral("Item %1").arg(items.size() + 1);
        content.body = body;
        // A new identifier per item keeps references distinct; the lookup finds an item by this
        // string alone.
        content.sourceRef = QStringLiteral("note:") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        content.isSnippetOnly = snippetOnly;
        if (snippetOnly) {
            content.provider = AssistantConnectorProvider::notion;
            content.sourceDomain = AssistantKnowledgeDomain::connector;
        }
        items.append(content);
        return content;
    }

    // The callbacks hold the fixture and read its fields when they are called, so a field changed
    // between two summaries takes effect in the next one.
    AssistantStoredContentSummaries make()
    {
        AssistantStoredContentSummaries::Operations ops;
        ops.rankedCandidates = [this](QString, int limit, AccountDataLease) {
            EXPECT_EQ(limit, 20);
            if (switchAccountWhileSearching)
                scope.transition(QUuid::createUuid());
            QList<AssistantKnowledgeRecord> records;
            // A search record carries at most 220 characters of the body. The full text is reached
            // only through the lookup below, as when a reply is built from whole items.
            for (const AssistantResolvedKnowledgeContent& content : items)
                records.append(AssistantKnowledgeRecord::make(content.sourceType, content.title, content.body.left(220), {}, 1.0, content.sourceRef));
            return records;
        };
        ops.resolve = [this](const AssistantSourceReference& reference) -> std::optional<AssistantResolvedKnowledgeContent> {
            for (const AssistantResolvedKnowledgeContent& content : items) {
                if (content.sourceRef == reference.sourceRef)
                    return content;
            }
            return std::nullopt;
        };
        // Notes down the input and the network preference even when the answer is empty, so a test
        // can tell a failing service from one that was never asked.
        ops.summarize = [this](QString text, QString, bool preferNetwork) -> QCoro::Task<std::optional<QString>> {
            summaryInputs.append(text);
            networkPreferences.append(preferNetwork);
            co_return std::optional<QString>(serviceSummary);
        };
        // Offers the same chip twice on purpose, so that the reply has to remove the duplicate.
        ops.suggest = [](const QString&, const QList<AssistantSourceReference>&) {
            AssistantActionSuggestion chip;
            chip.type = AssistantActionSuggestionType::addToNotes;
            chip.title = QStringLiteral("Add to Notes");
            return QList<AssistantActionSuggestion>{chip, chip};
        };
        ops.environment = [this](const char* name) { return environment.value(QByteArray(name)); };
        ops.modelChoice = [this] { return choice; };
        ops.summarizeOnDevice = [this](QString text) -> QCoro::Task<std::optional<QString>> {
            onDeviceInputs.append(text);
            co_return onDeviceSummary;
        };
        return AssistantStoredContentSummaries(scope, ops);
    }

    AssistantReplyPackage summarize(const QString& input)
    {
        const AssistantStoredContentSummaries summaries = make();
        const auto request = summaries.parsedRequest(input);
        EXPECT_TRUE(request);
        // The lease is taken here, before the search runs; this is what lets a switch during the
        // search make it out of date. The summariser is a local that lives until the task has
        // finished.
        return test::finishOn(time, summaries.summarize(*request, scope.current()));
    }
};

TEST_F(StoredSummaryFixture, TheServiceSummarisesTheFirstSixItemsInScopeAndCitesEach)
{
    // The reminder comes first and takes the title "Item 1", so the notes run from "Item 2" to
    // "Item 8" and a scope filter that let it through would shift the citations.
    item(StoredKind::reminder, QStringLiteral("call the embassy"));
    // Seven notes are in scope and only the seventh is a snippet. The limit of six therefore
    // leaves it out of the first summary: notes 0 to 5 are used and note 6 is not.
    for (int i = 0; i < 7; ++i)
        item(StoredKind::note, QStringLiteral("Berlin note %1").arg(i), i == 6);
    const AssistantReplyPackage package = summarize(QStringLiteral("summarize my notes about Berlin"));
    EXPECT_EQ(package.message, QStringLiteral("Berlin: flights booked."));
    ASSERT_EQ(package.sourceRefs.size(), 6) << "only notes, and at most six";
    EXPECT_EQ(package.sourceRefs[0].title, QStringLiteral("Item 2"));
    EXPECT_EQ(package.sourceRefs[0].confidence, 1.0);
    EXPECT_TRUE(package.usedLocalContext);
    // One chip, not two of the same.
    ASSERT_EQ(package.actionSuggestions.size(), 1);
    ASSERT_EQ(networkPreferences, QList<bool>{true});
    // Pins the opening of the input word for word: the user's sentence, the instruction, then a
    // numbered block with type, title and body for the first item.
    EXPECT_TRUE(summaryInputs[0].startsWith(
        QStringLiteral("Summarize this stored Ploxen content for the user request: summarize my notes about Berlin\n"
                       "Use only the content below. Preserve language where possible.\n\n[Source 1]\nType: Note\nTitle: Item 2\nBerlin note 0")));
    EXPECT_FALSE(summaryInputs[0].contains(QStringLiteral("Berlin note 6")));

    // The cached connector snippet is said so; its citation counts for less.
    items.removeAt(1);
    // With the first note gone, six notes remain, so the snippet now fits as the sixth and last
    // citation.
    const AssistantReplyPackage withSnippet = summarize(QStringLiteral("summarize my notes about Berlin"));
    EXPECT_TRUE(withSnippet.message.endsWith(AssistantStoredContentSummaries::kSnippetNote));
    EXPECT_EQ(withSnippet.sourceRefs.last().confidence, 0.45);
}

TEST_F(StoredSummaryFixture, WithoutTheServiceTheItemsAreListedAndNothingInScopeSaysSo)
{
    // The uneven spaces and the line break in each body must come out as single spaces in the
    // list.
    for (int i = 0; i < 5; ++i)
        item(StoredKind::note, QStringLiteral("Berlin   note\n%1").arg(i));
    serviceSummary.reset();
    environment.insert("TUSKEL_STORED_SUMMARY_DETERMINISTIC", "1");
    const AssistantReplyPackage listed = summarize(QStringLiteral("summarize my notes"));
    // The list stops at four items although all five are cited below, so the two limits are
    // separate.
    EXPECT_EQ(listed.message, QStringLiteral("Summary of stored notes content:\n- Note: Item 1 - Berlin note 0\n- Note: Item 2 - Berlin note 1\n"
                                             "- Note: Item 3 - Berlin note 2\n- Note: Item 4 - Berlin note 3"));
    EXPECT_TRUE(listed.actionSuggestions.isEmpty());
    EXPECT_EQ(listed.sourceRefs.size(), 5);

    // Only exactly "1" keeps the network away; a test host always does.
    const struct {
        const char* name;
        const char* value;
        bool network;
    } environments[] = {{"TUSKEL_STORED_SUMMARY_DETERMINISTIC", "true", true}, {"XCTestConfigurationFilePath", "", false}};
    // The service still has no answer here, yet it is asked each time; the environment changes
    // only the preference passed to it. Clearing the recorded preferences first leaves exactly one
    // entry per row to compare.
    for (const auto& e : environments) {
        environment.clear();
        environment.insert(e.name, QByteArray(e.value, static_cast<int>(qstrlen(e.value))));
        networkPreferences.clear();
        summarize(QStringLiteral("summarize my notes"));
        EXPECT_EQ(networkPreferences, QList<bool>{e.network}) << e.name << "=" << e.value;
    }

    // The store holds only notes, so nothing is in scope for reminders. The label from the
    // request, "reminders", goes into the reply.
    const AssistantReplyPackage none = summarize(QStringLiteral("summarize my reminders"));
    EXPECT_EQ(none.message, QStringLiteral("I couldn't find stored reminders content for that yet."));
    EXPECT_TRUE(none.usedLocalContext);

    // The notes are still there and the search returns them, but the lease belongs to the account
    // before the switch, so the reply carries none of their content.
    switchAccountWhileSearching = true;
    EXPECT_EQ(summarize(QStringLiteral("summarize my notes")).message, QStringLiteral("Account changed. Please try again."));
}

// The model the user chose writes the summary: the summary service in Cloud mode, the on-device
// model (given the same input) while it is chosen and here, its failure listing the items; while
// the chosen model is not here yet, the reply says so as the chat's other replies do, cites
// nothing and no model is given the items.
TEST_F(StoredSummaryFixture, TheSummaryIsWrittenByTheModelTheUserChose)
{
    item(StoredKind::note, QStringLiteral("the spare key is under the blue pot"));
    // A row without a message expects the choice's own "not there" reply. The call counts show
    // that one model at most sees the items, and that a failing on-device model doesn't fall back
    // to the service.
    const struct {
        const char* what;
        AssistantModelChoice choice;
        bool onDeviceAnswers;
        const char* message;
        int serviceCalls;
        int onDeviceCalls;
    } rows[] = {
        {"Cloud mode", AssistantModelChoice::cloudModel(), true, "Berlin: flights booked.", 1, 0},
        {"on-device chosen and here", AssistantModelChoice::onDeviceModel(), true, "Berlin, on this computer: flights booked.", 0, 1},
        {"on-device chosen and here, failing", AssistantModelChoice::onDeviceModel(), false,
         "Summary of stored notes content:\n- Note: Item 1 - the spare key is under the blue pot", 0, 1},
        {"on-device chosen, not here", AssistantModelChoice::missing(), true, nullptr, 0, 0},
        {"on-device chosen, downloading", AssistantModelChoice::downloading(0.5), true, nullptr, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        choice = row.choice;
        onDeviceSummary = row.onDeviceAnswers ? std::optional<QString>(QStringLiteral("Berlin, on this computer: flights booked.")) : std::nullopt;
        // Both records are emptied for each row, so the counts below belong to this summary alone.
        summaryInputs.clear();
        onDeviceInputs.clear();
        // The sentence names both "everything" and notes; the label in the listing row shows that
        // notes wins.
        const AssistantReplyPackage package = summarize(QStringLiteral("summarise everything in my notes"));
        EXPECT_EQ(summaryInputs.size(), row.serviceCalls);
        // Has to stop the test on a mismatch, because the next check reads the first recorded
        // input.
        ASSERT_EQ(onDeviceInputs.size(), row.onDeviceCalls);
        if (row.onDeviceCalls)
            EXPECT_TRUE(onDeviceInputs.first().contains(QStringLiteral("the spare key is under the blue pot"))) << onDeviceInputs.first().toStdString();
        if (row.message) {
            EXPECT_EQ(package.message, QString::fromUtf8(row.message));
            EXPECT_EQ(package.sourceRefs.size(), 1);
        } else {
            EXPECT_EQ(package.message, *row.choice.notThereReply());
            EXPECT_TRUE(package.message.startsWith(QStringLiteral("The on-device model you chose is"))) << package.message.toStdString();
            EXPECT_TRUE(package.sourceRefs.isEmpty());
        }
    }
}

TEST(AssistantStoredContentSummaries, TheModelInputSharesItsBudgetAmongTheItems)
{
    QList<AssistantResolvedKnowledgeContent> contents;
    // Capital letters that don't occur in the fixed wording around the items, so counting a letter
    // counts exactly the body text kept from one item.
    for (const char letter : {'K', 'M', 'V', 'W', 'X', 'Y'}) {
        AssistantResolvedKnowledgeContent content;
        content.body = QString(5000, QLatin1Char(letter));
        contents.append(content);
    }
    const AssistantStoredContentSummaries::Request request{QStringLiteral("summarize my notes"), QString(), StoredKind::note,
                                                           QStringLiteral("notes")};
    const QString input = AssistantStoredContentSummaries::summaryInput(contents, request);
    // Each body is cut from 5,000 to 3,200 characters. Four of them use 12,800, the fifth gets the
    // remaining 1,200 of a 14,000 total, and the sixth gets nothing, not even an empty source
    // heading.
    EXPECT_EQ(input.count(QLatin1Char('K')), 3200);
    EXPECT_EQ(input.count(QLatin1Char('W')), 3200);
    EXPECT_EQ(input.count(QLatin1Char('X')), 1200);
    EXPECT_EQ(input.count(QLatin1Char('Y')), 0);
    EXPECT_FALSE(input.contains(QStringLiteral("[Source 6]")));
}

}  // namespace
}  // namespace ploxen
