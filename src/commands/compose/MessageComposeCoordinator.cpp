#include "commands/compose/MessageComposeCoordinator.h"

#include "platform/Log.h"
#include "platform/Regex.h"
#include "text/TextTools.h"

#include <cmath>

namespace ploxen {

const QString MessageComposeDeliveryPresentation::panelLanguage = QStringLiteral("Email");
const QString MessageComposeDeliveryPresentation::successSource = QStringLiteral("message-composer");
const QString MessageComposeDeliveryPresentation::fallbackPanelSource = QStringLiteral("message-composer-panel");
const QString MessageComposeDeliveryPresentation::recoveryPanelSource = QStringLiteral("message-composer-recovery");
const QString MessageComposeDeliveryPresentation::directPanelSource = QStringLiteral("message-composer-panel-direct");
const QString MessageComposeDeliveryPresentation::deliveryLogContext = QStringLiteral("Message composer");

bool MessageComposeCoordinator::shouldRunInlineDataEnrichment(const QString& commandText)
{
    static const QStringList keywords{
        QStringLiteral("today"), QStringLiteral("tomorrow"), QStringLiteral("next week"), QStringLiteral("next month"), QStringLiteral("next year"),
        QStringLiteral("this week"), QStringLiteral("this month"), QStringLiteral("monday"), QStringLiteral("tuesday"), QStringLiteral("wednesday"),
        QStringLiteral("thursday"), QStringLiteral("friday"), QStringLiteral("saturday"), QStringLiteral("sunday"), QStringLiteral("heute"),
        QStringLiteral("morgen"), QStringLiteral("übermorgen"), QStringLiteral("uebermorgen"), QStringLiteral("nächste woche"),
        QStringLiteral("naechste woche"), QStringLiteral("nächsten monat"), QStringLiteral("naechsten monat"), QStringLiteral("diese woche"),
        QStringLiteral("dieses wochenende"), QStringLiteral("montag"), QStringLiteral("dienstag"), QStringLiteral("mittwoch"),
        QStringLiteral("donnerstag"), QStringLiteral("freitag"), QStringLiteral("samstag"), QStringLiteral("sonntag"), QStringLiteral("next monday"),
        QStringLiteral("next friday"), QStringLiteral("current time"), QStringLiteral("local time"), QStringLiteral("timezone"),
        QStringLiteral("time in "), QStringLiteral("weather"), QStringLiteral("forecast"), QStringLiteral("uhrzeit"), QStringLiteral("zeit in "),
        QStringLiteral("wetter"), QStringLiteral("vorhersage"), QStringLiteral("address"), QStringLiteral("adresse"), QStringLiteral("apartment"),
        QStringLiteral("wohnung"), QStringLiteral("landlord"), QStringLiteral("vermieter"), QStringLiteral("handover"), QStringLiteral("übergabe"),
        QStringLiteral("uebergabe")};
    const QString lowered = commandText.toLower();
    for (const QString& keyword : keywords) {
        if (lowered.contains(keyword))
            return true;
    }
    static const QList<Regex> patterns{
        Regex(QStringLiteral(R"(\b\d{1,2}[.:]\d{2}\b)"), Regex::CaseInsensitive),
        Regex(QStringLiteral(R"(\b\d{1,2}\s*(?:am|pm|uhr)\b)"), Regex::CaseInsensitive),
        Regex(QStringLiteral(R"(\b\d{1,2}[/-]\d{1,2}(?:[/-]\d{2,4})?\b)"), Regex::CaseInsensitive),
        Regex(QStringLiteral(R"(\b(?:at|um|gegen)\s+\d{1,2}(?::\d{2})?\b)"), Regex::CaseInsensitive),
        Regex(QStringLiteral(R"(\b(?:in|on)\s+\d+\s+(?:days?|weeks?|months?)\b)"), Regex::CaseInsensitive),
        Regex(QStringLiteral(R"(\bin\s+\d+\s+(?:tagen|wochen|monaten)\b)"), Regex::CaseInsensitive),
        Regex(QStringLiteral(R"(\b(?:time|zeit)\s+in\s+[\p{L}\p{M}\- ]{2,}\b)"), Regex::CaseInsensitive),
        Regex(QStringLiteral(R"(\b(?:weather|wetter)\s+(?:in|for|für)\s+[\p{L}\p{M}\- ]{2,}\b)"), Regex::CaseInsensitive),
    };
    for (const Regex& pattern : patterns) {
        if (pattern.isValid() && pattern.matches(commandText))
            return true;
    }
    return false;
}

QCoro::Task<MessageComposeCoordinatorResult> MessageComposeCoordinator::execute(MessageComposeCoordinatorRequest request,
                                                                                 std::function<void(MessageComposePhase)> onPhase) const
{
    if (onPhase)
        onPhase(MessageComposePhase::gatheringDetails);
    const bool hasBody = request.body && !TextTools::trimmed(*request.body).isEmpty();
    const QString commandText = hasBody ? *request.body : request.rawText;
    // A duration that is no number counts as a long recording.
    const bool shortRecording = !std::isnan(request.recordingDurationSeconds) && request.recordingDurationSeconds <= 10;
    InlineDataEnrichmentResult enrichment{commandText, false, false};
    std::optional<QString> draftBody = request.body;
    if (shouldRunInlineDataEnrichment(commandText) && ops_.enrich) {
        const int budgetMs = shortRecording ? 1200 : 2400;
        enrichment = co_await ops_.enrich(commandText, budgetMs);
        if (enrichment.didEnrich)
            draftBody = enrichment.text;
    }
    if (onPhase)
        onPhase(MessageComposePhase::writing);
    MessageComposeRequest compose{request.rawText, request.recipient, draftBody, request.languageHint, shortRecording ? 2200 : 3600};
    MessageComposeResult draft(failure(MessageComposeFailure{MessageComposeFailure::Kind::generationError, QString()}));
    if (ops_.compose)
        draft = co_await ops_.compose(std::move(compose));
    co_return MessageComposeCoordinatorResult{std::move(draft), std::move(enrichment)};
}

MessageComposeDeliveryPresentation::Outcome MessageComposeDeliveryPresentation::outcomePresentation(TextDeliveryDisposition disposition)
{
    switch (disposition) {
    case TextDeliveryDisposition::injectedIntoPloxenInput:
    case TextDeliveryDisposition::injectedIntoExternalApp:
        return {QStringLiteral("delivery succeeded: ") + toString(disposition), fallbackPanelSource};
    case TextDeliveryDisposition::externalDeliveryPending:
        return {QStringLiteral("delivery awaiting target verification"), fallbackPanelSource};
    case TextDeliveryDisposition::panelPresented:
    case TextDeliveryDisposition::fallbackToPanel:
        return {QStringLiteral("delivery rerouted to panel"), fallbackPanelSource};
    case TextDeliveryDisposition::failed: break;
    }
    return {QStringLiteral("delivery failed"), recoveryPanelSource};
}

namespace MessageComposePresentationAssembly {

MessageComposePresentationEffect phaseEffect(MessageComposePhase phase)
{
    if (phase == MessageComposePhase::gatheringDetails)
        return MessageComposeStatus{QStringLiteral("Gathering details..."), QStringLiteral("email_gathering")};
    return MessageComposeStatus{QStringLiteral("Writing email..."), QStringLiteral("email_writing")};
}

MessageComposePresentationEffect finalizingEffect()
{
    return MessageComposeStatus{QStringLiteral("Finalizing email..."), QStringLiteral("email_finalizing")};
}

MessageComposePresentationEffect resultEffect(const MessageComposeCoordinatorResult& result, const QString& fallbackText)
{
    if (result.draft.ok())
        return MessageComposeDeliveryPresentation{result.draft.value(), result.enrichment.hadFailures};
    return MessageComposeFailed{result.draft.error().debugLabel(), result.draft.error().userFacingMessage(), fallbackText};
}

std::optional<MessageComposePresentationEffect> enrichmentWarningEffect(const MessageComposeDeliveryPresentation& delivery)
{
    if (!delivery.hasEnrichmentFailures)
        return std::nullopt;
    return MessageComposeEnrichmentWarning{QStringLiteral("Some live data could not be resolved")};
}

}  // namespace MessageComposePresentationAssembly

MessageComposeEffectPresenter MessageComposeEffectPresenter::live(std::function<void(const QString& message)> showToast,
                                                                  std::function<void(const QString& text, const QString& phase)> updateProcessingStatus)
{
    Operations ops;
    ops.updateProcessingStatus = std::move(updateProcessingStatus);
    ops.showToast = std::move(showToast);
    ops.logComposeSuccess = [] { LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("📨")).text(QStringLiteral("MESSAGE COMPOSER: using composed output")); };
    ops.logComposeFailure = [](const QString& label) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("📨")).text(QStringLiteral("MESSAGE COMPOSER: failed (%1)").arg(label));
    };
    return MessageComposeEffectPresenter(std::move(ops));
}

MessageComposeEffectPresenter::Receipt MessageComposeEffectPresenter::apply(const MessageComposePresentationEffect& effect) const
{
    if (const auto* status = std::get_if<MessageComposeStatus>(&effect)) {
        if (ops_.updateProcessingStatus)
            ops_.updateProcessingStatus(status->text, status->phase);
        return {};
    }
    if (const auto* delivery = std::get_if<MessageComposeDeliveryPresentation>(&effect)) {
        if (ops_.logComposeSuccess)
            ops_.logComposeSuccess();
        return {Receipt::Kind::requiresHostDelivery, *delivery, {}};
    }
    if (const auto* failed = std::get_if<MessageComposeFailed>(&effect)) {
        if (ops_.logComposeFailure)
            ops_.logComposeFailure(failed->debugLabel);
        if (ops_.showToast)
            ops_.showToast(failed->message);
        return {Receipt::Kind::requiresHostCompletion, std::nullopt, failed->fallbackText};
    }
    if (const auto* warning = std::get_if<MessageComposeEnrichmentWarning>(&effect)) {
        if (ops_.showToast)
            ops_.showToast(warning->text);
    }
    return {};
}

}  // namespace ploxen
