#include "ui/inspect/QuickItemInspector.h"

#include "ui/theme/KeyboardFocus.h"

#include <QAccessible>
#include <QByteArray>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace ploxen::QuickItemInspector {

namespace {

// Item fields:
//   i, p        index, parent's index (-1 for the window's content item)
//   type, base  the QML type name ("PloxenButton", "Text") and the first C++ class ("QQuickText")
//   name        objectName
//   x y w h     the item's rectangle in window coordinates (after scales and rotations)
//   opacity     effective opacity (the product along the parents)
//   clip, z, flick (a Flickable), popup (a Popup's root item, or a sheet over the page that keeps
//               Tab inside itself as a popup does: a dialog on the accessibility bus), tooltip (a
//               tooltip's popup, which takes no keyboard), overlay (the popup layer)
//   kind        "text" (Text, Label), "input" (TextInput, TextField), "edit" (TextEdit, TextArea),
//               "glyph" (a symbol: its name as text, and whether it has a glyph, known); only for those
//   text, px py pw ph (the painted extent of the text), truncated, elide, wrap, lines, maxLines
//   focus (has the active focus), tab (takes the focus with Tab), enabled
//   a11y, role  accessible name and role, where the item is accessible (no role for one kept off
//               the bus); busFocusable, whether the bus says the keyboard can go to it

double rounded(double v)
{
    return std::round(v * 10.0) / 10.0;
}

}  // namespace

QByteArray jsonNumber(double value)
{
    // The general form searches for the digits (in big numbers where a quick search fails), a large
    // part of a description's cost. A double that is exactly the nearest one to some thousandths
    // prints as those thousandths at 15 digits, as long as they have at most 15.
    const double thousandths = std::round(value * 1000);
    if (!(std::abs(value) < 1e11) || value != thousandths / 1000)
        return QByteArray::number(value, 'g', 15);
    const auto whole = static_cast<qint64>(std::abs(thousandths));
    char text[32];
    char* at = text;
    if (value < 0)
        *at++ = '-';
    at = std::to_chars(at, text + sizeof text, whole / 1000).ptr;
    int fraction = static_cast<int>(whole % 1000);
    if (fraction != 0) {
        *at++ = '.';
        for (int unit = 100; fraction != 0; unit /= 10) {
            *at++ = static_cast<char>('0' + fraction / unit);
            fraction %= unit;
        }
    }
    return QByteArray(text, at - text);
}

namespace {

// The description is written as JSON text as it is walked: a QJsonObject per item, gathered and
// then serialised, cost several times the walk itself, and a page check asks hundreds of times.
class JsonText {
public:
    void beginObject()
    {
        separate();
        out_ += '{';
        needComma_ = false;
    }
    void endObject()
    {
        out_ += '}';
        needComma_ = true;
    }
    void beginArray(const char* name)
    {
        key(name);
        out_ += '[';
        needComma_ = false;
    }
    void endArray()
    {
        out_ += ']';
        needComma_ = true;
    }
    void field(const char* name, int value)
    {
        key(name);
        out_ += QByteArray::number(value);
        needComma_ = true;
    }
    void field(const char* name, double value)
    {
        key(name);
        out_ += std::isfinite(value) ? jsonNumber(value) : QByteArray("0");
        needComma_ = true;
    }
    void field(const char* name, bool value)
    {
        key(name);
        out_ += value ? "true" : "false";
        needComma_ = true;
    }
    void field(const char* name, QStringView value)
    {
        key(name);
        out_ += '"';
        for (const char c : value.toUtf8()) {
            const auto u = static_cast<unsigned char>(c);
            if (u == '"' || u == '\\') {
                out_ += '\\';
                out_ += c;
            } else if (u < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out_ += "\\u00";
                out_ += hex[u >> 4];
                out_ += hex[u & 0xF];
            } else {
                out_ += c;
            }
        }
        out_ += '"';
        needComma_ = true;
    }
    void field(const char* name, const QString& value) { field(name, QStringView(value)); }
    void field(const char* name, const char* value) { field(name, QLatin1StringView(value)); }
    void field(const char* name, QLatin1StringView value) { field(name, QStringView(QString(value))); }
    void rect(const QRectF& r, const char* x, const char* y, const char* w, const char* h)
    {
        field(x, rounded(r.x()));
        field(y, rounded(r.y()));
        field(w, rounded(r.width()));
        field(h, rounded(r.height()));
    }
    void numbers(const char* name, std::initializer_list<int> values)
    {
        beginArray(name);
        for (const int v : values) {
            separate();
            out_ += QByteArray::number(v);
            needComma_ = true;
        }
        endArray();
    }
    QByteArray take() { return std::move(out_); }

private:
    void separate()
    {
        if (needComma_)
            out_ += ',';
    }
    void key(const char* name)
    {
        separate();
        out_ += '"';
        out_ += name;
        out_ += "\":";
        needComma_ = false;
    }

