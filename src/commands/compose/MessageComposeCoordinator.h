#pragma once

// A dictated message or e-mail command from start to delivery: live data filled in when the
// command asks for it, the draft written, two phases reported for the status display; the pure
// assembly turns phases and results into effects, and the presenter applies them to the pill and
// the log and says what the host has left to do (deliver the text, or finish without it). The
// delivery presentation names the panel sources and log texts of the composed text's delivery.

#include "commands/compose/InlineDataEnricher.h"
#include "commands/compose/MessageComposer.h"
#include "records/DeliveryResults.h"

#include <functional>
#include <variant>

namespace ploxen {

struct MessageComposeCoordinatorRequest {
    QString rawText;
    std::optional<QString> recipient;
    std::optional<QString> body;
    QString languageHint;
    double recordingDurationSeconds = 0;
};

enum class MessageComposePhase { gatheringDetails, writing };

struct MessageComposeCoordinatorResult {
    // The composed text, or the failure.
    MessageComposeResult draft;
    InlineDataEnrichmentResult enrichment;
};

class MessageComposeCoordinator {
public:
    struct Operations {
        std::function<QCoro::Task<InlineDataEnrichmentResult>(QString commandText, int timeoutMs)> enrich;
        std::function<QCoro::Task<MessageComposeResult>(MessageComposeRequest request)> compose;
    };

    explicit MessageComposeCoordinator(Operations operations) : ops_(std::move(operations)) {}

    QCoro::Task<MessageComposeCoordinatorResult> execute(MessageComposeCoordinatorRequest request,
                                                         std::function<void(MessageComposePhase)> onPhase) const;
    // Whether the command speaks of times, dates, places or weather worth looking up.
    static bool shouldRunInlineDataEnrichment(const QString& commandText);

private:
    Operations ops_;
};

struct MessageComposeDeliveryPresentation {
    QString text;
    bool hasEnrichmentFailures = false;

    static const QString panelLanguage;          // "Email"
    static const QString successSource;          // "message-composer"
    static const QString fallbackPanelSource;    // "message-composer-panel"
    static const QString recoveryPanelSource;    // "message-composer-recovery"
    static const QString directPanelSource;      // "message-composer-panel-direct"
    static const QString deliveryLogContext;     // "Message composer"

    struct Outcome {
        QString logSuffix;
        QString panelSource;
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };
    static Outcome outcomePresentation(TextDeliveryDisposition disposition);
    friend bool operator==(const MessageComposeDeliveryPresentation&, const MessageComposeDeliveryPresentation&) = default;
};

struct MessageComposeStatus {
    QString text;
    QString phase;
    friend bool operator==(const MessageComposeStatus&, const MessageComposeStatus&) = default;
};
struct MessageComposeFailed {
    QString debugLabel;
    QString message;
    QString fallbackText;
    friend bool operator==(const MessageComposeFailed&, const MessageComposeFailed&) = default;
};
struct MessageComposeEnrichmentWarning {
    QString text;
    friend bool operator==(const MessageComposeEnrichmentWarning&, const MessageComposeEnrichmentWarning&) = default;
};
using MessageComposePresentationEffect =
    std::variant<MessageComposeStatus, MessageComposeDeliveryPresentation, MessageComposeFailed, MessageComposeEnrichmentWarning>;

namespace MessageComposePresentationAssembly {
MessageComposePresentationEffect phaseEffect(MessageComposePhase phase);
MessageComposePresentationEffect finalizingEffect();
MessageComposePresentationEffect resultEffect(const MessageComposeCoordinatorResult& result, const QString& fallbackText);
std::optional<MessageComposePresentationEffect> enrichmentWarningEffect(const MessageComposeDeliveryPresentation& delivery);
}  // namespace MessageComposePresentationAssembly

class MessageComposeEffectPresenter {
public:
    struct Operations {
        std::function<void(const QString& text, const QString& phase)> updateProcessingStatus;
        std::function<void(const QString& message)> showToast;
        std::function<void()> logComposeSuccess;
        std::function<void(const QString& debugLabel)> logComposeFailure;
    };
    // What the host has left to do: deliver the composed text, finish with the fallback text
    // (nothing inserted), or nothing.
    struct Receipt {
        enum class Kind { applied, requiresHostDelivery, requiresHostCompletion };
        Kind kind = Kind::applied;
        std::optional<MessageComposeDeliveryPresentation> delivery;
        QString finalText;
    };

    explicit MessageComposeEffectPresenter(Operations operations) : ops_(std::move(operations)) {}
    // The presenter of the pill: its toast, the host's status callback and the "[Ploxen]" lines.
    static MessageComposeEffectPresenter live(std::function<void(const QString& message)> showToast,
                                              std::function<void(const QString& text, const QString& phase)> updateProcessingStatus);
    Receipt apply(const MessageComposePresentationEffect& effect) const;

private:
    Operations ops_;
};

}  // namespace ploxen
