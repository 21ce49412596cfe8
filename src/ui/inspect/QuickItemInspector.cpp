#include "ui/inspect/QuickItemInspector.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QJsonArray>
#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <cmath>
#include <functional>

namespace ploxen::QuickItemInspector {

namespace {

// Item fields:
//   i, p        index, parent's index (-1 for the window's content item)
//   type, base  the QML type name ("PloxenButton", "Text") and the first C++ class ("QQuickText")
//   name        objectName
//   x y w h     the item's rectangle in window coordinates (after scales and rotations)
//   opacity     effective opacity (the product along the parents)
//   clip, z, flick (a Flickable), popup (a Popup's root item), overlay (the popup layer)
//   kind        "text" (Text, Label), "input" (TextInput, TextField), "edit" (TextEdit, TextArea),
//               "glyph" (a symbol: its name as text, and whether it has a glyph, known); only for those
//   text, px py pw ph (the painted extent of the text), truncated, elide, wrap, lines, maxLines
//   focus (has the active focus), tab (takes the focus with Tab), enabled
//   a11y, role  accessible name and role, where the item is accessible

double rounded(double v)
{
    return std::round(v * 10.0) / 10.0;
}

QString qmlTypeName(const QMetaObject* meta)
{
    QString name = QString::fromLatin1(meta->className());
    for (const QLatin1StringView marker : {QLatin1StringView("_QMLTYPE_"), QLatin1StringView("_QML_")}) {
        const qsizetype at = name.indexOf(marker);
        if (at > 0)
            return name.left(at);
    }
    return name;
}

QString nativeTypeName(const QMetaObject* meta)
{
    while (meta && QString::fromLatin1(meta->className()).contains(QLatin1StringView("_QML")))
        meta = meta->superClass();
    return meta ? QString::fromLatin1(meta->className()) : QString();
}

QString textKind(const QQuickItem& item)
{
    if (item.inherits("QQuickText"))
        return QStringLiteral("text");
    if (item.inherits("QQuickTextInput"))
        return QStringLiteral("input");
    if (item.inherits("QQuickTextEdit"))
        return QStringLiteral("edit");
    if (item.inherits("ploxen::SymbolItem"))
        return QStringLiteral("glyph");
    return {};
}

void putRect(QJsonObject& out, const QRectF& rect, const char* x, const char* y, const char* w, const char* h)
{
    out.insert(QLatin1StringView(x), rounded(rect.x()));
    out.insert(QLatin1StringView(y), rounded(rect.y()));
    out.insert(QLatin1StringView(w), rounded(rect.width()));
    out.insert(QLatin1StringView(h), rounded(rect.height()));
}

void describe(QQuickItem& item, int parent, double parentOpacity, QJsonArray& items, QQuickItem* focusItem, int& focusIndex)
{
    if (!item.isVisible())
        return;
    const int index = int(items.size());
    const double opacity = parentOpacity * item.opacity();
    QJsonObject out;
    out.insert(QStringLiteral("i"), index);
    out.insert(QStringLiteral("p"), parent);
    out.insert(QStringLiteral("type"), qmlTypeName(item.metaObject()));
    out.insert(QStringLiteral("base"), nativeTypeName(item.metaObject()));
    if (!item.objectName().isEmpty())
        out.insert(QStringLiteral("name"), item.objectName());
    putRect(out, item.mapRectToScene(QRectF(0, 0, item.width(), item.height())), "x", "y", "w", "h");
    out.insert(QStringLiteral("opacity"), rounded(opacity * 100) / 100);
    out.insert(QStringLiteral("z"), item.z());
    if (item.clip())
        out.insert(QStringLiteral("clip"), true);
    if (item.inherits("QQuickFlickable"))
        out.insert(QStringLiteral("flick"), true);
    if (item.inherits("QQuickPopupItem"))
        out.insert(QStringLiteral("popup"), true);
    if (item.inherits("QQuickOverlay"))
        out.insert(QStringLiteral("overlay"), true);

    const QString kind = textKind(item);
    if (!kind.isEmpty()) {
        out.insert(QStringLiteral("kind"), kind);
        if (kind == QLatin1String("glyph")) {
            out.insert(QStringLiteral("text"), item.property("name").toString());
            out.insert(QStringLiteral("known"), item.property("known").toBool());
            putRect(out, item.mapRectToScene(QRectF(0, 0, item.width(), item.height())), "px", "py", "pw", "ph");
        } else {
            out.insert(QStringLiteral("text"), item.property("text").toString());
            // Text items answer their laid-out text's rectangle, which may overflow the item.
            putRect(out, item.mapRectToScene(item.boundingRect()), "px", "py", "pw", "ph");
            out.insert(QStringLiteral("wrap"), item.property("wrapMode").toInt());
            if (kind == QLatin1String("text")) {
                out.insert(QStringLiteral("truncated"), item.property("truncated").toBool());
                out.insert(QStringLiteral("elide"), item.property("elide").toInt());
                out.insert(QStringLiteral("lines"), item.property("lineCount").toInt());
                out.insert(QStringLiteral("maxLines"), item.property("maximumLineCount").toInt());
            }
        }
    }
    if (&item == focusItem) {
        out.insert(QStringLiteral("focus"), true);
        focusIndex = index;
    }
    if (item.activeFocusOnTab())
        out.insert(QStringLiteral("tab"), true);
    out.insert(QStringLiteral("enabled"), item.isEnabled());
    QString accessibleName;
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&item)) {
        accessibleName = accessible->text(QAccessible::Name);
        const QAccessible::Role role = accessible->role();
        if (role != QAccessible::NoRole && role != QAccessible::Client)
            out.insert(QStringLiteral("role"), QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role)));
    }
    // Without an assistive technology listening, buttons leave their default name (their text)
    // unset.
    if (accessibleName.isEmpty() && item.inherits("QQuickAbstractButton"))
        accessibleName = item.property("text").toString();
    if (!accessibleName.isEmpty())
        out.insert(QStringLiteral("a11y"), accessibleName);
    items.append(out);

    // Painting order: by z, then in the order of the children.
    QList<QQuickItem*> children = item.childItems();
    std::stable_sort(children.begin(), children.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    for (QQuickItem* child : children)
        describe(*child, index, opacity, items, focusItem, focusIndex);
}

