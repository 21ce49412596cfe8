#pragma once

// The research panel under the notch: one always-dark, frameless window on every desktop that a
// research outcome opens. It is sized for the outcome (684 wide), hung from the top of the active
// screen centred on the notch, faded in over 0.22 s while its view grows out of the notch. It
// comes up leaving the keyboard with the field the user is in (Escape there still closes it: the
// application hears it everywhere). It closes on its close button, Escape, the window manager's
// close, a press outside it, an open link, or a caller's request: animated (the view shrinks back, 0.32 s later a 0.15 s fade) or at
// once. Another show while it is up changes the content in place; a show that overtakes a close
// calls the close off and opens again from the notch, so new content never stays invisible or gets
// ordered out by the old close. Only web links (http, https) are opened. Waits run on the UI frame clock. Main thread.

#include "research/ResearchMapPreviewSnapshotter.h"
#include "research/ResearchRecords.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class FloatingCardWindow;
class GlobalPointerMonitor;
class NotchResearchPanelModel;
class ResearchMapPreviewCard;

class NotchResearchPanelController final : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    static constexpr double kFadeInSeconds = 0.22;
    static constexpr double kCloseDelaySeconds = 0.32;
    static constexpr double kFadeOutSeconds = 0.15;
    static constexpr const char* windowTitle = "Ploxen research panel";

    struct Request {
        QString topic;
        QList<PaperResult> results;
        ResearchDisplayMode displayMode = ResearchDisplayMode::resultsList;
        std::optional<HowToGuide> howToGuide;
        std::optional<FactualAnswer> factualAnswer;
        // The map card's loader; none: the live map service's.
        ResearchMapPreviewLoader mapPreviewLoader;
        Action onOpenSearch;
        Action onOpenDocument;
        std::optional<QRectF> sourceFrame;
        Action onDidPresent;
        Action onDidClose;

        // A results list or guide as the research flow and the notch hand it over (any request
        // with their fields of the same names).
        template <class Outcome>
        static Request fromOutcome(const Outcome& outcome)
        {
            Request request;
            request.topic = outcome.topic;
            request.results = outcome.results;
            request.displayMode = outcome.displayMode;
            request.howToGuide = outcome.howToGuide;
            request.onOpenSearch = outcome.onOpenSearch;
            request.onOpenDocument = outcome.onOpenDocument;
            request.onDidPresent = outcome.onDidPresent;
            return request;
        }
    };

    struct Services {
        // Hears presses outside the panel; may be absent.
        GlobalPointerMonitor* pointer = nullptr;
        // The notch area now; none: the active screen's.
        std::function<QRectF()> notchArea;
        // Opens a web link; none: the desktop's browser.
        std::function<void(const QUrl& url)> openLink;
        // Forgets the research follow-up context; none: the shared context.
        std::function<void()> clearConversationContext;
    };

    explicit NotchResearchPanelController(Services services, QObject* parent = nullptr);
    ~NotchResearchPanelController() override;

    // The application's one panel, once installed; none before (and in tests that install none).
    static NotchResearchPanelController* installed();
    static void install(NotchResearchPanelController* panel);

    // Nothing to show (no results, guide or answer): nothing changes.
    void show(Request request);
    // Only while the panel is visible and not fading in or closing. The animated close (the
    // user's own, an opened link, a cancelled research) keeps the research follow-up context, so
    // a follow-up said after the panel went still knows what it follows; the immediate close (an
    // account change, sleep) forgets it.
    void close(bool animated);
    // At once, keeping the research follow-up context.
    void dismissForNewCommand();
    bool isVisible() const;
    bool isAnimating() const { return isAnimating_; }
    // Lets go of the closed panel's window (its view and its picture, kept while hidden), which
    // the next show builds again; true when there was one. Nothing while it shows or closes.
    bool releaseWhileHidden();

    QRectF frame() const { return frame_; }
    NotchResearchPanelModel* model() const;
    FloatingCardWindow* window() const { return panel_.get(); }
    ResearchMapPreviewCard* mapCard() const { return mapCard_.get(); }

private:
    void openLink(const QUrl& url);
    void installDismissMonitors();
    void removeDismissMonitors();
    void finishClose(bool clearConversationContext);
    // The panel as tall as the view measured its cards, within the mode's limits.
    void fitToBody();

    Services services_;
    std::unique_ptr<FloatingCardWindow> panel_;
    QPointer<NotchResearchPanelModel> model_;
    std::unique_ptr<ResearchMapPreviewCard> mapCard_;
    Action onDidClose_;
    // What the fade-in does when it ends: a resize while it runs restarts it towards the new frame.
    Action fadeInDone_;
    ResearchDisplayMode displayMode_ = ResearchDisplayMode::resultsList;
    QRectF frame_;
    bool isAnimating_ = false;
    bool closing_ = false;
    // Raised by every show and close: a delayed step of an earlier one does nothing.
    quint64 generation_ = 0;
};

}  // namespace ploxen
