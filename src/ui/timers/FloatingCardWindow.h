#pragma once

// A floating card on screen: a frameless, transparent Qt Quick window above ordinary windows, on
// every desktop, holding one QML card that fills it. It moves, resizes and fades along exact
// timing curves on the UI frame clock, by the clock's time however late its ticks come (tests step
// it in virtual time); its opacity is the card's.
// Without a compositor a fade cannot show (clear pixels show black), so there the card shows
// whole while its opacity is above 0 and not at all at 0; and it shows nothing from its showing
// until a frame of its card has been drawn, once the card's `contentReady` property (where it has
// one) is true: before that X would show the window's unpainted pixels, a black box. Made hidden;
// the window lives as long as this object. The timers' panels and the pill's preview card are such
// cards (a card outside the timers' resources has its owner register them).
// A card comes up without taking the keyboard from the window that has it (another application's
// field): a dictation or typing begun as it shows goes on where the user was. A card that takes
// the keyboard at all takes it once the user clicks it, and its keys (Escape) work from then on;
// one the user opened by their own choice (a click at the notch, a line of the tray menu) comes
// with the keyboard, as a window the user opens does. Every showing opens the card the same way:
// no control of it holds the focus it had when it was last put away (a button pressed then would
// act on the first key).
// A card never goes out of sight behind its owner's back: the window manager's close reaches the
// owner as closeRequested() and the window stays until the owner hides it (only the application's
// own quit closes it), and a card that a later card or panel comes over hears covered().

#include "ui/theme/AnimatedValue.h"
#include "ui/theme/FrameTimer.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace ploxen {

class WindowShapeClip;

class FloatingCardWindow final : public QObject {
    Q_OBJECT
public:
    struct Options {
        QUrl card;
        QString title;
        QSizeF size;
        // A card whose keys the user may use (Escape, a field) takes the keyboard once the user
        // clicks it; others never take it. None takes it by showing.
        bool takesFocus = false;
        // Placed exactly where it is put, at the pill's level, with the window manager leaving it
        // alone (so it joins no desktop either).
        bool placedExactly = false;
        // A card that takes no clicks lets them through to the windows beneath.
        bool takesClicks = true;
        // A card that takes the keyboard (takesFocus) which the window manager lists with the
        // application's windows (Alt+Tab), so that the keyboard reaches it too (makeFloatingPanel).
        bool listed = false;
        // One of the alert cards (a due reminder's, a finished countdown's), which stand together
        // at the top of the screen and are answered one at a time (pressIsElsewhere).
        bool alert = false;
    };

    explicit FloatingCardWindow(Options options, QObject* parent = nullptr);

    // The available area of the main screen, else of the first screen; none without a screen.
    static std::optional<QRectF> mainScreenAvailableArea();
    ~FloatingCardWindow() override;

    // The card's root item; null when its QML could not be built (logged, and kept in buildError).
    QQuickItem* card() const { return card_; }
    const QString& buildError() const { return buildError_; }
    QQuickWindow* window() const { return window_.get(); }

    QRectF frame() const { return frame_; }
    double opacity() const { return opacity_; }
    // Ends a running animation without its completion.
    void setFrame(const QRectF& frame, double opacity);
    // Moves, resizes and fades over `duration` seconds; `completion` runs once it rests.
    void animateTo(const QRectF& frame, double opacity, double duration, CubicBezier curve,
                   std::function<void()> completion = {});
    bool isAnimating() const { return timer_.isActive(); }
    // Shows the window in front, leaving the keyboard where it is; `withTheKeyboard` (the user
    // asked for it, and the card takes the keyboard at all) gives the keyboard to it.
    void orderFront(bool withTheKeyboard = false);
    // Hides the window and ends a running animation without its completion.
    void orderOut();
    bool isVisible() const;
    bool takesClicks() const { return takesClicks_; }
    // Whether a press at `position` (screen coordinates) leaves this card: it lies outside it and,
    // for an alert card, outside every other alert card that shows, where the user answers or
    // turns to that one instead. A press heard after the card it landed on took it (and went, as
    // Done makes it go) was still that card's: the desktop's report of a press can come after the
    // card's own click on a busy machine.
    bool pressIsElsewhere(QPoint position) const;
    void setTakesClicks(bool takesClicks);
    // An Escape pressed in this card is the card's alone: the application's own Escape handling
    // leaves it to the card (see MonitoredKeyEvent::windowKeepsEscape).
    void setKeepsEscape(bool keepsEscape);
    // Whether a part of the card drawn half opaque blends with what lies beneath (a compositor
    // runs); else it shows darkened, a clear black body with its content faded out of it.
    bool blendsOpacity() const;
    // A window of the application's own that is no card (a large panel) came to the front over
    // `frame`, in screen coordinates: the cards it lies over hear covered().
    static void panelCameToFront(const QRectF& frame);
    // Where the card comes to rest, and how opaque: the end of a running animation.
    QRectF restingFrame() const { return restingFrame_; }
    double restingOpacity() const { return restingOpacity_; }

Q_SIGNALS:
    // Escape reached the card: pressed in it while it has the keyboard (`withTheKeyboard`), or in
    // another application and handed to it as the newest of our windows up without the keyboard
    // (EscapeWithoutTheKeyboard).
    void escapePressed(bool withTheKeyboard);
    // The window manager asked to close the card (its close action, or another program asking it
    // to); the card still shows.
    void closeRequested();
    // Another card (or a panel, panelCameToFront) came to the front over a quarter or more of this
    // one while it shows; told once a showing, after the call that brought the other one returns.
    void covered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    void step();
    // Tells each showing card that a card brought to the front after it now lies over it.
    static void reportCoveredCards();
    // Tells the showing cards brought to the front before `front` that `frame` lies over them.
    static void coverCardsUnder(const QRectF& frame, quint64 front, const FloatingCardWindow* over);
    void frameDrawn();
    bool contentReady() const;
    // The focus inside the card back where it was as the card was built: no control keeps the
    // focus it took when the card last showed.
    void restoreInitialFocus();

    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQmlComponent> component_;
    QQuickItem* card_ = nullptr;
    QPointer<QQuickItem> initialFocus_;
    WindowShapeClip* clip_ = nullptr;
    QString buildError_;
    bool placedExactly_ = false;
    bool takesClicks_ = true;
    bool takesFocus_ = false;
    bool alert_ = false;
    QRectF frame_;
    double opacity_ = 1;
    QRectF restingFrame_;
    double restingOpacity_ = 1;
    // When the card last came to the front, in the order of all cards; 0: never shown.
    quint64 frontOrder_ = 0;
    bool coverTold_ = false;
    // Without a compositor the window shows nothing until a frame of ready content is drawn.
    bool drawn_ = false;
    bool readyFrameAsked_ = false;
    AnimatedValue x_;
    AnimatedValue y_;
    AnimatedValue width_;
    AnimatedValue height_;
    AnimatedValue fade_;
    FrameTimer timer_;
    SteadyTime lastStep_{};
    // Where the card stood when a press last reached its window, and when: the press the card
    // itself took, which the desktop may report to the other cards only after the card went.
    QRectF pressedFrame_;
    std::optional<SteadyTime> pressedAt_;
    bool tookThePressAt(QPoint position) const;
    std::function<void()> completion_;
};

}  // namespace ploxen