    QByteArray out_;
    bool needComma_ = false;
};

bool metaInherits(const QMetaObject* meta, const char* className)
{
    for (; meta; meta = meta->superClass()) {
        if (std::strcmp(meta->className(), className) == 0)
            return true;
    }
    return false;
}

// What an item's class says of it, worked out once per class: most of a window's items share a
// few dozen classes.
struct ItemClass {
    QByteArray className;  // to tell a class from a later one at the same address
    QString type;          // the QML type name ("PloxenButton", "Text")
    QString base;          // the first C++ class ("QQuickText")
    const char* kind = "";  // "text", "input", "edit", "glyph" or ""
    bool flickable = false;
    bool popup = false;
    bool overlay = false;
    bool button = false;
    QMetaProperty text, glyphName, known, wrapMode, truncated, elide, lineCount, maximumLineCount;
};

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
    while (meta && std::strstr(meta->className(), "_QML"))
        meta = meta->superClass();
    return meta ? QString::fromLatin1(meta->className()) : QString();
}

const ItemClass& classOf(const QMetaObject* meta)
{
    // A node map: what it hands out stays put while the walk adds classes.
    static std::unordered_map<const QMetaObject*, ItemClass> classes;
    const auto it = classes.find(meta);
    if (it != classes.end() && it->second.className == meta->className())
        return it->second;
    ItemClass c;
    c.className = meta->className();
    c.type = qmlTypeName(meta);
    c.base = nativeTypeName(meta);
    if (metaInherits(meta, "QQuickText"))
        c.kind = "text";
    else if (metaInherits(meta, "QQuickTextInput"))
        c.kind = "input";
    else if (metaInherits(meta, "QQuickTextEdit"))
        c.kind = "edit";
    else if (metaInherits(meta, "ploxen::SymbolItem"))
        c.kind = "glyph";
    c.flickable = metaInherits(meta, "QQuickFlickable");
    c.popup = metaInherits(meta, "QQuickPopupItem");
    c.overlay = metaInherits(meta, "QQuickOverlay");
    c.button = metaInherits(meta, "QQuickAbstractButton");
    const auto property = [meta](const char* name) { return meta->property(meta->indexOfProperty(name)); };
    c.text = property("text");
    c.glyphName = property("name");
    c.known = property("known");
    c.wrapMode = property("wrapMode");
    c.truncated = property("truncated");
    c.elide = property("elide");
    c.lineCount = property("lineCount");
    c.maximumLineCount = property("maximumLineCount");
    return classes.insert_or_assign(meta, std::move(c)).first->second;
}

// Items of every library a window holds are walked here, among them the web engine's, which is
// built without run-time type information: the sanitizer build's dynamic-type check then finds no
// type behind their vtables and reports a call on a correct item as one on an invalid object. The
// check is off for the two functions that call into any item.

// The text an edit shows: a rich-text edit's `text` is its HTML, so its characters are asked for as
// plain text, as a reader of the window sees them.
[[gnu::no_sanitize("vptr")]]
QString shownEditText(QQuickItem& item, const ItemClass& c)
{
    QString shown;
    const int length = item.property("length").toInt();
    if (length > 0 && QMetaObject::invokeMethod(&item, "getText", Q_RETURN_ARG(QString, shown), Q_ARG(int, 0), Q_ARG(int, length)))
        return shown;
    return c.text.read(&item).toString();
}

