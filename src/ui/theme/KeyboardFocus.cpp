#include "ui/theme/KeyboardFocus.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QList>
#include <QMetaObject>
#include <QMetaType>
#include <QPointF>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <functional>
#include <utility>

namespace ploxen::KeyboardFocus {

namespace {

// Whether `object` is one of the Qt class registered as `pointerType` ("QQuickOverlay*"), asked
// of the class in Qt's own code: `object` may be one another library made (see followable).
bool isA(const char* pointerType, const QObject* object)
{
    const QMetaType type = QMetaType::fromName(pointerType);
    return object && type.isValid() && type.metaObject() && type.metaObject()->cast(const_cast<QObject*>(object));
}

}  // namespace

// Its Accessible.role, read from its attached accessibility object, one of its children (among
// which may be an item another library made).
bool isSheetByChildren(const QList<QObject*>& children)
{
    return std::any_of(children.cbegin(), children.cend(), [](const QObject* child) {
        return isA("QQuickAccessibleAttached*", child) && child->property("role").toInt() == int(QAccessible::Dialog);
    });
}

bool isSheet(const QQuickItem* item)
{
    return isSheetByChildren(item->children());
}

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

// A control the focus can go to: showing, enabled, and not in a popup on its way out. `item` is
// one of ours (see followable).
bool usableOwn(const QQuickItem* item, const QQuickWindow* window)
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

// The item `focused` names in `window` when it is one this keeper reads: an item our QML made,
// the window's own items, its popup layer and the popups' items in it. An item another library
// made in its own code (the web engine's view of a page, built without the type information a
// checked call needs) is not touched at all, not even asked what it is: the keys inside it are
// its own. Only Qt's functions look at it, in their own code.
QQuickItem* followable(const QQuickWindow* window, QQuickItem* focused)
{
    if (!focused || QQmlEngine::contextForObject(focused))
        return focused;
    QQuickItem* content = window->contentItem();
    if (!content || focused == content || focused == content->parentItem())
        return focused;
    for (QQuickItem* layer : content->childItems()) {
        if (isA("QQuickOverlay*", layer) && (focused == layer || layer->childItems().contains(focused)))
            return focused;
    }
    return nullptr;
}

// The next item of the Tab chain from `from`, asked through Qt's own call: the chain runs through
// items another library made as well.
QQuickItem* nextInChain(QQuickItem* from, bool forward)
{
    QQuickItem* next = nullptr;
    QMetaObject::invokeMethod(from, "nextItemInFocusChain", Qt::DirectConnection, Q_RETURN_ARG(QQuickItem*, next), Q_ARG(bool, forward));
    return next;
}

// A control of `window` the focus can go to (one of ours, of the window, showing, enabled, not in
// a popup on its way out).
bool usable(QQuickItem* item, const QQuickWindow* window)
{
    return followable(window, item) && usableOwn(item, window);
}

// `item` is an item of `window` this keeper reads and lies in `ancestor`.
bool ownInside(const QQuickWindow* window, QQuickItem* item, const QQuickItem* ancestor)
{
    return followable(window, item) && inside(item, ancestor);
}

// The layer `item` lies in (itself when it is one): the nearest popup or sheet; null outside both.
QQuickItem* layerOf(QQuickItem* item)
{
    for (QQuickItem* above = item; above; above = above->parentItem()) {
        if (above->inherits("QQuickPopupItem") || isSheet(above))
            return above;
    }
    return nullptr;
}

// Calls `then` on a later turn once `popup` (a QQuickPopup) has opened, after the popup's own
// handlers of its opening and what they left for later; never when `owner` or the popup goes
// first, or when it closes before.
class WhenOpened final : public QObject {
    Q_OBJECT
public:
    WhenOpened(QObject* popup, QObject* owner, std::function<void()> then) : QObject(owner), then_(std::move(then))
    {
        connect(popup, SIGNAL(opened()), this, SLOT(fire()), Qt::QueuedConnection);
        connect(popup, SIGNAL(closed()), this, SLOT(deleteLater()));
        connect(popup, &QObject::destroyed, this, &QObject::deleteLater);
    }

private Q_SLOTS:
    void fire()
    {
        then_();
        deleteLater();
    }

private:
    std::function<void()> then_;
};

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
        QQuickItem* const active = window_->activeFocusItem();
        QQuickItem* focused = followable(window_, active);
        if (active && !focused)
            return;
        const QPointer<QQuickItem> from = previous_;
        previous_ = focused;
        if (isControl(focused)) {
            // Hidden while it has the focus (Qt Quick leaves the focus on a control that hides),
            // it hands the focus on as one that went does; so too one that hid while the window
            // was without the keyboard, as the keyboard comes back to it.
            watch(focused);
            if (!focused->isVisible())
                QMetaObject::invokeMethod(this, &WindowFocusKeeper::repair, Qt::QueuedConnection);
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
        // A popup or a sheet that took the focus itself, as it opened or as a layer over it
        // closed, hands it to a control of its own.
        if (focused && layerOf(focused))
            QMetaObject::invokeMethod(this, &WindowFocusKeeper::enterLayer, Qt::QueuedConnection);
    }

