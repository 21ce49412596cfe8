// A compose run's result as the post-transcription task receives it on the live road: presented
// through the composer's own assembly and presenter, so what the pill, its toasts and the log say
// of a drafted or failed message is the composer's, and the task only delivers or finishes.

#include "app/live/LiveMessageCompose.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

struct Shown {
    QStringList calls;
    MessageComposeEffectPresenter presenter = MessageComposeEffectPresenter::live(
        [this](const QString& message) { calls << QStringLiteral("toast:") + message; },
        [this](const QString& text, const QString& phase) { calls << QStringLiteral("status:") + text + QLatin1Char('|') + phase; });
};

MessageComposeCoordinatorResult composed(const QString& text, bool lookupsFailed)
{
    return {MessageComposeResult(text), {text, lookupsFailed, lookupsFailed}};
}

MessageComposeCoordinatorResult failedWith(MessageComposeFailure::Kind kind)
{
    return {MessageComposeResult(failure(MessageComposeFailure{kind, {}})), {}};
}

TEST(LiveMessageCompose, TheComposersPresenterShowsTheResultAndTheTaskIsLeftToDeliverOrFinish)
{
    const QString draft = QStringLiteral("Hi Sam, the meeting moves to Thursday at ten.");
    const struct {
        const char* what;
        MessageComposeCoordinatorResult result;
        PostTranscriptionTask::ComposeReceipt receipt;
        QStringList shown;  // present, finalizing, warning, in that order
        QStringList logged;
    } cases[] = {
        {"a draft", composed(draft, false), {true, draft}, {QStringLiteral("status:Finalizing email...|email_finalizing")},
         {QStringLiteral("📨 [Ploxen] MESSAGE COMPOSER: using composed output")}},
        {"a draft some live data could not fill", composed(draft, true), {true, draft},
         {QStringLiteral("status:Finalizing email...|email_finalizing"), QStringLiteral("toast:Some live data could not be resolved")},
         {QStringLiteral("📨 [Ploxen] MESSAGE COMPOSER: using composed output")}},
        {"no usable body", failedWith(MessageComposeFailure::Kind::emptyInput), {false, QStringLiteral("tell sam")},
         {QStringLiteral("toast:I couldn't draft this yet because no usable message body was detected.")},
         {QStringLiteral("📨 [Ploxen] MESSAGE COMPOSER: failed (empty_input)")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture logs;
        Shown shown;
        const PostTranscriptionTask::ComposedMessage message =
            LiveMessageCompose::composedMessage(c.result, shown.presenter, TextAuthor::bySource(QStringLiteral("rules")));
        const PostTranscriptionTask::ComposeReceipt receipt = message.present(QStringLiteral("tell sam"));
        EXPECT_EQ(receipt.deliver, c.receipt.deliver);
        EXPECT_EQ(receipt.text, c.receipt.text);
        // The task finalizes and warns only after a draft it delivers.
        if (receipt.deliver) {
            message.presentFinalizing();
            message.presentEnrichmentWarning();
        }
        EXPECT_EQ(shown.calls, c.shown);
        for (const QString& line : c.logged)
            EXPECT_EQ(logs.count({line}), 1) << logs.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(message.author, TextAuthor::bySource(QStringLiteral("rules")));
    }
}

TEST(LiveMessageCompose, ADeliveryIsNamedAsTheComposerNamesItsOutcome)
{
    Shown shown;
    const PostTranscriptionTask::ComposedMessage message =
        LiveMessageCompose::composedMessage(composed(QStringLiteral("Hi"), false), shown.presenter, std::nullopt);
    EXPECT_EQ(message.panelLanguage, QStringLiteral("Email"));
    EXPECT_EQ(message.successSource, QStringLiteral("message-composer"));
    EXPECT_EQ(message.directPanelSource, QStringLiteral("message-composer-panel-direct"));
    EXPECT_EQ(message.deliveryLogContext, QStringLiteral("Message composer"));
    const struct {
        TextDeliveryDisposition disposition;
        const char* logSuffix;
        const char* panelSource;
    } cases[] = {
        {TextDeliveryDisposition::injectedIntoExternalApp, "delivery succeeded: injected_external_app", "message-composer-panel"},
        {TextDeliveryDisposition::externalDeliveryPending, "delivery awaiting target verification", "message-composer-panel"},
        {TextDeliveryDisposition::fallbackToPanel, "delivery rerouted to panel", "message-composer-panel"},
        {TextDeliveryDisposition::failed, "delivery failed", "message-composer-recovery"},
    };
    for (const auto& c : cases) {
        const PostTranscriptionTask::ComposeDeliveryOutcome outcome = message.deliveryOutcome(c.disposition);
        EXPECT_EQ(outcome.logSuffix, QString::fromUtf8(c.logSuffix));
        EXPECT_EQ(outcome.panelSource, QString::fromUtf8(c.panelSource));
    }
}

}  // namespace
