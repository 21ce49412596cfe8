#pragma once

// Where the meeting controller and its insight jobs show things in the running application: the
// compact meeting views at the notch, the meeting sounds, the hint banner and the file manager;
// summaries and key points open in the summary workspace.

#include "meetings/MeetingPostProcessingCoordinator.h"
#include "meetings/MeetingRecordingViewModel.h"

#include <functional>

namespace ploxen {

class NotchPresentationCoordinator;
class SoundManager;
class ResearchSummaryPanelController;

class LiveMeetingPresentation final : public MeetingPresentation {
public:
    // `sound` may be none (no sounds).
    LiveMeetingPresentation(NotchPresentationCoordinator& notch, SoundManager* sound,
                            std::function<void(const QString& text, double seconds)> banner,
                            std::function<void(const QString& path)> reveal);

    void showMeetingRecordingCompact(double elapsedSeconds, double audioLevel, const QString& label) override;
    void showMeetingProcessingCompact(const QString& text, double progress) override;
    void showMeetingOutcomeCompact(const QString& text, bool isError, std::optional<double> duration) override;
    void hideMeetingCompact(bool animated) override;
    void playError() override;
    void playMeetingEnded() override;
    void showBanner(const QString& text, double duration) override;
    void revealFile(const QString& path) override;

private:
    NotchPresentationCoordinator& notch_;
    SoundManager* sound_;
    std::function<void(const QString&, double)> banner_;
    std::function<void(const QString&)> reveal_;
};

// A job's document opens through the research summary panel with the meeting it came from and no
// owner lease: the workspace shows it for the account current then.
class LiveMeetingWorkspace final : public MeetingWorkspacePresenter {
public:
    explicit LiveMeetingWorkspace(ResearchSummaryPanelController& panel) : panel_(panel) {}
    void showMeetingSummary(const MeetingSummaryDocument& document, const MeetingSession& session) override;
    void showMeetingKeyPoints(const MeetingKeyPointsDocument& document, const MeetingSession& session) override;

private:
    ResearchSummaryPanelController& panel_;
};

}  // namespace ploxen
