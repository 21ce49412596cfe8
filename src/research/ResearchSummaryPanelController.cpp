/*
 * Forwards each call to the workspace controller it holds by reference and passes the result back
 * unchanged, keeping no state of its own between calls. A meeting document is first reduced to its
 * title, context line and rendered Markdown, and an owner lease is moved along, so it is handed on
 * once per call.
 */
#include "research/ResearchSummaryPanelController.h"

namespace ploxen {

std::optional<QUuid> ResearchSummaryPanelController::show(const ResearchSummaryDocument& document,
                                                          ResearchSummaryPanelPresentation presentation, std::optional<AccountDataLease> owner)
{
    return workspace_.show(document, presentation, std::move(owner));
}

std::optional<QUuid> ResearchSummaryPanelController::showMeetingSummary(const MeetingSummaryDocument& document,
                                                                        const std::optional<MeetingSession>& session,
                                                                        std::optional<AccountDataLease> owner)
{
    // The workspace receives rendered text and not the structured document, so whatever should be
    // visible has to come out of markdownText().
    return workspace_.showMeetingSummary(document.title, document.contextLine, document.markdownText(), session, std::move(owner));
}

std::optional<QUuid> ResearchSummaryPanelController::showMeetingKeyPoints(const MeetingKeyPointsDocument& document,
                                                                          const std::optional<MeetingSession>& session,
                                                                          std::optional<AccountDataLease> owner)
{
    return workspace_.showMeetingKeyPoints(document.title, document.contextLine, document.markdownText(), session, std::move(owner));
}

void ResearchSummaryPanelController::close()
{
    workspace_.close();
}

}  // namespace ploxen
