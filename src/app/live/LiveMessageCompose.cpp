/*
 * Packs a finished message compose into callbacks that the post-transcription task runs when it
 * needs them. The callbacks keep their own copies of the result and presenter, so they can run
 * after this function has returned. present has to run before presentEnrichmentWarning, because it
 * records the delivery the warning is built from.
 */
#include "app/live/LiveMessageCompose.h"

namespace ploxen::LiveMessageCompose {

PostTranscriptionTask::ComposedMessage composedMessage(MessageComposeCoordinatorResult result, MessageComposeEffectPresenter presenter,
                                                       std::optional<TextAuthor> author)
{
    using Delivery = MessageComposeDeliveryPresentation;
    PostTranscriptionTask::ComposedMessage message;
    // The delivery the presenter hands back, for the warning that follows it.
    auto delivery = std::make_shared<std::optional<Delivery>>();
    // The shared slot is needed because std::function copies its captures; a plain optional would
    // leave the warning callback with its own, still empty, copy.
    message.present = [result, presenter, delivery](const QString& fallbackText) {
        const MessageComposeEffectPresenter::Receipt receipt =
            presenter.apply(MessageComposePresentationAssembly::resultEffect(result, fallbackText));
        if (receipt.kind == MessageComposeEffectPresenter::Receipt::Kind::requiresHostDelivery && receipt.delivery) {
            *delivery = receipt.delivery;
            // True tells the task that the text is still to be delivered; the false receipt below
            // carries the final text with nothing left to deliver.
            return PostTranscriptionTask::ComposeReceipt{true, receipt.delivery->text};
        }
        return PostTranscriptionTask::ComposeReceipt{false, receipt.finalText};
    };
    message.presentFinalizing = [presenter] { presenter.apply(MessageComposePresentationAssembly::finalizingEffect()); };
    message.presentEnrichmentWarning = [presenter, delivery] {
        // Nothing was left to the host, or present has not run yet.
        if (!*delivery)
            return;
        // Not every delivery yields a warning.
        if (const auto warning = MessageComposePresentationAssembly::enrichmentWarningEffect(**delivery))
            presenter.apply(*warning);
    };
    message.deliveryOutcome = [](TextDeliveryDisposition disposition) {
        const Delivery::Outcome outcome = Delivery::outcomePresentation(disposition);
        return PostTranscriptionTask::ComposeDeliveryOutcome{outcome.logSuffix, outcome.panelSource};
    };
    message.panelLanguage = Delivery::panelLanguage;
    message.successSource = Delivery::successSource;
    message.directPanelSource = Delivery::directPanelSource;
    message.deliveryLogContext = Delivery::deliveryLogContext;
    message.author = std::move(author);
    return message;
}

}  // namespace ploxen::LiveMessageCompose
