// A spoken prompt enhancement: the source it chooses, the status call before the enhancer runs,
// and the three outcomes.

#include "commands/promptenhance/PromptEnhanceCoordinator.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

struct CoordinatorFixture {
    test::VirtualTime time;
    std::optional<QString> selectionNow;
    int captures = 0;
    QStringList events;  // "enhancing", "enhance:<source>"
    std::optional<QString> hintSeen;
    bool enhanceFails = false;

    PromptEnhanceCoordinator coordinator()
    {
        PromptEnhanceCoordinator::Operations ops;
        ops.captureSelection = [this]() -> QCoro::Task<std::optional<QString>> {
            ++captures;
            co_return selectionNow;
        };
        ops.enhance = [this](QString source, std::optional<QString> hint) {
            events << QStringLiteral("enhance:") + source;
            hintSeen = hint;
            return answer(enhanceFails, source);
        };
        return PromptEnhanceCoordinator(std::move(ops));
    }
    static QCoro::Task<Result<PromptEnhancementResult, QString>> answer(bool fails, QString source)
    {
        if (fails)
            co_return Result<PromptEnhancementResult, QString>(failure(QStringLiteral("No prompt text to enhance")));
        co_return Result<PromptEnhancementResult, QString>(PromptEnhancementResult{QStringLiteral("## Role\n") + source, {}});
    }
    PromptEnhanceCoordinatorOutcome run(PromptEnhanceCoordinatorRequest request)
    {
        return test::finishOn(time, coordinator().execute(std::move(request), [this] { events << QStringLiteral("enhancing"); }));
    }
};

TEST(PromptEnhanceCoordinator, NothingToEnhanceRunsNothing)
{
    CoordinatorFixture f;
    const PromptEnhanceCoordinatorOutcome outcome =
        f.run({PromptEnhanceIntentMatch{true, 0.92, std::nullopt}, QStringLiteral("prompt enhance"), QStringLiteral("prompt enhance"), std::nullopt, std::nullopt});
    EXPECT_EQ(outcome.kind, PromptEnhanceCoordinatorOutcome::Kind::missingSource);
    EXPECT_EQ(f.captures, 1);
    EXPECT_TRUE(f.events.isEmpty());
}

TEST(PromptEnhanceCoordinator, EnhancesTheChosenSourceAfterTheStatus)
{
    const QString selection100(100, QLatin1Char('s'));
    const struct {
        const char* name;
        PromptEnhanceCoordinatorRequest request;
        std::optional<QString> selectionNow;
        QString source;
        // The prompt enhanced is the selection, which a paste of the result would replace.
        bool fromSelection;
    } cases[] = {
        {"spoken body", {PromptEnhanceIntentMatch{true, 0.95, QStringLiteral("add dark mode")}, QStringLiteral("prompt enhance add dark mode"), QString(), std::nullopt, QStringLiteral("de")},
         std::nullopt, QStringLiteral("add dark mode"), false},
        // The routing's match carries no body; the transcript still has one.
        {"body from the transcript", {PromptEnhanceIntentMatch{true, 0.95, std::nullopt}, QStringLiteral("prompt enhance: fix the login page"), QString(), std::nullopt, std::nullopt},
         QStringLiteral("an unrelated selection"), QStringLiteral("fix the login page"), false},
        {"long selection beats a short body", {PromptEnhanceIntentMatch{true, 0.95, QString(30, QLatin1Char('b'))}, QString(), QString(), selection100, std::nullopt},
         std::nullopt, selection100, true},
        {"selection read now", {PromptEnhanceIntentMatch{true, 0.92, std::nullopt}, QStringLiteral("rewrite this prompt"), QString(), std::nullopt, std::nullopt},
         QStringLiteral(" the selected prompt "), QStringLiteral("the selected prompt"), true},
    };
    for (const auto& c : cases) {
        CoordinatorFixture f;
        f.selectionNow = c.selectionNow;
        const PromptEnhanceCoordinatorOutcome outcome = f.run(c.request);
        ASSERT_EQ(outcome.kind, PromptEnhanceCoordinatorOutcome::Kind::enhanced) << c.name;
        EXPECT_EQ(outcome.result->text, QStringLiteral("## Role\n") + c.source) << c.name;
        EXPECT_EQ(f.events, (QStringList{QStringLiteral("enhancing"), QStringLiteral("enhance:") + c.source})) << c.name;
        EXPECT_EQ(f.hintSeen, c.request.outputLanguageHint) << c.name;
        EXPECT_EQ(f.captures, 1) << c.name;
        EXPECT_EQ(outcome.madeFromSelection, c.fromSelection) << c.name;
    }
}

TEST(PromptEnhanceCoordinator, AFailedEnhancementCarriesItsMessage)
{
    CoordinatorFixture f;
    f.enhanceFails = true;
    const PromptEnhanceCoordinatorOutcome outcome =
        f.run({PromptEnhanceIntentMatch{true, 0.95, QStringLiteral("x")}, QString(), QString(), std::nullopt, std::nullopt});
    EXPECT_EQ(outcome.kind, PromptEnhanceCoordinatorOutcome::Kind::failed);
    EXPECT_EQ(outcome.message, QStringLiteral("No prompt text to enhance"));

    // Without an enhancer every enhancement fails instead of hanging or pasting the source.
    test::VirtualTime time;
    const PromptEnhanceCoordinator bare(PromptEnhanceCoordinator::Operations::live(nullptr, nullptr));
    const PromptEnhanceCoordinatorOutcome none =
        test::finishOn(time, bare.execute({PromptEnhanceIntentMatch{true, 0.95, QStringLiteral("x")}, QString(), QString(), std::nullopt, std::nullopt}));
    EXPECT_EQ(none.kind, PromptEnhanceCoordinatorOutcome::Kind::failed);
}

}  // namespace
}  // namespace ploxen
