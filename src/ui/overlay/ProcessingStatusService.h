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
    // Ends the cycle of a failed text command (the one bound to the asking task, else the current
    // one) and shows the message as a visible failure for `duration` seconds.
    virtual void completeCompactTextCommandFailure(const QString& /*message*/, double /*duration*/, bool /*preserveNodePreview*/) {}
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
