#include "ui/theme/KeyboardFocus.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QList>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace ploxen::KeyboardFocus {

namespace {

// How many earlier controls a window remembers, to find an opener again.
constexpr qsizetype kHistory = 32;
constexpr const char* kKeeperProperty = "_ploxenFocusKeeper";

bool isTextField(const QQuickItem* item)
{
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// A control the keyboard can be on: a stop of the Tab chain or a field.
bool isControl(const QQuickItem* item)
{
    return item && (item->activeFocusOnTab() || isTextField(item));
}

// The item of the popup `item` lies in (itself when it is one); null outside every popup.
QQuickItem* popupOf(QQuickItem* item)
{
    for (QQuickItem* above = item; above; above = above->parentItem()) {
        if (above->inherits("QQuickPopupItem"))
            return above;
    }
    return nullptr;
}

bool inPopup(QQuickItem* item)
{
    return popupOf(item) != nullptr;
}

// A popup (QQuickPopup, the popup item's parent) on its way out: showing still, its exit running.
// One fading in is not opened yet either, but it is opening.
bool closing(const QObject* popup)
{
    if (!popup || !popup->property("visible").toBool() || popup->property("opened").toBool())
        return false;
    const auto* exit = popup->property("exit").value<QObject*>();
    return exit && exit->property("running").toBool();
}

// Inside a popup that is closing.
bool inClosingPopup(const QQuickItem* item)
{
    for (const QQuickItem* above = item; above; above = above->parentItem()) {
        if (above->inherits("QQuickPopupItem") && closing(above->parent()))
            return true;
    }
    return false;
}

// A control the focus can go to: showing, enabled, and not in a popup on its way out.
bool usable(const QQuickItem* item, const QQuickWindow* window)
{
    return isControl(item) && item->window() == window && item->isVisible() && item->isEnabled() && !inClosingPopup(item);
}

bool inside(const QQuickItem* item, const QQuickItem* ancestor)
{
    for (const QQuickItem* above = item; above; above = above->parentItem()) {
        if (above == ancestor)
            return true;
    }
    return false;
}

// Where one window's keyboard focus was, and where it goes when the control holding it goes.
class WindowFocusKeeper final : public QObject {
public:
    explicit WindowFocusKeeper(QQuickWindow* window) : QObject(window), window_(window)
    {
        connect(window, &QQuickWindow::activeFocusItemChanged, this, &WindowFocusKeeper::focusChanged);
        focusChanged();
    }

    // The last input was a key: a control the keeper focuses then shows its focus ring.
    bool byKeyboard = false;

private:
    // The control with the focus, its place in the Tab chain and the items it lay in.
    struct Stop {
        QPointer<QQuickItem> item;
        QPointer<QQuickItem> before;
        QPointer<QQuickItem> after;
        // Nearest first, up to the window's content.
        QList<QPointer<QQuickItem>> ancestors;
        // Where it stood in the window, for the control made anew in its place.
        QPointF centre;
    };

    void focusChanged()
    {
        // Gone with the keyboard (to another window, a menu of the tray), as it comes back with
        // it: no move of the user's, and the one it comes back from is the one before.
        if (!window_->isActive())
            return;
        QQuickItem* focused = window_->activeFocusItem();
        const QPointer<QQuickItem> from = previous_;
        previous_ = focused;
        if (isControl(focused)) {
            unwatch();
            if (focused == stop_.item)
                return;
            remember(stop_.item);
            stop_ = Stop{focused, nullptr, nullptr, {}, focused->mapToScene(QPointF(focused->width() / 2, focused->height() / 2))};
            for (QQuickItem* above = focused->parentItem(); above; above = above->parentItem())
                stop_.ancestors.append(above);
            // Its neighbours once the turn is over: the focus may have come to it while items
            // around it are still being made or destroyed.
            QMetaObject::invokeMethod(this, &WindowFocusKeeper::findNeighbours, Qt::QueuedConnection);
            return;
        }
        // Out of a popup (a menu) onto the window itself: the popup closed and left it there.
        droppedFromPopup_ = windowWide(focused) && from && inPopup(from);
        // Told once the change has settled: a destroyed control is gone by then, and whatever
        // took the focus on purpose in the same turn has it.
        if (stop_.item || !stop_.ancestors.isEmpty())
            QMetaObject::invokeMethod(this, &WindowFocusKeeper::repair, Qt::QueuedConnection);
    }

    void watch(QQuickItem* item)
    {
        unwatch();
        const auto again = [this] { QMetaObject::invokeMethod(this, &WindowFocusKeeper::repair, Qt::QueuedConnection); };
        watching_ = {connect(item, &QQuickItem::visibleChanged, this, again), connect(item, &QQuickItem::enabledChanged, this, again),
                     connect(item, &QObject::destroyed, this, again)};
    }
    void unwatch()
    {
        for (const QMetaObject::Connection& c : watching_)
            disconnect(c);
        watching_.clear();
    }

    void findNeighbours()
    {
        if (QQuickItem* item = stop_.item; item && item->window() == window_ && !stop_.before) {
            stop_.before = item->nextItemInFocusChain(false);
            stop_.after = item->nextItemInFocusChain(true);
        }
    }

    void remember(QQuickItem* item)
    {
        if (!item)
            return;
        history_.removeIf([item](const QPointer<QQuickItem>& seen) { return seen.isNull() || seen == item; });
        history_.append(item);
        if (history_.size() > kHistory)
            history_.removeFirst();
    }

    void repair()
    {
        QQuickItem* focused = window_->activeFocusItem();
        // A window without the keyboard shows no focus to go by (the popup or sheet that took it
        // meanwhile is not told from nothing): it is settled once the keyboard comes back, as
        // the focus comes back with it.
        if (!window_->isVisible() || !window_->isActive() || (isControl(focused) && focused->isVisible()))
            return;
        QQuickItem* gone = stop_.item;
        if (usable(gone, window_)) {
            // Dropped on the window itself by a popup (a menu) that closed: back to the control
            // that opened it.
            if (droppedFromPopup_ && windowWide(focused)) {
                gone->forceActiveFocus(byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
                return;
            }
            // Moved away on purpose, or its layer is still closing (a popup fading out): should
            // the control go while the focus is still nowhere, it goes on then.
            watch(gone);
            return;
        }
        QQuickItem* target = successor();
        if (!target)
            return;
        // The focus ring shows when the user is at the keyboard, as after a Tab.
        target->forceActiveFocus(byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
    }

    // The focus on the window as a whole, as Qt Quick leaves it when its item goes.
    bool windowWide(const QQuickItem* focused) const
    {
        return !focused || focused == window_->contentItem() || focused == window_->contentItem()->parentItem()
               || focused->inherits("QQuickOverlay");
    }

    QQuickItem* successor() const
    {
        QQuickItem* focused = window_->activeFocusItem();
        // Where the focus fell: a container that took it (a scope with keys of its own) keeps it
        // within, when it has a control.
        QQuickItem* within = windowWide(focused) ? nullptr : focused;
        // What the focus may not leave. Fallen to a scope the control lay in, that scope's popup:
        // the keys of an open popup are its own, whatever stands behind it. Taken by an item
        // elsewhere (a popup or a sheet that took it as it opened, the layer beneath one that
        // closed), that item: it keeps the focus it took, or hands it to the opener it holds.
        QQuickItem* bound = nullptr;
        if (within) {
            const bool fell = std::any_of(stop_.ancestors.cbegin(), stop_.ancestors.cend(),
                                          [&](const QPointer<QQuickItem>& above) { return above == within; });
            bound = fell ? popupOf(within) : within;
        }
        QList<QQuickItem*> candidates;
        const auto consider = [&](QQuickItem* item) {
            if (usable(item, window_) && (!bound || inside(item, bound)) && !candidates.contains(item))
                candidates.append(item);
        };
        QQuickItem* gone = stop_.item;
        if (gone && gone->window() == window_ && gone->isVisible() && !inClosingPopup(gone)) {
            // Disabled where it stands: the control after it, else the one before.
            consider(gone->nextItemInFocusChain(true));
            consider(gone->nextItemInFocusChain(false));
        } else {
            // The deepest item it lay in that still shows (a popup on its way out is going), and
            // whether a popup went on the way.
            QQuickItem* standing = nullptr;
            bool popupWent = false;
            for (const QPointer<QQuickItem>& above : stop_.ancestors) {
                if (above && above->isVisible() && above->window() == window_ && !inClosingPopup(above)) {
                    standing = above;
                    break;
                }
                popupWent = popupWent || (above && above->inherits("QQuickPopupItem"));
            }
            // Within what stands (not the whole window, not after a popup closed): the control
            // made anew where it stood, then its neighbours still there, the control now in its
            // place or after it.
            if (!popupWent && standing != window_->contentItem())
                consider(controlAt(standing, stop_.centre));
            const auto near = [&](QQuickItem* item) { return usable(item, window_) && standing && inside(item, standing); };
            if (near(stop_.before)) {
                if (QQuickItem* next = stop_.before->nextItemInFocusChain(true); near(next))
                    consider(next);
            }
            if (near(stop_.after))
                consider(stop_.after);
            if (near(stop_.before))
                consider(stop_.before);
            // A whole layer went with it: the control that had the focus before.
            for (auto it = history_.crbegin(); it != history_.crend(); ++it)
                consider(*it);
            // Else the first control of what still stands.
            if (standing && standing != window_->contentItem()) {
                if (QQuickItem* first = standing->nextItemInFocusChain(true); first && inside(first, standing))
                    consider(first);
            }
        }
        if (within) {
            const auto found = std::find_if(candidates.begin(), candidates.end(), [&](QQuickItem* c) { return inside(c, within); });
            if (found != candidates.end())
                return *found;
        }
        return candidates.isEmpty() ? nullptr : candidates.first();
    }

    // The control of `within`'s Tab chain that stands over `point` (scene coordinates); null when none.
    QQuickItem* controlAt(QQuickItem* within, QPointF point) const
    {
        if (!within)
            return nullptr;
        QQuickItem* first = within->nextItemInFocusChain(true);
        QQuickItem* at = first;
        for (int steps = 0; at && steps < 500 && inside(at, within); ++steps) {
            if (usable(at, window_) && at->contains(at->mapFromScene(point)))
                return at;
            at = at->nextItemInFocusChain(true);
            if (at == first)
                break;
        }
        return nullptr;
    }

    QQuickWindow* window_;
    Stop stop_;
    QPointer<QQuickItem> previous_;
    bool droppedFromPopup_ = false;
    // While the focus is nowhere, the control it left (still usable then).
    QList<QMetaObject::Connection> watching_;
    // Earlier controls, the newest last.
    QList<QPointer<QQuickItem>> history_;
};

WindowFocusKeeper* keeperOf(QQuickWindow* window)
{
    auto* keeper = window->property(kKeeperProperty).value<QObject*>();
    if (!keeper) {
        keeper = new WindowFocusKeeper(window);
        window->setProperty(kKeeperProperty, QVariant::fromValue<QObject*>(keeper));
    }
    return static_cast<WindowFocusKeeper*>(keeper);
}

// Tab out of an editable text area instead of into its text.
bool tabOutOfTextArea(QQuickItem* focused, const QKeyEvent& key)
{
    if (!focused || !focused->inherits("QQuickTextEdit") || focused->property("readOnly").toBool())
        return false;
    if ((key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != Qt::NoModifier)
        return false;
    const bool forward = key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier);
    QQuickItem* next = focused->nextItemInFocusChain(forward);
    if (next && next != focused)
        next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Return and Enter press the focused button as Space does: the button's own handling of Space
// (and of its keys) runs, once.
bool pressFocusedButton(QQuickItem* focused, const QKeyEvent& key)
{
    if (!focused || !focused->inherits("QQuickAbstractButton") || !focused->isEnabled())
        return false;
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // A held key presses once.
    if (!key.isAutoRepeat()) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(focused, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(focused, &up);
    }
    return true;
}

class KeyboardFilter final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::FocusIn:
            if (auto* window = qobject_cast<QQuickWindow*>(watched))
                keeperOf(window);
            return false;
        case QEvent::MouseButtonPress:
            if (auto* window = qobject_cast<QQuickWindow*>(watched))
                keeperOf(window)->byKeyboard = false;
            return false;
        case QEvent::KeyPress:
            break;
        default:
            return false;
        }
        auto* window = qobject_cast<QQuickWindow*>(watched);
        if (!window)
            return false;
        keeperOf(window)->byKeyboard = true;
        const auto& key = *static_cast<QKeyEvent*>(event);
        QQuickItem* focused = window->activeFocusItem();
        switch (key.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return tabOutOfTextArea(focused, key);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return pressFocusedButton(focused, key);
        default:
            return false;
        }
    }
};

}  // namespace

bool inOpenPopup(const QObject* window)
{
    const auto* quick = qobject_cast<const QQuickWindow*>(window);
    QQuickItem* popup = quick ? popupOf(quick->activeFocusItem()) : nullptr;
    return popup && popup->parent() && popup->parent()->property("visible").toBool() && !closing(popup->parent());
}

void install()
{
    static KeyboardFilter* filter = nullptr;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new KeyboardFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

}  // namespace ploxen::KeyboardFocus
