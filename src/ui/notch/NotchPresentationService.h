#pragma once

// The notch presentation: the launch intro, the AI presentation's surfaces, the research panel and
// the command hint banner. Without a notch panel the presentation counts as hidden.

#include "records/NotchCommandKind.h"
#include "records/NotchProgressPhase.h"
#include "ui/notch/AIUIOwner.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

class NotchPresentationService {
public:
    virtual ~NotchPresentationService() = default;
    virtual bool isNotchPresentationHidden() const { return true; }
    // The notch shows something of an AI command (its compact, the agent's panel, the launch
    // intro); a meeting's, a timer's or a due reminder's compact is none.
    virtual bool showsAIPresentation() const { return !isNotchPresentationHidden(); }
    // The launch intro.
    virtual void setLaunchIntroOnHide(std::function<void()> /*onHide*/) {}
    virtual void showLaunchIntroIfNeeded() {}
    virtual void hideLaunchIntroIfVisible(bool /*immediately*/) {}
    virtual void setAIPresentationPinned(bool /*pinned*/, const QString& /*reason*/) {}
    virtual void cancelAndHide(bool /*force*/) {}
    // An AI command's compact at the notch: its start, its progress and its end.
    virtual void beginAICommand(NotchCommandKind /*mode*/, const std::optional<QString>& /*sourceHint*/) {}
    virtual void updateProgress(const NotchProgressPhase& /*phase*/, const std::optional<QString>& /*text*/) {}
    virtual void completeAndRetract() {}
    // The compact gives way to the research panel expanded from it.
    virtual void suppressCompactForExpandedPanel() {}
    // Research shows at the notch (or is about to, pinned or with a panel to open).
    virtual bool ownsAIPresentation() const { return false; }
    virtual void dismissResearchPanelForNewCommand() {}
    virtual void showCommandHintBanner(const QString& /*text*/, double /*durationSeconds*/) {}
    // The banner with a button titled `actionTitle` that runs `action`; without a banner that can
    // hold a button, the plain banner.
    virtual void showCommandHintBannerWithAction(const QString& text, double durationSeconds, const QString& /*actionTitle*/,
                                                 std::function<void()> /*action*/)
    {
        showCommandHintBanner(text, durationSeconds);
    }
    // The research panel under the notch.
    virtual bool isResearchPanelVisible() const { return false; }
    virtual void closeResearchPanel(bool /*animated*/) {}
};

}  // namespace ploxen
