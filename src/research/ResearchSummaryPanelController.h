#pragma once

// A second way into the summary workspace for summaries and meetings: each operation is the
// workspace controller's own of the same name, with the same result.

#include "research/SummaryWorkspaceController.h"

namespace ploxen {

class ResearchSummaryPanelController {
public:
    explicit ResearchSummaryPanelController(SummaryWorkspaceController& workspace) : workspace_(workspace) {}

    std::optional<QUuid> show(const ResearchSummaryDocument& document, ResearchSummaryPanelPresentation presentation,
                              std::optional<AccountDataLease> owner = std::nullopt)
    {
        return workspace_.show(document, presentation, std::move(owner));
    }
    std::optional<QUuid> showMeetingSummary(const QString& title, const std::optional<QString>& contextLine, const QString& markdownText,
                                            const std::optional<MeetingSession>& session, std::optional<AccountDataLease> owner = std::nullopt)
    {
        return workspace_.showMeetingSummary(title, contextLine, markdownText, session, std::move(owner));
    }
    std::optional<QUuid> showMeetingKeyPoints(const QString& title, const std::optional<QString>& contextLine, const QString& markdownText,
                                              const std::optional<MeetingSession>& session, std::optional<AccountDataLease> owner = std::nullopt)
    {
        return workspace_.showMeetingKeyPoints(title, contextLine, markdownText, session, std::move(owner));
    }
    void close() { workspace_.close(); }

private:
    SummaryWorkspaceController& workspace_;
};

}  // namespace ploxen
