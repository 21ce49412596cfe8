/*
 * Passes the meeting controller's presentation calls on to the notch coordinator, the sound
 * manager and two callbacks, and opens finished summaries and key points in the research summary
 * panel. Neither class keeps meeting state: each call is handed on with its arguments unchanged.
 * The notch and the panel are held by reference, so they have to outlive these objects, while the
 * sound pointer and both callbacks may be empty.
 */
#include "app/live/LiveMeetingPresenters.h"

#include "audio/SoundManager.h"
#include "research/ResearchSummaryPanelController.h"
#include "ui/notch/NotchPresentationCoordinator.h"

namespace ploxen {

LiveMeetingPresentation::LiveMeetingPresentation(NotchPresentationCoordinator& notch, SoundManager* sound,
                                                 std::function<void(const QString&, double)> banner,
                                                 std::function<void(const QString&)> reveal)
    : notch_(notch)
    , sound_(sound)
    , banner_(std::move(banner))
    , reveal_(std::move(reveal))
{
}

void LiveMeetingPresentation::showMeetingRecordingCompact(double elapsedSeconds, double audioLevel, const QString& label)
{
    notch_.showMeetingRecordingCompact(elapsedSeconds, audioLevel, label);
}

void LiveMeetingPresentation::showMeetingProcessingCompact(const QString& text, double progress)
{
    notch_.showMeetingProcessingCompact(text, progress);
}

void LiveMeetingPresentation::showMeetingOutcomeCompact(const QString& text, bool isError, std::optional<double> duration)
{
    notch_.showMeetingOutcomeCompact(text, isError, duration);
}

void LiveMeetingPresentation::hideMeetingCompact(bool animated)
{
    notch_.hideMeetingCompact(animated);
}

void LiveMeetingPresentation::playError()
{
    // Without a sound manager the error is still shown by the other calls, just silently.
    if (sound_)
        sound_->playError();
}

void LiveMeetingPresentation::playMeetingEnded()
{
    if (sound_)
        sound_->playStopSound();
}

void LiveMeetingPresentation::showBanner(const QString& text, double duration)
{
    // Calling an empty std::function throws std::bad_function_call, so an unset banner callback
    // has to be skipped here.
    if (banner_)
        banner_(text, duration);
}

void LiveMeetingPresentation::revealFile(const QString& path)
{
    if (reveal_)
        reveal_(path);
}

void LiveMeetingWorkspace::showMeetingSummary(const MeetingSummaryDocument& document, const MeetingSession& session)
{
    panel_.showMeetingSummary(document, session);
}

void LiveMeetingWorkspace::showMeetingKeyPoints(const MeetingKeyPointsDocument& document, const MeetingSession& session)
{
    panel_.showMeetingKeyPoints(document, session);
}

}  // namespace ploxen
