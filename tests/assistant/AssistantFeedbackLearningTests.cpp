// Thumbs votes: the feedback entry, memory event and profile step of a vote, the description of
// the rated answer, and the answer profile's steps, clamp, hint and account.

#include "assistant/AssistantFeedbackTelemetry.h"
#include "assistant/AssistantSelfLearningStore.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/QtPrinters.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Vote = AssistantFeedbackVote;
using Reason = AssistantFeedbackReason;

// Joins the vote code to a real profile store and catches its other outputs in lists, so one
// submit can be checked in all three places. The telemetry comes last because its callbacks use
// the members above it; it is therefore destroyed first.
struct FeedbackLearningFixture : ::testing::Test {
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    // A fixed UTC time that the profile store and the telemetry both read through callbacks, so
    // ages come out exact.
    QDateTime now = QDateTime::fromString(QStringLiteral("2026-06-15T12:00:00Z"), Qt::ISODate);
    AssistantSelfLearningStore profiles{scope, [this] { return Date::fromDateTime(now); }};
    // Stands for the messages that still exist. A vote looks its message up here by id, so
    // clearing the list makes earlier answers count as gone.
    QList<AssistantChatMessage> stored;
    QList<FeedbackEntry> feedback;
    QStringList events;
    std::unique_ptr<AssistantFeedbackTelemetry> telemetry;

    FeedbackLearningFixture()
    {
        scope.transition(QUuid::createUuid());
        AssistantFeedbackTelemetry::Operations ops;
        ops.currentLease = [this] { return scope.current(); };
        ops.storedMessage = [this](const QUuid& id) -> std::optional<AssistantChatMessage> {
            for (const AssistantChatMessage& m : stored)
                if (m.id == id)
                    return m;
            return std::nullopt;
        };
        ops.submitFeedback = [this](FeedbackEntry entry) { feedback << entry; };
        // The lease goes along with the vote, so the profile store can tell which account the vote
        // was made for.
        ops.registerVote = [this](Vote v, std::optional<Reason> r, AssistantFeedbackContext c, AccountDataLease l) { profiles.registerVote(v, r, c, l); };
        // Keeps the source, body and source count as one line joined by bars and ignores the two
        // unnamed arguments. A missing count would leave the last part empty, so the "|0" expected
        // later shows that zero is written out.
        ops.recordEvent = [this](QString source, QString, QString body, QMap<QString, QString> metadata) {
            events << source + QLatin1Char('|') + body + QLatin1Char('|') + metadata.value(QStringLiteral("source_count"));
        };
        ops.responseStyle = [] { return QStringLiteral("friendly"); };
        // Given out of alphabetical order on purpose of the check below, which expects "chat.read"
        // before "notes.write".
        ops.connectorCapabilities = [] { return QStringList{QStringLiteral("notes.write"), QStringLiteral("chat.read")}; };
        ops.now = [this] { return now; };
        telemetry = std::make_unique<AssistantFeedbackTelemetry>(ops);
    }

    // Makes an answer 90 seconds old and also stores it, as a vote on an answer that is not stored
    // is ignored. Each list element adds one source, and an empty optional means a source without
    // a confidence. With an empty list the source field is left untouched.
    AssistantChatMessage answer(const QString& content, QList<std::optional<double>> confidences = {})
    {
        AssistantChatMessage m;
        m.role = AssistantMessageRole::assistant;
        m.content = content;
        m.createdAt = Date::fromDateTime(now.addSecs(-90));
        if (!confidences.isEmpty()) {
            QList<AssistantSourceReference> refs;
            for (const auto& c : confidences) {
                AssistantSourceReference ref;
                // The list is empty only on the first pass, so the first source is a note and the
                // later ones are meetings.
                ref.sourceType = refs.isEmpty() ? AssistantKnowledgeSourceType::note : AssistantKnowledgeSourceType::meeting;
                ref.confidence = c;
                refs << ref;
            }
            m.sourceRefs = refs;
        }
        stored << m;
        return m;
    }

    // Builds just the parts of a context that the weight cases vary. The actions flag becomes a
    // list with one suggestion type, against an empty list without it.
    static AssistantFeedbackContext shape(qint64 words, qint64 sources, bool actions, bool structured = false)
    {
        AssistantFeedbackContext c;
        c.wordCount = words;
        c.sourceCount = sources;
        if (actions)
            c.actionSuggestionTypes = {QStringLiteral("createTask")};
        c.hasStructuredSummary = structured;
        return c;
    }
};

