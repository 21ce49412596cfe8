#pragma once

// The delegate's status presenters on the recording pill.

#include <QString>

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
};

}  // namespace ploxen