[[gnu::no_sanitize("vptr")]]
void describe(QQuickItem& item, int parent, double parentOpacity, JsonText& out, int& count, QQuickItem* focusItem,
              int& focusIndex)
{
    if (!item.isVisible())
        return;
    const int index = count++;
    const double opacity = parentOpacity * item.opacity();
    const ItemClass& c = classOf(item.metaObject());
    out.beginObject();
    out.field("i", index);
    out.field("p", parent);
    out.field("type", c.type);
    out.field("base", c.base);
    if (!item.objectName().isEmpty())
        out.field("name", item.objectName());
    const QRectF rect = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    out.rect(rect, "x", "y", "w", "h");
    out.field("opacity", rounded(opacity * 100) / 100);
    out.field("z", double(item.z()));
    if (item.clip())
        out.field("clip", true);
    if (c.flickable)
        out.field("flick", true);
    if (c.popup || KeyboardFocus::isSheetByChildren(item.children()))
        out.field("popup", true);
    // A tooltip's popup takes no keyboard: the page's Tab chain goes on under it.
    if (c.popup && item.parent() && item.parent()->inherits("QQuickToolTip"))
        out.field("tooltip", true);
    if (c.overlay)
        out.field("overlay", true);

    if (*c.kind) {
        out.field("kind", c.kind);
        if (std::strcmp(c.kind, "glyph") == 0) {
            out.field("text", c.glyphName.read(&item).toString());
            out.field("known", c.known.read(&item).toBool());
            out.rect(rect, "px", "py", "pw", "ph");
        } else if (std::strcmp(c.kind, "edit") == 0) {
            out.field("text", shownEditText(item, c));
            out.rect(item.mapRectToScene(item.boundingRect()), "px", "py", "pw", "ph");
            out.field("wrap", c.wrapMode.read(&item).toInt());
        } else {
            out.field("text", c.text.read(&item).toString());
            // Text items answer their laid-out text's rectangle, which may overflow the item.
            out.rect(item.mapRectToScene(item.boundingRect()), "px", "py", "pw", "ph");
            out.field("wrap", c.wrapMode.read(&item).toInt());
            if (std::strcmp(c.kind, "text") == 0) {
                out.field("truncated", c.truncated.read(&item).toBool());
                out.field("elide", c.elide.read(&item).toInt());
                out.field("lines", c.lineCount.read(&item).toInt());
                out.field("maxLines", c.maximumLineCount.read(&item).toInt());
            }
        }
    }
    if (&item == focusItem) {
        out.field("focus", true);
        focusIndex = index;
    }
    if (item.activeFocusOnTab())
        out.field("tab", true);
    // A design-system button that is off says so in its own flag (its item stays enabled for the
    // pointer's hover).
    out.field("enabled", item.isEnabled() && !item.property("isDisabled").toBool());
    QString accessibleName;
    // An item kept off the accessibility bus (Accessible.ignored) has no role there; its name
    // still finds it.
    bool ignored = false;
    for (const QObject* child : item.children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            ignored = child->property("ignored").toBool();
    }
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&item)) {
        accessibleName = accessible->text(QAccessible::Name);
        const QAccessible::Role role = accessible->role();
        if (!ignored && role != QAccessible::NoRole && role != QAccessible::Client)
            out.field("role", QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
        if (!ignored && accessible->state().focusable)
            out.field("busFocusable", true);
    }
    // Without an assistive technology listening, buttons leave their default name (their text)
    // unset.
    if (accessibleName.isEmpty() && c.button)
        accessibleName = c.text.read(&item).toString();
    if (!accessibleName.isEmpty())
        out.field("a11y", accessibleName);
    out.endObject();

    // Painting order: by z, then in the order of the children.
    QList<QQuickItem*> children = item.childItems();
    std::stable_sort(children.begin(), children.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    for (QQuickItem* child : children)
        describe(*child, index, opacity, out, count, focusItem, focusIndex);
}

void windowHeader(QQuickWindow& window, JsonText& out)
{
    out.field("title", window.title());
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    out.field("x", origin.x());
    out.field("y", origin.y());
    out.field("width", window.width());
    out.field("height", window.height());
    const QRect frame = window.frameGeometry();
    out.numbers("frame", {frame.x(), frame.y(), frame.width(), frame.height()});
    if (QScreen* screen = window.screen()) {
        const QRect area = screen->geometry();
        out.numbers("screen", {area.x(), area.y(), area.width(), area.height()});
    }
    out.field("active", window.isActive());
}

void describeWindowInto(QQuickWindow& window, JsonText& out)
{
    out.beginObject();
    windowHeader(window, out);
    out.beginArray("items");
    int count = 0;
    int focusIndex = -1;
    if (QQuickItem* root = window.contentItem())
        describe(*root, -1, window.opacity(), out, count, window.activeFocusItem(), focusIndex);
    out.endArray();
    out.field("focus", focusIndex);
    out.endObject();
}

void focusInto(QQuickWindow& window, JsonText& out)
{
    out.beginObject();
    windowHeader(window, out);
    if (QQuickItem* item = window.activeFocusItem()) {
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        out.field("focusMark", QStringLiteral("%1@%2,%3 %4x%5")
                                   .arg(quintptr(item), 0, 16)
                                   .arg(rounded(r.x()))
                                   .arg(rounded(r.y()))
                                   .arg(rounded(r.width()))
                                   .arg(rounded(r.height())));
    }
    out.endObject();
}

QByteArray visibleWindows(void (*describeOne)(QQuickWindow&, JsonText&))
{
    JsonText out;
    out.beginObject();
    out.beginArray("windows");
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (quick && quick->isVisible())
            describeOne(*quick, out);
    }
    out.endArray();
    out.endObject();
    return out.take();
}

}  // namespace

QByteArray describeWindow(QQuickWindow& window)
{
    JsonText out;
    describeWindowInto(window, out);
    return out.take();
}

QByteArray describeVisibleWindows()
{
    return visibleWindows(describeWindowInto);
}

QByteArray listVisibleWindows()
{
    return visibleWindows([](QQuickWindow& window, JsonText& out) {
        out.beginObject();
        windowHeader(window, out);
        out.endObject();
    });
}

QByteArray describeFocus()
{
    return visibleWindows(focusInto);
}

}  // namespace ploxen::QuickItemInspector