QJsonObject windowHeader(QQuickWindow& window)
{
    QJsonObject out;
    out.insert(QStringLiteral("title"), window.title());
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    out.insert(QStringLiteral("x"), origin.x());
    out.insert(QStringLiteral("y"), origin.y());
    out.insert(QStringLiteral("width"), window.width());
    out.insert(QStringLiteral("height"), window.height());
    const QRect frame = window.frameGeometry();
    out.insert(QStringLiteral("frame"), QJsonArray{frame.x(), frame.y(), frame.width(), frame.height()});
    if (QScreen* screen = window.screen()) {
        const QRect area = screen->geometry();
        out.insert(QStringLiteral("screen"), QJsonArray{area.x(), area.y(), area.width(), area.height()});
    }
    out.insert(QStringLiteral("active"), window.isActive());
    return out;
}

QJsonObject visibleWindows(const std::function<QJsonObject(QQuickWindow&)>& describeOne)
{
    QJsonArray windows;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (quick && quick->isVisible())
            windows.append(describeOne(*quick));
    }
    return QJsonObject{{QStringLiteral("windows"), windows}};
}

}  // namespace

QJsonObject describeWindow(QQuickWindow& window)
{
    QJsonObject out = windowHeader(window);
    QJsonArray items;
    int focusIndex = -1;
    if (QQuickItem* root = window.contentItem())
        describe(*root, -1, window.opacity(), items, window.activeFocusItem(), focusIndex);
    out.insert(QStringLiteral("focus"), focusIndex);
    out.insert(QStringLiteral("items"), items);
    return out;
}

QJsonObject describeVisibleWindows()
{
    return visibleWindows(describeWindow);
}

QJsonObject listVisibleWindows()
{
    return visibleWindows(windowHeader);
}

QJsonObject describeFocus()
{
    return visibleWindows([](QQuickWindow& window) {
        QJsonObject out = windowHeader(window);
        if (QQuickItem* item = window.activeFocusItem()) {
            const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            out.insert(QStringLiteral("focusMark"), QStringLiteral("%1@%2,%3 %4x%5")
                                                        .arg(quintptr(item), 0, 16)
                                                        .arg(rounded(r.x()))
                                                        .arg(rounded(r.y()))
                                                        .arg(rounded(r.width()))
                                                        .arg(rounded(r.height())));
        }
        return out;
    });
}

}  // namespace ploxen::QuickItemInspector