TEST_F(FeedbackLearningFixture, AVoteIsAFeedbackEntryAnEventAndAProfileStep)
{
    // The blank line counts as a line but adds no word, which gives three lines and three words.
    const AssistantChatMessage rated = answer(QStringLiteral("One\n\ntwo three"), {0.5, std::nullopt, 0.9});
    telemetry->submit(rated, Vote::down, Reason::tooVerbose, true, false, false);
    ASSERT_EQ(feedback.size(), 1);
    // A down vote is sent as rating 2 and an up vote as 5.
    EXPECT_EQ(feedback[0].rating, 2);
    EXPECT_EQ(feedback[0].comment, QStringLiteral("assistant_reaction:down"));
    EXPECT_EQ(feedback[0].feedbackType, QStringLiteral("assistant_reaction"));
    EXPECT_EQ(feedback[0].diagnosticsScope, QStringLiteral("assistant_reaction_telemetry"));
    const QJsonObject payload = QJsonDocument::fromJson(feedback[0].diagnosticsPayload->toUtf8()).object();
    EXPECT_EQ(payload.value(QStringLiteral("reason")), QJsonValue(QStringLiteral("tooVerbose")));
    const QJsonObject context = payload.value(QStringLiteral("context")).toObject();
    EXPECT_EQ(context.value(QStringLiteral("wordCount")), QJsonValue(3));
    EXPECT_EQ(context.value(QStringLiteral("lineCount")), QJsonValue(3));
    EXPECT_EQ(context.value(QStringLiteral("sourceCount")), QJsonValue(3));
    // The source without a confidence is left out of the average but still counted as a source:
    // (0.5 + 0.9) / 2 = 0.7, with a source count of 3.
    EXPECT_DOUBLE_EQ(context.value(QStringLiteral("averageConfidence")).toDouble(), 0.7);
    // Three sources give two types: the second meeting is merged and the names are sorted,
    // although the note came first.
    EXPECT_EQ(context.value(QStringLiteral("sourceTypes")).toArray(), (QJsonArray{QStringLiteral("meeting"), QStringLiteral("note")}));
    EXPECT_EQ(context.value(QStringLiteral("messageAgeSeconds")), QJsonValue(90));
    EXPECT_EQ(context.value(QStringLiteral("connectorCapabilities")).toArray(), (QJsonArray{QStringLiteral("chat.read"), QStringLiteral("notes.write")}));
    EXPECT_EQ(events, QStringList{QStringLiteral("assistant_feedback|vote=down reason=tooVerbose|3")});
    EXPECT_EQ(profiles.profile().downVotes, 1);
    EXPECT_EQ(profiles.profile().reasonCounts.value(QStringLiteral("tooVerbose")), 1);

    // With no reason and no sources, the payload leaves those keys out instead of writing null or
    // zero, while the event line spells out "none".
    telemetry->submit(answer(QStringLiteral("Fine")), Vote::up, std::nullopt, false, false, false);
    EXPECT_EQ(feedback[1].rating, 5);
    const QJsonObject up = QJsonDocument::fromJson(feedback[1].diagnosticsPayload->toUtf8()).object();
    EXPECT_FALSE(up.contains(QStringLiteral("reason")));
    EXPECT_FALSE(up.value(QStringLiteral("context")).toObject().contains(QStringLiteral("averageConfidence")));
    EXPECT_EQ(events[1], QStringLiteral("assistant_feedback|vote=up reason=none|0"));
}

TEST_F(FeedbackLearningFixture, NothingIsRecordedSignedOutOrForAMessageNoLongerStored)
{
    AssistantChatMessage gone = answer(QStringLiteral("x"));
    // The caller still holds the message, but the store no longer has it, and that alone must stop
    // the vote.
    stored.clear();
    telemetry->submit(gone, Vote::up, std::nullopt, false, false, false);
    AssistantChatMessage kept = answer(QStringLiteral("y"));
    // Signs out after the second answer was stored, so the missing account is the only thing that
    // can stop this vote.
    scope.transition(std::nullopt);
    telemetry->submit(kept, Vote::down, Reason::inaccurate, false, false, false);
    EXPECT_TRUE(feedback.isEmpty());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(profiles.profile().downVotes + profiles.profile().upVotes, 0);
}

