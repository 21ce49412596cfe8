#pragma once

// A floating, transparent panel that shows the component pill beside the live one while the user
// dictates. Frameless, stays on top, a tool window that never takes focus, movable by dragging
// its background. The content (view and model) exists only while shown: hiding drops it, and the
// next show builds a fresh one at the place the panel was left. Main thread only.

#include "platform/Scheduler.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

class QQmlComponent;
class QQmlContext;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace ploxen {

class PillComponentPreviewState;
class PillPreviewModel;
class VoiceLinesGeometry;
class Workspace;

class PillComponentPreviewWindow final : public QObject {
    Q_OBJECT
public:
    static constexpr int panelWidth = 640;
    static constexpr int panelHeight = 470;
    // How far above the screen's centre the panel first appears.
    static constexpr int placementRise = 80;

    // The displays, as the placement sees them: available areas without panels and docks.
    struct Screens {
        std::function<std::optional<QRect>()> mainScreenAvailableGeometry;
        std::function<QList<QRect>()> availableGeometries;

        // The primary screen, then the application's screen list.
        static Screens live();
    };

    struct Operations {
        Screens screens;
        // A new model for each showing.
        std::function<std::unique_ptr<PillPreviewModel>()> makeModel;
        // Runs the view's teaser and animations.
        Scheduler* scheduler = nullptr;  // none: the process-wide one

        // Real screens, the application's notifications and timers; `workspace` names the
        // frontmost application in the badge (none: the badge keeps its default name); it must
        // outlive the window.
        static Operations live(Workspace* workspace = nullptr);
    };

    // The live form: creates the panel and shows nothing.
    PillComponentPreviewWindow();
    explicit PillComponentPreviewWindow(Operations operations, QObject* parent = nullptr);
    ~PillComponentPreviewWindow() override;

    // Shows the panel, building its content when there is none and placing it the first time;
    // while shown it only brings the panel to the front.
    void showPillComponentPreview();
    // Takes the panel off screen and drops its content; the position is kept.
    void hidePillComponentPreview();

    // The panel's first top-left corner: centred on the main screen's available area (else the
    // first screen's, else a 1512 × 982 area at the origin) and `placementRise` above its centre.
    static QPoint initialPosition(QSize panelSize, const std::optional<QRect>& mainScreen, const QList<QRect>& screens);

    QQuickWindow* panel() const { return panel_.get(); }
    QQuickItem* hostingView() const { return hostingView_; }
    bool hasPlacedInitialFrame() const { return hasPlacedInitialFrame_; }
    PillPreviewModel* model() const { return model_.get(); }
    PillComponentPreviewState* viewState() const { return viewState_.get(); }
    // QML errors and warnings met while building the content, for diagnostics and tests.
    const QStringList& qmlIssues() const { return qmlIssues_; }

private:
    bool createHostingView();
    void dropHostingView();

    Operations operations_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> panel_;
    std::unique_ptr<QQmlComponent> component_;
    std::unique_ptr<VoiceLinesGeometry> voiceLines_;
    std::unique_ptr<PillPreviewModel> model_;
    std::unique_ptr<PillComponentPreviewState> viewState_;
    std::unique_ptr<QQmlContext> context_;
    QQuickItem* hostingView_ = nullptr;  // owned while shown
    bool hasPlacedInitialFrame_ = false;
    QStringList qmlIssues_;
};

}  // namespace ploxen
