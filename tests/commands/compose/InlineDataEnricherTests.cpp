// Live data in a dictated message: which instructions are found, what replaces them, and what
// stays when a lookup fails.

#include "commands/compose/InlineDataEnricher.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Answers by the first word that matches: "tokio" gives a time with stray whitespace, "long" gives
// 200 characters, and anything else fails. The match is case-sensitive and works because queries
// arrive in lower case.
QCoro::Task<Result<QString, TextCommandError>> lookUp(QString question, QStringList* asked)
{
    asked->append(question);
    if (question.contains(QStringLiteral("tokio")))
        co_return Result<QString, TextCommandError>(QStringLiteral("  15:04 \n JST "));
    if (question.contains(QStringLiteral("long")))
        co_return Result<QString, TextCommandError>(QString(200, QLatin1Char('x')));
    co_return Result<QString, TextCommandError>(failure(TextCommandError{QStringLiteral("ResearchError"), 0, question}));
}

TEST(InlineDataEnricher, MarkersAndQueries)
{
    const auto queries = [](const QString& text) {
        QStringList out;
        for (const InlineDataEnricher::Marker& marker : InlineDataEnricher::detectMarkers(text))
            out << marker.query;
        return out;
    };
    const QString brother = QStringLiteral("Bitte schreib meinem Bruder, füge hier die aktuelle Uhrzeit in Tokio ein, danke");
    const auto markers = InlineDataEnricher::detectMarkers(brother);
    ASSERT_EQ(markers.size(), 1);
    // The query is lowercased and loses its leading "die", while originalText keeps the wording as
    // dictated, since that is the stretch to be replaced.
    EXPECT_EQ(markers[0].query, QStringLiteral("aktuelle uhrzeit in tokio"));
    EXPECT_EQ(markers[0].originalText, QStringLiteral("füge hier die aktuelle Uhrzeit in Tokio ein"));
    // A leading "current" is dropped, but "the current" stays whole, as the next line shows.
    EXPECT_EQ(queries(QStringLiteral("insert current weather in Berlin here")), QStringList{QStringLiteral("weather in berlin")});
    EXPECT_EQ(queries(QStringLiteral("insert the current weather in Berlin here")), QStringList{QStringLiteral("the current weather in berlin")});
    // Neither a two-letter query nor one with a comma inside it yields a marker.
    EXPECT_TRUE(queries(QStringLiteral("insert ab here")).isEmpty());
    EXPECT_TRUE(queries(QStringLiteral("insert the time, please here")).isEmpty());
}

TEST(InlineDataEnricher, AnswersReplaceInstructionsLastFirst)
{
    QStringList asked;
    InlineDataEnricher enricher([&](QString question, int) { return lookUp(std::move(question), &asked); });
    test::VirtualTime time;
    // The Oslo lookup fails, so its instruction stays in the text with a notice after it, while
    // the Tokio answer is collapsed to "15:04 JST". Working from the back means a replacement
    // never shifts the position of an instruction still to be handled.
    const auto both = test::finishOn(time, enricher.enrich(QStringLiteral("füge die Uhrzeit in Tokio ein und insert the rain in Oslo here")));
    EXPECT_EQ(both.text, QStringLiteral("15:04 JST und insert the rain in Oslo here [(Daten nicht verfügbar)]"));
    EXPECT_TRUE(both.didEnrich);
    EXPECT_TRUE(both.hadFailures);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("the rain in oslo"), QStringLiteral("uhrzeit in tokio")}));

    const auto shortened = test::finishOn(time, enricher.enrich(QStringLiteral("add the long story here")));
    // 117 characters plus three dots make 120, down from the 200 that were returned. Shortening
    // does not count as a failure.
    EXPECT_EQ(shortened.text, QString(117, QLatin1Char('x')) + QStringLiteral("..."));
    EXPECT_FALSE(shortened.hadFailures);

    // Text without an instruction comes back unchanged, outer spaces included.
    const QString plain = QStringLiteral("  see you soon  ");
    EXPECT_EQ(test::finishOn(time, enricher.enrich(plain)), (InlineDataEnrichmentResult{plain, false, false}));
}

}  // namespace
}  // namespace ploxen
