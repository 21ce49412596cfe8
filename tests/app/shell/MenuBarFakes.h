/*
 * Lets menu bar code run in a test without a desktop: the fakes stand in for the application, the
 * status item and the welcome popover. What the code under test tells them lands in plain fields,
 * and their queries are answered from fields a test may set beforehand. The status item and the
 * popover write through a raw pointer into a state struct that the test keeps, so the struct has
 * to outlive the fake. Callbacks passed in are stored for the test to run by hand; the popover's
 * closed handler is the one that a fake also runs itself.
 */
#pragma once

#include "app/shell/MenuBarHost.h"
#include "app/shell/StatusItem.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace ploxen::test {

// The application delegate as the menu bar sees it: records every call, answers from fields.
class FakeMenuBarHost final : public MenuBarHost {
public:
    // Action names in call order, so a test can check sequence as well as occurrence. Queries
    // leave no entry, and the calls with arguments to check go to updateRequests, retried and
    // hints instead. The preview window calls appear under the shorter names showPillPreview and
    // hidePillPreview.
    QStringList calls;
    WorkTimerMenuState workTimer{QStringLiteral("Work Timer: Inactive"), QStringLiteral("Pause Timer"), false, false};
    QString releaseText = QStringLiteral("Version 1.2.3 (45)");
    QString updateTitle = QStringLiteral("Check for Updates");
    // The completion callback is kept unrun, so a refresh stays open until the test calls second.
    std::vector<std::pair<UpdateRefresh, std::function<void()>>> updateRequests;
    bool applicationActive = true;
    bool onboardingComplete = true;
    bool signedIn = true;
    bool popoverSeen = false;
    bool onboardingOwnsPrompts = false;
    std::vector<QUuid> retried;
    struct Hint {
        QString text;
        double seconds;
        OverlayHintPillStyle style;
    };
    std::vector<Hint> hints;
    bool pillPreviewEnabled = false;

    void toggleRecording() override { calls << QStringLiteral("toggleRecording"); }
    void togglePauseResumeWorkTimer() override { calls << QStringLiteral("togglePauseResumeWorkTimer"); }
    void stopWorkTimerFromMenu() override { calls << QStringLiteral("stopWorkTimerFromMenu"); }
    void showFinishedCountdownFromMenu() override { calls << QStringLiteral("showFinishedCountdownFromMenu"); }
    void openWorkTimerFromMenu() override { calls << QStringLiteral("openWorkTimerFromMenu"); }
    void giveFeedback() override { calls << QStringLiteral("giveFeedback"); }
    void openAccount() override { calls << QStringLiteral("openAccount"); }
    void openPloxenHome() override { calls << QStringLiteral("openPloxenHome"); }
    void openSettings() override { calls << QStringLiteral("openSettings"); }
    void quitApp() override { calls << QStringLiteral("quitApp"); }
    void retrySpeechModelSetup() override { calls << QStringLiteral("retrySpeechModelSetup"); }
    WorkTimerMenuState workTimerMenuState() const override { return workTimer; }
    QString releaseMenuBarText() const override { return releaseText; }
    QString updateButtonTitle() const override { return updateTitle; }
    void refreshUpdates(UpdateRefresh kind, std::function<void()> done) override
    {
        updateRequests.emplace_back(kind, std::move(done));
    }
    void openUpdateDestination() override { calls << QStringLiteral("openUpdateDestination"); }
    bool isApplicationActive() const override { return applicationActive; }
    bool hasCompletedOnboarding() const override { return onboardingComplete; }
    bool isSignedIn() const override { return signedIn; }
    bool hasSeenMenuBarWelcomePopover() const override { return popoverSeen; }
    // Changes the later answer of hasSeenMenuBarWelcomePopover as well as logging the call, so a
    // second look within one test finds the flag set.
    void setHasSeenMenuBarWelcomePopover() override
    {
        popoverSeen = true;
        calls << QStringLiteral("setHasSeenMenuBarWelcomePopover");
    }
    bool isOnboardingPromptOwnerActive() const override { return onboardingOwnsPrompts; }
    void retryTranscription(const QUuid& id) override { retried.push_back(id); }
    void showTransientProcessingInfo(const QString& text, double seconds, OverlayHintPillStyle style) override
    {
        hints.push_back({text, seconds, style});
    }
    bool isPillComponentPreviewEnabled() const override { return pillPreviewEnabled; }
    void showPillComponentPreviewWindow() override { calls << QStringLiteral("showPillPreview"); }
    void hidePillComponentPreviewWindow() override { calls << QStringLiteral("hidePillPreview"); }
};

// Shares its state with the test through a pointer, since the controller owns the item.
struct FakeStatusItemState {
    bool hasButton = true;
    // Set to nullopt to make the item report no position. It is independent of hasButton: clearing
    // that leaves the anchor in place.
    std::optional<QRect> anchor = QRect(1200, 0, 24, 24);
    bool iconSet = false;
    QString iconDescription;
    std::optional<StatusMenuModel> menu;
    // Counts setMenu calls even when the model is unchanged, which exposes redundant renders that
    // menu, holding just the latest model, cannot show.
    int menuRenders = 0;
    StatusItem::Handlers handlers;
    QStringList messages;  // "title: text"
    QString toolTip;
};

class FakeStatusItem final : public StatusItem {
public:
    explicit FakeStatusItem(FakeStatusItemState* state) : state_(state) {}
    bool hasButton() const override { return state_->hasButton; }
    void setIcon(const QIcon& icon, const QString& description) override
    {
        // Reflects the latest call: a null icon turns the flag back to false.
        state_->iconSet = !icon.isNull();
        state_->iconDescription = description;
    }
    void setMenu(const StatusMenuModel& model) override
    {
        state_->menu = model;
        ++state_->menuRenders;
    }
    std::optional<QRect> anchorGeometry() const override { return state_->anchor; }
    void setHandlers(Handlers handlers) override { state_->handlers = std::move(handlers); }
    void showMessage(const QString& title, const QString& text) override { state_->messages << title + QStringLiteral(": ") + text; }
    void setToolTip(const QString& text) override { state_->toolTip = text; }

private:
    FakeStatusItemState* state_;
};

struct FakePopoverState {
    int created = 0;
    // Counts show calls, including one made while the popover is already shown; created counts
    // constructions over all popovers that share this state.
    int shows = 0;
    bool shown = false;
    QRect lastAnchor;
    bool lastSignedIn = false;
    std::function<void()> closed;
};

class FakeWelcomePopover final : public WelcomePopover {
public:
    explicit FakeWelcomePopover(FakePopoverState* state) : state_(state) { ++state_->created; }
    bool isShown() const override { return state_->shown; }
    void show(const QRect& anchor, bool signedIn) override
    {
        state_->shown = true;
        ++state_->shows;
        state_->lastAnchor = anchor;
        state_->lastSignedIn = signedIn;
    }
    void close() override
    {
        // Closing a hidden popover does nothing, so the handler runs once per showing. The flag is
        // cleared before the handler runs: a handler that asks isShown gets false, and one that
        // calls close again returns here instead of recursing.
        if (!state_->shown)
            return;
        state_->shown = false;
        if (state_->closed)
            state_->closed();
    }
    void setClosedHandler(std::function<void()> handler) override { state_->closed = std::move(handler); }

private:
    FakePopoverState* state_;
};

}  // namespace ploxen::test