    // The focus on a popup or a sheet itself, or on an item in it that is no control (the list
    // of a menu, a loader): on to its first control, as a reader then names what the focus is
    // on; a menu highlights its first item as the arrows would. A layer without a control (a
    // text alone) keeps the focus, named as it is, and a reader is told it has it.
    void enterLayer()
    {
        QQuickItem* const active = window_->activeFocusItem();
        QQuickItem* focused = followable(window_, active);
        if (!window_->isActive() || !focused || isControl(focused))
            return;
        QQuickItem* layer = layerOf(focused);
        if (!layer || !layer->isVisible() || inClosingPopup(layer))
            return;
        QObject* popup = layer->inherits("QQuickPopupItem") ? layer->parent() : nullptr;
        // Still coming in: once it has opened and its own openings have placed the focus, if they
        // do (a field it asks for, its chosen row).
        if (popup && !popup->property("opened").toBool()) {
            new WhenOpened(popup, this, [this] { enterLayer(); });
            return;
        }
        if (popup && popup->inherits("QQuickMenu")) {
            if (popup->property("currentIndex").toInt() < 0)
                highlightFirstItem(popup);
            return;
        }
        if (QQuickItem* back = controlToComeBackTo(layer)) {
            back->forceActiveFocus(byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
            return;
        }
        if (QQuickItem* first = firstControlOf(layer)) {
            first->forceActiveFocus(byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
            return;
        }
        // It keeps the focus. Qt Quick's popup tells no screen reader of the focus it takes (its
        // item handles the focus itself), so a reader would say nothing as it opens: the focus
        // is told here, on what holds it.
        if (popup && QAccessible::isActive()) {
            QAccessibleEvent focus(focused, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }

    // A layer the focus comes back to rather than into: taken from a control of its own that
    // still stands (code giving the layer the focus as one over it closed, after the focus was
    // back on its opener), that control; taken as a layer over it went with the control that had
    // the focus, the control of it that had the focus last, which opened what went. None for a
    // layer the focus comes into from outside, which starts at its first control.
    QQuickItem* controlToComeBackTo(QQuickItem* layer) const
    {
        QQuickItem* last = stop_.item;
        if (!last)
            return nullptr;
        if (inside(last, layer))
            return usable(last, window_) ? last : nullptr;
        if (usable(last, window_))
            return nullptr;
        for (auto it = history_.crbegin(); it != history_.crend(); ++it) {
            if (*it && usable(*it, window_) && ownInside(window_, *it, layer))
                return *it;
        }
        return nullptr;
    }

    // The first control of `layer` in Tab order that the focus can go to; null when none.
    QQuickItem* firstControlOf(QQuickItem* layer) const
    {
        QQuickItem* start = nextInChain(layer, true);
        QQuickItem* at = start;
        for (int steps = 0; at && steps < 500; ++steps) {
            if (usable(at, window_) && inside(at, layer))
                return at;
            at = nextInChain(at, true);
            if (at == start)
                break;
        }
        return nullptr;
    }

    // A menu's first item that can be chosen, highlighted: it takes the focus with it.
    static void highlightFirstItem(QObject* menu)
    {
        const int count = menu->property("count").toInt();
        for (int index = 0; index < count; ++index) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
            if (item && item->isVisible() && item->isEnabled() && item->activeFocusOnTab()) {
                menu->setProperty("currentIndex", index);
                return;
            }
        }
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
            stop_.before = nextInChain(item, false);
            stop_.after = nextInChain(item, true);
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
        QQuickItem* const active = window_->activeFocusItem();
        QQuickItem* focused = followable(window_, active);
        // A window without the keyboard shows no focus to go by (the popup or sheet that took it
        // meanwhile is not told from nothing): it is settled once the keyboard comes back, as
        // the focus comes back with it.
        if (!window_->isVisible() || !window_->isActive() || (active && !focused) || (isControl(focused) && focused->isVisible()))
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
        // within, when it has a control. A control that hid keeps it until it is moved, and
        // bounds nothing.
        QQuickItem* within = windowWide(focused) || focused == stop_.item ? nullptr : focused;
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
        // What it lay in that its page told where the keyboard goes once it closes (the editor
        // of a note being deleted): there first.
        for (const QPointer<QQuickItem>& above : stop_.ancestors) {
            if (above)
                consider(above->property("focusGoesTo").value<QQuickItem*>());
        }
        QQuickItem* gone = stop_.item;
        if (gone && gone->window() == window_ && gone->isVisible() && !inClosingPopup(gone)) {
            // Disabled where it stands: the control after it, else the one before.
            consider(nextInChain(gone, true));
            consider(nextInChain(gone, false));
        } else {
            // The deepest item it lay in that still shows (a popup on its way out is going), and
            // whether a popup went on the way.
            QQuickItem* standing = nullptr;
            bool layerWent = false;
            for (const QPointer<QQuickItem>& above : stop_.ancestors) {
                if (above && above->isVisible() && above->window() == window_ && !inClosingPopup(above)) {
                    standing = above;
                    break;
                }
                layerWent = layerWent || (above && (above->inherits("QQuickPopupItem") || isSheet(above)));
            }
            // Within what stands (not the whole window, not after a popup or a sheet closed): the
            // control made anew where it stood, then its neighbours still there, the control now
            // in its place or after it. What stands beside a sheet that went is what it covered.
            if (!layerWent && standing != window_->contentItem())
                consider(controlAt(standing, stop_.centre));
            const auto near = [&](QQuickItem* item) { return !layerWent && usable(item, window_) && standing && inside(item, standing); };
            if (near(stop_.before)) {
                if (QQuickItem* next = nextInChain(stop_.before, true); near(next))
                    consider(next);
            }
            if (near(stop_.after))
                consider(stop_.after);
            if (near(stop_.before))
                consider(stop_.before);
            // Back within the group it stood in: to the control there it came from (a list shown
            // again as the details over it close), else to the one that took its place (a button
            // that hides as the one that undoes it shows).
            const bool ownGroup = standing && standing != window_->contentItem() && !standing->inherits("QQuickOverlay");
            if (!layerWent && ownGroup) {
                for (auto it = history_.crbegin(); it != history_.crend(); ++it) {
                    if (*it && ownInside(window_, *it, standing))
                        consider(*it);
                }
                consider(firstControlOf(standing));
            }
            // A whole layer went with it: the control that had the focus before.
            for (auto it = history_.crbegin(); it != history_.crend(); ++it)
                consider(*it);
            // Else the first control of what still stands.
            if (ownGroup) {
                if (QQuickItem* first = nextInChain(standing, true); first && ownInside(window_, first, standing))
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
        QQuickItem* first = nextInChain(within, true);
        QQuickItem* at = first;
        for (int steps = 0; at && steps < 500 && ownInside(window_, at, within); ++steps) {
            if (usable(at, window_) && at->contains(at->mapFromScene(point)))
                return at;
            at = nextInChain(at, true);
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

// The nearest sheet `item` lies in; null outside every sheet.
QQuickItem* sheetOf(QQuickItem* item)
{
    for (QQuickItem* above = item; above; above = above->parentItem()) {
        if (isSheet(above))
            return above;
    }
    return nullptr;
}

// The other end of `sheet`'s part of the Tab chain from `from`: its first control when Tab runs
// off its last, its last when Shift+Tab runs off its first.
QQuickItem* wrappedWithin(const QQuickWindow* window, QQuickItem* sheet, QQuickItem* from, bool forward)
{
    QQuickItem* end = from;
    for (int steps = 0; steps < 500; ++steps) {
        QQuickItem* step = nextInChain(end, !forward);
        if (!step || step == from || !ownInside(window, step, sheet))
            break;
        end = step;
    }
    return end;
}

// Tab and Shift+Tab where Qt Quick would go wrong: out of an editable text area to the next
// control instead of into its text, and round within a sheet (a dialog drawn over a page) instead
// of out of it to the window behind, as a popup keeps them. False: Qt's own Tab.
bool moveTab(const QQuickWindow* window, QQuickItem* focused, const QKeyEvent& key)
{
    if (!focused || (key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != Qt::NoModifier)
        return false;
    const bool textArea = focused->inherits("QQuickTextEdit") && !focused->property("readOnly").toBool();
    QQuickItem* sheet = sheetOf(focused);
    if (!textArea && !sheet)
        return false;
    const bool forward = key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier);
    QQuickItem* next = nextInChain(focused, forward);
    if (sheet && (!next || !ownInside(window, next, sheet)))
        next = wrappedWithin(window, sheet, focused, forward);
    else if (!textArea)
        return false;  // within the sheet: Qt's own Tab, with the keys of the control first
    if (next && next != focused)
        QMetaObject::invokeMethod(next, "forceActiveFocus", Qt::DirectConnection,
                                  Q_ARG(Qt::FocusReason, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason));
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
        QQuickItem* const active = window->activeFocusItem();
        QQuickItem* focused = followable(window, active);
        if (active && !focused)
            return false;
        switch (key.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return moveTab(window, focused, key);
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
    QQuickItem* popup = quick ? popupOf(followable(quick, quick->activeFocusItem())) : nullptr;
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

#include "KeyboardFocus.moc"
