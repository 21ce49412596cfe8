#pragma once

// The delegate's status presenters on the recording pill.

#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

class ProcessingStatusService {
public:
    virtual ~ProcessingStatusService() = default;
    virtual void presentAICommandProcessingStatus(const QString& /*text*/, const QString& /*phase*/) {}
    virtual void presentDeterministicLoadingStatus(const QString& /*text*/, const QString& /*phase*/,
                                                   const QString& /*ownerSourcePrefix*/)
    {
    }
    virtual void showVisibleAICommandFailure(const QString& /*text*/, double /*durationSeconds*/) {}
    virtual void updateMessageComposeProcessingStatus(const QString& /*text*/, const QString& /*phase*/) {}
    virtual bool currentNotchOwnsResearchStatus(bool /*isOverlayOnly*/, bool /*modeIsAICommand*/) const { return false; }
    // Stops the loading words the pill steps through.
    virtual void cancelLoadingPillSequencer() {}
    // Takes down the processing pill's words and hint surfaces (and a visible failure when asked).
    virtual void clearProcessingPill(bool /*resetVisibleFailure*/) {}
    // Hides the pill exactly while the notch shows the AI presentation; whether it does.
    virtual bool syncOverlayWithNotchAIOwnership(const QString& /*phase*/, const std::optional<QUuid>& /*token*/) { return false; }
};

}  // namespace ploxen