TEST_F(FeedbackLearningFixture, VotesStepTheWeightsAndTheHintListsThoseAboveTheThreshold)
{
    struct StepCase {
        Vote vote;
        std::optional<Reason> reason;
        AssistantFeedbackContext context;
        // The weights expected after one vote from an empty profile. Each is the total of what the
        // vote, its reason and the shape of the answer add.
        double concise, actionability, grounding, structure, warmth;
    };
    // The shape matters as well as the vote: an up vote on 50 words adds 0.03 to conciseness,
    // while one on 120 words adds nothing there but rewards actions, sources and structure. A
    // wrong tone moves warmth by 0.14 and leaves grounding alone, although the answer had a
    // source.
    const StepCase cases[] = {
        {Vote::up, std::nullopt, shape(50, 0, false), 0.03, 0, 0, 0, 0},
        {Vote::up, std::nullopt, shape(120, 2, true, true), 0, 0.05, 0.05, 0.06, 0},
        {Vote::down, Reason::inaccurate, shape(200, 0, false), 0.1, 0.1, 0.30, 0, 0},
        {Vote::down, Reason::wrongTone, shape(120, 1, true), 0.02, 0, 0, 0, 0.14},
    };
    for (const StepCase& c : cases) {
        AssistantSelfLearningStore fresh(scope);
        // A new account for each case starts from zero weights; with a shared one the steps would
        // add up. The store was built before the switch, so it also has to follow the change of
        // account.
        scope.transition(QUuid::createUuid());
        fresh.registerVote(c.vote, c.reason, c.context, scope.current());
        const auto& p = fresh.profile();
        EXPECT_NEAR(p.conciseWeight, c.concise, 1e-9);
        EXPECT_NEAR(p.actionabilityWeight, c.actionability, 1e-9);
        EXPECT_NEAR(p.groundingWeight, c.grounding, 1e-9);
        EXPECT_NEAR(p.structureWeight, c.structure, 1e-9);
        EXPECT_NEAR(p.warmthWeight, c.warmth, 1e-9);
    }
    // Taken after the loop, so it belongs to the last account made there and stays tied to it when
    // the account changes later.
    const AccountDataLease lease = scope.current();
    EXPECT_EQ(profiles.promptAdaptationHint(lease), QStringLiteral("Maintain concise, practical, citation-aware answers."));
    for (int i = 0; i < 8; ++i)
        profiles.registerVote(Vote::down, Reason::tooVerbose, shape(300, 1, true), lease);
    // Eight votes are enough to reach the cap, and the weight stops exactly on it, so the
    // comparison needs no tolerance.
    EXPECT_DOUBLE_EQ(profiles.profile().conciseWeight, AssistantSelfLearningStore::kMaxWeight);
    profiles.registerVote(Vote::down, Reason::missingSources, shape(300, 1, true), lease);
    profiles.registerVote(Vote::down, Reason::missingSources, shape(300, 1, true), lease);
    // Conciseness keeps its sentence when grounding passes the threshold too, and the sentences
    // follow a fixed order, not the order of the latest votes.
    EXPECT_EQ(profiles.promptAdaptationHint(lease),
              QStringLiteral("Prefer shorter answers with fewer filler sentences. Ground claims in retrieved context and cite sources explicitly."));

    // Another account has its own profile; the first one's is back when it is.
    const QUuid first = *lease.accountID;
    scope.transition(QUuid::createUuid());
    // A lease of the account just left gives an empty hint. That differs from the default
    // sentence, which a current account without strong weights gets.
    EXPECT_TRUE(profiles.promptAdaptationHint(lease).isEmpty());
    EXPECT_EQ(profiles.promptAdaptationHint(scope.current()), QStringLiteral("Maintain concise, practical, citation-aware answers."));
    scope.transition(first);
    // A second store built after the return has seen none of the votes itself, so its hint must
    // come from what was saved for the account.
    AssistantSelfLearningStore reloaded(scope);
    EXPECT_TRUE(reloaded.promptAdaptationHint(scope.current()).startsWith(QStringLiteral("Prefer shorter answers")));
}

}  // namespace
}  // namespace ploxen
