#include "commands/AICommandClarificationPolicy.h"
#include "commands/AICommandPresentationDeduper.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
namespace Policy = ploxen::AICommandClarificationPolicy;

namespace {

using DecisionKind = AICommandClarificationDecision::Kind;

TEST(AICommandClarificationPolicy, DecidesBetweenQuietEmptyAndAskingBack)
{
    const struct {
        const char* raw;
        const char* normalized;
        DecisionKind kind;
        QStringList suggestions;
    } cases[] = {
        {"  ", "", DecisionKind::emptyInput, {}},
        {"Um, okay.", "", DecisionKind::suppressed, {}},
        {"yes yes yes yes yes yes yes yes yes", "", DecisionKind::suppressed, {}},
        {"remind me to call mom", "", DecisionKind::clarify,
         {QStringLiteral("note: call mom"), QStringLiteral("remind me to call mom"), QStringLiteral("set reminder to call mom")}},
        {"Erinnere mich an den Zahnarzt", "", DecisionKind::clarify,
         {QStringLiteral("notiz: den Zahnarzt"), QStringLiteral("erinnere mich daran den Zahnarzt"),
          QStringLiteral("setze eine erinnerung für den Zahnarzt")}},
        {"notiz", "", DecisionKind::clarify,
         {QStringLiteral("notiz: notiz"), QStringLiteral("erinnere mich daran notiz"), QStringLiteral("setze eine erinnerung für notiz")}},
        {"note to self", "latest news", DecisionKind::clarify,
         {QStringLiteral("note: quick reminder"), QStringLiteral("remind me"), QStringLiteral("set reminder")}},
        {"hello world", "hello world", DecisionKind::clarify, {}},
        {"hello world", "", DecisionKind::suppressed, {}},
        {"sometimes", "", DecisionKind::clarify, {}},
    };
    for (const auto& c : cases) {
        const AICommandClarificationDecision d = Policy::decision(QString::fromUtf8(c.raw), QString::fromUtf8(c.normalized));
        EXPECT_EQ(d.kind, c.kind) << c.raw;
        if (!c.suggestions.isEmpty())
            EXPECT_EQ(d.suggestions, c.suggestions) << c.raw;
        if (d.kind == DecisionKind::clarify)
            EXPECT_LE(d.suggestions.size(), 3) << c.raw;
    }
    const QString long200 = QString(200, QLatin1Char('x')) + QStringLiteral(" research");
    EXPECT_EQ(Policy::decision(long200, QString()).rawSnippet, QString(180, QLatin1Char('x')));
}

TEST(AICommandClarificationPolicy, SuggestionsFollowTheTopicAndItsDefaults)
{
    EXPECT_TRUE(Policy::suggestions(QStringLiteral("the method"), QString()).contains(QStringLiteral("current bitcoin price")))
        << "a keyword inside a longer word counts";
    const QStringList news = Policy::suggestions(QStringLiteral("show latest"), QString());
    EXPECT_TRUE(news.contains(QStringLiteral("latest news about this topic")));
    EXPECT_EQ(QSet<QString>(news.begin(), news.end()).size(), news.size()) << "duplicates collapse";
    EXPECT_TRUE(Policy::suggestions(QStringLiteral("wetter"), QString()).contains(QStringLiteral("weather in Vancouver")));
    EXPECT_EQ(Policy::topic(QStringLiteral("hey what is the weather"), QString()), QStringLiteral("this topic"));
}

TEST(AICommandPresentationDeduper, OnlyTheSameRecordingRepeatsItselfOnOneSurfaceWithinTheWindow)
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const QUuid recording = QUuid::createUuid();
    const QString panel = QStringLiteral("answer_panel");
    AICommandPresentationDeduper deduper;
    EXPECT_FALSE(deduper.shouldSuppress(QStringLiteral("please write the article"), recording, panel, start)) << "an empty key is never kept";
    EXPECT_FALSE(deduper.shouldSuppress(QStringLiteral("please write the article"), recording, panel, start));
    EXPECT_FALSE(deduper.shouldSuppress(QStringLiteral("Über Zürich!"), recording, panel, start));
    // A second road of the same recording reaching the same panel with the same topic.
    EXPECT_TRUE(deduper.shouldSuppress(QStringLiteral("uber zurich"), recording, panel, start.addSecs(1))) << "same recording, same surface";
    // The same recording's workspace, and the user asking again (a new recording), are shown.
    EXPECT_FALSE(deduper.shouldSuppress(QStringLiteral("uber zurich"), recording, QStringLiteral("factual_answer_workspace"), start.addSecs(2)));
    const QUuid askedAgain = QUuid::createUuid();
    EXPECT_FALSE(deduper.shouldSuppress(QStringLiteral("Uber Zurich?"), askedAgain, panel, start.addSecs(25))) << "asked again";
    EXPECT_TRUE(deduper.shouldSuppress(QStringLiteral("Uber Zurich?"), askedAgain, panel, start.addSecs(26))) << "that recording's own repeat";
    EXPECT_TRUE(deduper.hasRecentSimilarTopic(QStringLiteral("zurich"), start.addSecs(45)));
    EXPECT_FALSE(deduper.hasRecentSimilarTopic(QStringLiteral("something else entirely"), start.addSecs(10)));
    // The window counts from the first presentation.
    EXPECT_FALSE(deduper.shouldSuppress(QStringLiteral("uber zurich"), recording, panel, start.addMSecs(45'001))) << "recorded anew";
    EXPECT_TRUE(deduper.shouldSuppress(QStringLiteral("uber zurich"), recording, panel, start.addSecs(50)));

    AICommandPresentationDeduper similar;
    similar.shouldSuppress(QStringLiteral("constitutional amendments"), recording, panel, start);
    EXPECT_TRUE(similar.hasRecentSimilarTopic(QStringLiteral("constitutional amendments explained"), start));
    similar.shouldSuppress(QStringLiteral("photosynthesis in algae"), recording, panel, start);
    EXPECT_FALSE(similar.hasRecentSimilarTopic(QStringLiteral("photosynthesis in algae explained"), start));
    similar.shouldSuppress(QStringLiteral("alpha bravo charlie delta echo foxtrot golf"), recording, panel, start);
    EXPECT_FALSE(similar.hasRecentSimilarTopic(QStringLiteral("alpha bravo charlie delta hotel india juliet"), start)) << "4 of 7";
    EXPECT_TRUE(similar.hasRecentSimilarTopic(QStringLiteral("alpha bravo charlie delta hotel india"), start)) << "4 of 6";
}

}  // namespace
