#pragma once

// What the application's windows showed at one moment, as its inspection socket described it
// (src/ui/inspect/QuickItemInspector), and the layout faults a person would see in it: text cut
// off or cut short with an ellipsis nobody planned, text drawn over text, controls and text
// outside the window. Pure functions over the description, so the rules are tried on small
// scenes in-process and then run against the real application.

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::test {

struct UiItem {
    int index = -1;
    int parent = -1;
    QString type;  // QML type name
    QString base;  // first C++ class
    QString name;  // objectName
    QString kind;  // "text", "input", "edit", "glyph" or empty
    QString text;
    QString accessibleName;
    QString role;
    QRectF rect;   // in window coordinates
    QRectF paint;  // the painted extent of a text or glyph
    double opacity = 1;
    double z = 0;
    bool clip = false;
    bool flickable = false;
    bool popup = false;
    // A tooltip's popup: it takes no keyboard.
    bool tooltip = false;
    bool overlay = false;
    bool truncated = false;
    bool known = true;  // a symbol's name has a glyph
    bool focus = false;
    bool tabStop = false;
    // What the accessibility bus says: the keyboard can go to it.
    bool busFocusable = false;
    bool enabled = true;
    int elide = 0;
    int wrap = 0;
};

struct UiWindow {
    QString title;
    QRect client;  // on the screen
    QRect frame;
    QRect screen;
    bool active = false;
    int focus = -1;
    QList<UiItem> items;
    // Only in a look at the focus (UiSnapshot::lookAtFocus), which has no items: which item has
    // the focus and where it lies, as one text to compare; empty when none has it.
    QString focusMark;

    const UiItem* focusItem() const { return focus >= 0 && focus < items.size() ? &items[focus] : nullptr; }
    // Whether `item` lies inside `ancestor`'s subtree.
    bool descends(const UiItem& item, const UiItem& ancestor) const;
    // The part of `item`'s rectangle (or painted extent) that can be seen: cut by the window and by
    // every clipping parent. Empty when it cannot be seen (transparent, scrolled away).
    QRectF visibleRect(const UiItem& item, bool painted = false) const;
    bool shows(const UiItem& item) const;
    // Whether the popup layer has something painted above `item` at `point` (window coordinates):
    // another popup, or the dimming of a modal one, which stays and takes every click while the
    // popup fades out. A click there does not reach `item`.
    bool coveredAt(const UiItem& item, QPointF point) const;
    // Items that show and whose accessible name or object name is `name` (a trailing '*' matches
    // a beginning).
    QList<const UiItem*> showing(const QString& name) const;
    // A short readable path: "sidebar › nav_home › Text “Home”".
    QString describe(const UiItem& item) const;
    // Identifies an item across two descriptions of the same screen, also when a scrolling area
    // around it moved between them.
    QString key(const UiItem& item) const;
    // Geometry and texts of every item, to tell whether the screen has settled.
    QString layoutSignature() const;
};

struct UiSnapshot {
    QList<UiWindow> windows;

    static std::optional<UiSnapshot> fromJson(const QByteArray& json);
    // What the running application's inspection socket at `socketPath` describes now; none when
    // it does not answer.
    static std::optional<UiSnapshot> describe(const QString& socketPath);
    // Only which windows show and where, without their items: for waits on a window alone.
    static std::optional<UiSnapshot> listWindows(const QString& socketPath);
    // The windows with a mark of their focused item only: for waits on the focus.
    static std::optional<UiSnapshot> lookAtFocus(const QString& socketPath);
    const UiWindow* window(const QString& title) const;
    // Every text the running application's window titled `title` shows, joined by line breaks;
    // empty while it does not show.
    static QString windowText(const QString& socketPath, const QString& title);
};

// Which cuts a page plans: the object names (a trailing '*' matches a beginning) of texts that may
// end in an ellipsis because they hold more than their place (a dictation's text, a file name).
struct LayoutRules {
    QStringList mayElide;
};

// Every fault of `window`, one readable line each; empty when it looks right.
QStringList layoutFaults(const UiWindow& window, const LayoutRules& rules = {});

// The controls of `window` that a screen reader finds as ones that act and that the keyboard goes
// to (a button, a check box, a choice, a tab, a combo box or a link, named, focusable on the bus,
// showing and enabled) and that Tab never reaches, one readable line each: of the topmost open
// popup alone when one is open.
QStringList controlsTabNeverReaches(const UiWindow& window);

// Qt Quick's warnings in a log (a QML file's line, binding loops, type errors), one per line.
QStringList qmlWarnings(const QString& log);

// Whether `name` matches `pattern` (exactly, or its beginning for a pattern ending in '*').
bool matchesName(const QString& pattern, const QString& name);

}  // namespace ploxen::test
