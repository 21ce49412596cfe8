#pragma once

// The research summary panel: how research and screen summaries, assistant reports and a
// meeting's summary or key points reach the summary workspace, and how the research flow closes
// it when research is cancelled. Each show gives the shared workspace controller's document of
// that kind, with the same result (the id of the document shown, or none when nothing was shown);
// close closes the workspace window's current document. The application has one, beside its
// workspace controller. Main thread only.

#include "records/MeetingKeyPointsDocument.h"
#include "records/MeetingSummaryDocument.h"
#include "research/SummaryWorkspaceController.h"

namespace ploxen {

class ResearchSummaryPanelController {
public:
    explicit ResearchSummaryPanelController(SummaryWorkspaceController& workspace) : workspace_(workspace) {}

    std::optional<QUuid> show(const ResearchSummaryDocument& document, ResearchSummaryPanelPresentation presentation,
                              std::optional<AccountDataLease> owner = std::nullopt);
    // With the meeting's date and length in the meta line when the meeting record is given.
    std::optional<QUuid> showMeetingSummary(const MeetingSummaryDocument& document, const std::optional<MeetingSession>& session,
                                            std::optional<AccountDataLease> owner = std::nullopt);
    std::optional<QUuid> showMeetingKeyPoints(const MeetingKeyPointsDocument& document, const std::optional<MeetingSession>& session,
                                              std::optional<AccountDataLease> owner = std::nullopt);
    void close();
    // Whether this process has a workspace window to show documents in.
    bool isAvailable() const { return workspace_.isAvailable(); }

private:
    SummaryWorkspaceController& workspace_;
};

}  // namespace ploxen
