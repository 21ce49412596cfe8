// A compose command from its phases to what the host has left to do: budgets by recording length,
// when live data is looked up and which body is drafted, and the effects and receipts.

#include "commands/compose/MessageComposeCoordinator.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <limits>

namespace ploxen {
namespace {

// Collects phases and calls in one list, so a test can check their order across callbacks.
// composed stays empty until a draft is requested.
struct Recorded {
    QStringList calls;
    std::optional<MessageComposeRequest> composed;
};

// Stands in for the live data lookup. finds decides the text and both flags together, so a hit
// here also reports a partial failure. The text is taken by value because a coroutine may outlive
// its caller's arguments; recorded is a plain pointer and must stay alive until the task ends.
QCoro::Task<InlineDataEnrichmentResult> enriched(QString text, int budget, Recorded* recorded, bool finds)
{
    recorded->calls << QStringLiteral("enrich:%1:%2").arg(budget).arg(text);
    co_return InlineDataEnrichmentResult{finds ? QStringLiteral("meet at 15:04 JST [(Daten nicht verfügbar)]") : text, finds, finds};
}

QCoro::Task<MessageComposeResult> drafted(MessageComposeRequest request, Recorded* recorded)
{
    recorded->calls << QStringLiteral("compose:%1").arg(request.timeoutMs);
    // Keeps the whole request, so the test can see which body reached the drafting step.
    recorded->composed = request;
    co_return MessageComposeResult(QStringLiteral("Hi,\nsee you."));
}

// Runs one compose command to its end on virtual time. The lambdas copy the recorded pointer,
// which stays valid because finishOn returns only once the task has finished.
MessageComposeCoordinatorResult run(const MessageComposeCoordinatorRequest& request, Recorded* recorded, bool finds)
{
    MessageComposeCoordinator coordinator({[=](QString text, int budget) { return enriched(std::move(text), budget, recorded, finds); },
                                           [=](MessageComposeRequest r) { return drafted(std::move(r), recorded); }});
    test::VirtualTime time;
    return test::finishOn(time, coordinator.execute(request, [=](MessageComposePhase phase) {
        recorded->calls << (phase == MessageComposePhase::gatheringDetails ? QStringLiteral("gathering") : QStringLiteral("writing"));
    }));
}

TEST(MessageComposeCoordinator, BudgetsEnrichmentAndTheBodyDrafted)
{
    struct Case {
        const char* name;
        MessageComposeCoordinatorRequest request;
        bool finds;
        QStringList calls;
        std::optional<QString> body;
    };
    const QString command = QStringLiteral("tell Tim insert the time in Tokyo here");
    // Ten seconds is still short and gets 1200 and 2200 ms; 10.01 already gets 2400 and 3600. NaN
    // lands with the longer budgets, as any ordered comparison with it is false. A missing or
    // blank body makes the whole command the text to enrich, yet when nothing is found the blank
    // body is drafted as it came. In the last case the lookup is skipped, though the gathering
    // phase is still announced.
    const QList<Case> cases = {
        {"ten seconds", {command, QStringLiteral("Tim"), QStringLiteral("insert the time in Tokyo here"), QStringLiteral("en"), 10.0}, true,
         {QStringLiteral("gathering"), QStringLiteral("enrich:1200:insert the time in Tokyo here"), QStringLiteral("writing"),
          QStringLiteral("compose:2200")},
         QStringLiteral("meet at 15:04 JST [(Daten nicht verfügbar)]")},
        {"longer", {command, QStringLiteral("Tim"), std::nullopt, QStringLiteral("en"), 10.01}, true,
         {QStringLiteral("gathering"), QStringLiteral("enrich:2400:") + command, QStringLiteral("writing"), QStringLiteral("compose:3600")},
         QStringLiteral("meet at 15:04 JST [(Daten nicht verfügbar)]")},
        {"no number", {command, std::nullopt, QStringLiteral("   "), QStringLiteral("en"), std::numeric_limits<double>::quiet_NaN()}, false,
         {QStringLiteral("gathering"), QStringLiteral("enrich:2400:") + command, QStringLiteral("writing"), QStringLiteral("compose:3600")},
         QStringLiteral("   ")},
        {"nothing to look up", {QStringLiteral("tell Tim I am late"), QStringLiteral("Tim"), QStringLiteral("I am late"), QStringLiteral("en"), 3},
         false, {QStringLiteral("gathering"), QStringLiteral("writing"), QStringLiteral("compose:2200")}, QStringLiteral("I am late")},
    };
    for (const Case& c : cases) {
        // A new record per case, otherwise calls from earlier cases would pile up in the list.
        Recorded recorded;
        const MessageComposeCoordinatorResult result = run(c.request, &recorded, c.finds);
        EXPECT_EQ(recorded.calls, c.calls) << c.name;
        // Must come before the dereference below. A failed ASSERT leaves the whole test, so later
        // cases would not run.
        ASSERT_TRUE(recorded.composed) << c.name;
        EXPECT_EQ(recorded.composed->body, c.body) << c.name;
        // Equals finds because the fake sets the failure flag from it. Where the lookup is
        // skipped, the flag stays false.
        EXPECT_EQ(result.enrichment.hadFailures, c.finds) << c.name;
    }
    // The gate is looser than finding an instruction: a plain greeting passes with nothing to
    // insert. Upper case passes too, while "late" does not count for the "at" inside it.
    EXPECT_TRUE(MessageComposeCoordinator::shouldRunInlineDataEnrichment(QStringLiteral("Guten Morgen Tim")));
    EXPECT_TRUE(MessageComposeCoordinator::shouldRunInlineDataEnrichment(QStringLiteral("see you AT 5")));
    EXPECT_FALSE(MessageComposeCoordinator::shouldRunInlineDataEnrichment(QStringLiteral("tell Tim I am late")));
}

TEST(MessageComposeCoordinator, EffectsAndReceipts)
{
    namespace Assembly = MessageComposePresentationAssembly;
    // All four callbacks write to this one list, so the final comparison checks their order as
    // well as their arguments.
    QStringList calls;
    MessageComposeEffectPresenter presenter({[&](const QString& text, const QString& phase) { calls << text + QLatin1Char('|') + phase; },
                                             [&](const QString& message) { calls << QStringLiteral("toast:") + message; },
                                             [&] { calls << QStringLiteral("success"); },
                                             [&](const QString& label) { calls << QStringLiteral("failure:") + label; }});
    presenter.apply(Assembly::phaseEffect(MessageComposePhase::writing));
    // The last flag marks a failed lookup. It travels into the delivery and is what makes the
    // warning effect exist further down.
    const MessageComposeCoordinatorResult ok{MessageComposeResult(QStringLiteral("Hi")), {QStringLiteral("x"), true, true}};
    // A successful draft is not delivered by the presenter. The receipt hands the text back, and
    // delivering it is left to the host.
    const auto delivered = presenter.apply(Assembly::resultEffect(ok, QStringLiteral("raw")));
    ASSERT_EQ(delivered.kind, MessageComposeEffectPresenter::Receipt::Kind::requiresHostDelivery);
    EXPECT_EQ(delivered.delivery->text, QStringLiteral("Hi"));
    presenter.apply(*Assembly::enrichmentWarningEffect(*delivered.delivery));
    const MessageComposeCoordinatorResult failed{
        MessageComposeResult(failure(MessageComposeFailure{MessageComposeFailure::Kind::emptyInput, {}})), {}};
    // With no draft to deliver, the raw text passed in becomes the final text, so the user's words
    // are not lost.
    const auto completion = presenter.apply(Assembly::resultEffect(failed, QStringLiteral("raw words")));
    EXPECT_EQ(completion.kind, MessageComposeEffectPresenter::Receipt::Kind::requiresHostCompletion);
    EXPECT_EQ(completion.finalText, QStringLiteral("raw words"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("Writing email...|email_writing"), QStringLiteral("success"),
                                  QStringLiteral("toast:Some live data could not be resolved"), QStringLiteral("failure:empty_input"),
                                  QStringLiteral("toast:I couldn't draft this yet because no usable message body was detected.")}));
    // Without a failed lookup there is no warning effect, so callers must check the optional
    // before using it.
    EXPECT_FALSE(Assembly::enrichmentWarningEffect(MessageComposeDeliveryPresentation{QStringLiteral("Hi"), false}).has_value());

    using Outcome = MessageComposeDeliveryPresentation::Outcome;
    EXPECT_EQ(MessageComposeDeliveryPresentation::outcomePresentation(TextDeliveryDisposition::injectedIntoExternalApp),
              (Outcome{QStringLiteral("delivery succeeded: injected_external_app"), QStringLiteral("message-composer-panel")}));
    EXPECT_EQ(MessageComposeDeliveryPresentation::outcomePresentation(TextDeliveryDisposition::failed),
              (Outcome{QStringLiteral("delivery failed"), QStringLiteral("message-composer-recovery")}));
}

}  // namespace
}  // namespace ploxen
