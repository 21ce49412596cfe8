#include "support/UiSnapshot.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRegularExpression>

#include <cmath>

namespace ploxen::test {

namespace {

constexpr double kTolerance = 1.0;  // pixels: anti-aliasing and rounding
constexpr double kMinimumOpacity = 0.02;

QRectF rectOf(const QJsonObject& o, const char* x, const char* y, const char* w, const char* h)
{
    return QRectF(o.value(QLatin1StringView(x)).toDouble(), o.value(QLatin1StringView(y)).toDouble(),
                  o.value(QLatin1StringView(w)).toDouble(), o.value(QLatin1StringView(h)).toDouble());
}

QRect rectOf(const QJsonArray& a)
{
    return a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()) : QRect();
}

bool within(const QRectF& inner, const QRectF& outer)
{
    return outer.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance).contains(inner);
}

QString quoted(const QString& text)
{
    QString shown = text.simplified();
    if (shown.size() > 40)
        shown = shown.left(39) + QChar(0x2026);
    return QStringLiteral("\u201C") + shown + QStringLiteral("\u201D");
}

QString formatRect(const QRectF& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(std::lround(r.x())).arg(std::lround(r.y())).arg(std::lround(r.width())).arg(std::lround(r.height()));
}

// How the parents cut an item: `scroll` is what scrolling areas leave of it (a scrolled-away
// part is hidden, not cut), `strict` what the window and every other clipping parent allow.
struct Cuts {
    QRectF scroll;
    QRectF strict;
    QString strictBy;  // the last clipping parent that cut strictly, for the message
};

Cuts cutsOf(const UiWindow& window, const UiItem& item)
{
    Cuts cuts;
    cuts.strict = QRectF(0, 0, window.client.width(), window.client.height());
    cuts.scroll = QRectF(-1e7, -1e7, 2e7, 2e7);
    bool insideScrolling = false;
    const UiItem* at = &item;
    while (at) {
        if (at->flickable)
            insideScrolling = true;
        if (at->clip) {
            if (insideScrolling) {
                cuts.scroll &= at->rect;
            } else {
                if (!within(cuts.strict & at->rect, cuts.strict) || !within(cuts.strict, at->rect))
                    cuts.strictBy = window.describe(*at);
                cuts.strict &= at->rect;
            }
        }
        at = at->parent >= 0 && at->parent < window.items.size() ? &window.items[at->parent] : nullptr;
    }
    return cuts;
}

bool isControl(const UiItem& item)
{
    static const QStringList roles{QStringLiteral("Button"), QStringLiteral("CheckBox"), QStringLiteral("RadioButton"),
                                   QStringLiteral("ComboBox"), QStringLiteral("EditableText"), QStringLiteral("Slider"),
                                   QStringLiteral("PageTab"), QStringLiteral("MenuItem"), QStringLiteral("Link"),
                                   QStringLiteral("ListItem")};
    return item.tabStop || roles.contains(item.role);
}

// The popup an item belongs to (its nearest popup parent), or -1 for the window's own content.
int layerOf(const UiWindow& window, const UiItem& item)
{
    const UiItem* at = &item;
    while (at) {
        if (at->popup)
            return at->index;
        at = at->parent >= 0 ? &window.items[at->parent] : nullptr;
    }
    return -1;
}

}  // namespace

bool matchesName(const QString& pattern, const QString& name)
{
    if (pattern.endsWith(QLatin1Char('*')))
        return name.startsWith(QStringView(pattern).chopped(1));
    return name == pattern;
}

bool UiWindow::descends(const UiItem& item, const UiItem& ancestor) const
{
    int at = item.parent;
    while (at >= 0 && at < items.size()) {
        if (at == ancestor.index)
            return true;
        at = items[at].parent;
    }
    return false;
}

QRectF UiWindow::visibleRect(const UiItem& item, bool painted) const
{
    if (item.opacity < kMinimumOpacity)
        return {};
    const Cuts cuts = cutsOf(*this, item);
    const QRectF area = painted && !item.kind.isEmpty() ? item.paint : item.rect;
    const QRectF seen = area & cuts.scroll & cuts.strict;
    return seen.width() > 0.5 && seen.height() > 0.5 ? seen : QRectF();
}

bool UiWindow::shows(const UiItem& item) const
{
    return !visibleRect(item).isEmpty();
}

bool UiWindow::coveredAt(const UiItem& item, QPointF point) const
{
    // The layer's own children are the popups and their dimmings, painted in order after
    // everything else; invisible ones are not described at all, transparent ones still take input.
    for (const UiItem& other : items) {
        if (other.index > item.index && other.parent >= 0 && other.parent < items.size() && items[other.parent].overlay
            && !descends(item, other) && other.rect.contains(point))
            return true;
    }
    return false;
}

QList<const UiItem*> UiWindow::showing(const QString& name) const
{
    QList<const UiItem*> found;
    for (const UiItem& item : items) {
        if ((matchesName(name, item.name) || matchesName(name, item.accessibleName)) && shows(item))
            found.append(&item);
    }
    return found;
}

QString UiWindow::describe(const UiItem& item) const
{
    QStringList segments;
    const UiItem* at = &item;
    while (at && segments.size() < 4) {
        segments.prepend(at->name.isEmpty() ? at->type : at->name);
        at = at->parent >= 0 && at->parent < items.size() ? &items[at->parent] : nullptr;
    }
    QString out = segments.join(QStringLiteral(" \u203A "));
    if (!item.kind.isEmpty() && !item.text.isEmpty())
        out += QLatin1Char(' ') + quoted(item.text);
    else if (!item.accessibleName.isEmpty())
        out += QStringLiteral(" [") + item.accessibleName + QLatin1Char(']');
    return out;
}

QString UiWindow::key(const UiItem& item) const
{
    const auto pathOf = [this](const UiItem& of) {
        QStringList segments;
        for (const UiItem* at = &of; at; at = at->parent >= 0 && at->parent < items.size() ? &items[at->parent] : nullptr)
            segments.prepend(at->name.isEmpty() ? at->type : at->name);
        return segments.join(QLatin1Char('/'));
    };
    const QString path = pathOf(item);
    // The place tells apart items that share a path (a repeater's delegates). It is taken within
    // the content of the nearest scrolling area, so scrolling moves no key; a unique path needs
    // none, which keeps a key whole where scrolling leaves half a pixel behind.
    bool shared = false;
    for (const UiItem& other : items) {
        if (&other != &item && other.type == item.type && other.name == item.name && other.accessibleName == item.accessibleName
            && pathOf(other) == path) {
            shared = true;
            break;
        }
    }
    if (!shared)
        return path + QLatin1Char(':') + item.accessibleName;
    QRectF r = item.rect;
    for (const UiItem* content = &item; content;) {
        const UiItem* parent = content->parent >= 0 && content->parent < items.size() ? &items[content->parent] : nullptr;
        if (parent && parent->flickable) {
            r.translate(-content->rect.topLeft());
            break;
        }
        content = parent;
    }
    return path + QStringLiteral("@%1,%2").arg(std::lround(r.x() / 4)).arg(std::lround(r.y() / 4)) + QLatin1Char(':') + item.accessibleName;
}

QString UiWindow::layoutSignature() const
{
    QString out = QStringLiteral("%1x%2;").arg(client.width()).arg(client.height());
    for (const UiItem& item : items)
        out += QStringLiteral("%1|%2|%3|%4;").arg(item.type, formatRect(item.rect), QString::number(item.opacity), item.text);
    return out;
}

std::optional<UiSnapshot> UiSnapshot::fromJson(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    UiSnapshot snapshot;
    for (const QJsonValue& w : document.object().value(QStringLiteral("windows")).toArray()) {
        const QJsonObject o = w.toObject();
        UiWindow window;
        window.title = o.value(QStringLiteral("title")).toString();
        window.client = QRect(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt(),
                              o.value(QStringLiteral("width")).toInt(), o.value(QStringLiteral("height")).toInt());
        window.frame = rectOf(o.value(QStringLiteral("frame")).toArray());
        window.screen = rectOf(o.value(QStringLiteral("screen")).toArray());
        window.active = o.value(QStringLiteral("active")).toBool();
        window.focus = o.value(QStringLiteral("focus")).toInt(-1);
        window.focusMark = o.value(QStringLiteral("focusMark")).toString();
        for (const QJsonValue& v : o.value(QStringLiteral("items")).toArray()) {
            const QJsonObject i = v.toObject();
            UiItem item;
            item.index = i.value(QStringLiteral("i")).toInt();
            item.parent = i.value(QStringLiteral("p")).toInt(-1);
            item.type = i.value(QStringLiteral("type")).toString();
            item.base = i.value(QStringLiteral("base")).toString();
            item.name = i.value(QStringLiteral("name")).toString();
            item.kind = i.value(QStringLiteral("kind")).toString();
            item.text = i.value(QStringLiteral("text")).toString();
            item.accessibleName = i.value(QStringLiteral("a11y")).toString();
            item.role = i.value(QStringLiteral("role")).toString();
            item.rect = rectOf(i, "x", "y", "w", "h");
            item.paint = item.kind.isEmpty() ? item.rect : rectOf(i, "px", "py", "pw", "ph");
            item.opacity = i.value(QStringLiteral("opacity")).toDouble(1);
            item.z = i.value(QStringLiteral("z")).toDouble();
            item.clip = i.value(QStringLiteral("clip")).toBool();
            item.flickable = i.value(QStringLiteral("flick")).toBool();
            item.popup = i.value(QStringLiteral("popup")).toBool();
            item.tooltip = i.value(QStringLiteral("tooltip")).toBool();
            item.overlay = i.value(QStringLiteral("overlay")).toBool();
            item.truncated = i.value(QStringLiteral("truncated")).toBool();
            item.known = i.value(QStringLiteral("known")).toBool(true);
            item.focus = i.value(QStringLiteral("focus")).toBool();
            item.tabStop = i.value(QStringLiteral("tab")).toBool();
            item.busFocusable = i.value(QStringLiteral("busFocusable")).toBool();
            item.enabled = i.value(QStringLiteral("enabled")).toBool(true);
            item.elide = i.value(QStringLiteral("elide")).toInt();
            item.wrap = i.value(QStringLiteral("wrap")).toInt();
            if (item.index != window.items.size())
                return std::nullopt;
            window.items.append(item);
        }
        snapshot.windows.append(window);
    }
    return snapshot;
}

const UiWindow* UiSnapshot::window(const QString& title) const
{
    for (const UiWindow& window : windows) {
        if (window.title == title)
            return &window;
    }
    return nullptr;
}

QStringList controlsTabNeverReaches(const UiWindow& window)
{
    static const QStringList acting{QStringLiteral("Button"),      QStringLiteral("CheckBox"), QStringLiteral("RadioButton"),
                                    QStringLiteral("PageTab"),     QStringLiteral("ComboBox"), QStringLiteral("Link"),
                                    QStringLiteral("ButtonMenu"),  QStringLiteral("ButtonDropDown")};
    int topPopup = -1;
    for (const UiItem& item : window.items) {
        if (item.popup && !item.tooltip && window.shows(item))
            topPopup = item.index;
    }
    QStringList faults;
    for (const UiItem& item : window.items) {
        if (!acting.contains(item.role) || !item.busFocusable || item.accessibleName.trimmed().isEmpty() || !item.enabled || item.tabStop
            || !window.shows(item))
            continue;
        if (topPopup >= 0 && !window.descends(item, window.items[topPopup]))
            continue;
        faults << QStringLiteral("%1 is a control on the bus that Tab never reaches").arg(window.describe(item));
    }
    return faults;
}

QStringList layoutFaults(const UiWindow& window, const LayoutRules& rules)
{
    QStringList faults;
    const QRectF bounds(0, 0, window.client.width(), window.client.height());
    struct Shown {
        const UiItem* item;
        QRectF seen;
        int layer;
    };
    QList<Shown> texts;
    for (const UiItem& item : window.items) {
        if (item.index == 0 || item.overlay || item.opacity < kMinimumOpacity)
            continue;
        const bool isText = item.kind == QLatin1String("text") || item.kind == QLatin1String("glyph");
        const bool hasText = isText && !item.text.trimmed().isEmpty();
        if (!hasText && !isControl(item) && item.kind.isEmpty())
            continue;
        const Cuts cuts = cutsOf(window, item);
        const QRectF area = hasText ? item.paint : item.rect;
        const QRectF scrolled = area & cuts.scroll;
        if (scrolled.width() < 0.5 || scrolled.height() < 0.5)
            continue;  // scrolled out of sight
        if (!within(scrolled, bounds)) {
            faults << QStringLiteral("off the window: %1 at %2 in %3x%4")
                          .arg(window.describe(item), formatRect(scrolled))
                          .arg(window.client.width())
                          .arg(window.client.height());
            continue;
        }
        if (!within(scrolled, cuts.strict)) {
            faults << QStringLiteral("cut off: %1 at %2 by %3")
                          .arg(window.describe(item), formatRect(scrolled),
                               cuts.strictBy.isEmpty() ? QStringLiteral("the window") : cuts.strictBy);
            continue;
        }
        if (!hasText)
            continue;
        if (item.kind == QLatin1String("glyph") && !item.known)
            faults << QStringLiteral("no glyph: %1 names a symbol the icon font has no glyph for").arg(window.describe(item));
        if (item.kind == QLatin1String("text")) {
            const bool planned = std::any_of(rules.mayElide.begin(), rules.mayElide.end(),
                                             [&](const QString& pattern) { return matchesName(pattern, item.name); });
            if (item.truncated && !planned)
                faults << QStringLiteral("cut short: %1 shows less than its text").arg(window.describe(item));
            else if (!item.truncated && item.paint.width() > item.rect.width() + 1.5)
                faults << QStringLiteral("wider than its place: %1 needs %2 px, has %3")
                              .arg(window.describe(item))
                              .arg(std::lround(item.paint.width()))
                              .arg(std::lround(item.rect.width()));
            else if (!item.truncated && item.rect.height() > 0 && item.paint.height() > item.rect.height() + 2)
                faults << QStringLiteral("taller than its place: %1 needs %2 px, has %3")
                              .arg(window.describe(item))
                              .arg(std::lround(item.paint.height()))
                              .arg(std::lround(item.rect.height()));
        }
        texts.append({&item, scrolled & cuts.strict, layerOf(window, item)});
    }
    // Text over text within one layer (a popup covers what lies below it).
    for (qsizetype a = 0; a < texts.size(); ++a) {
        for (qsizetype b = a + 1; b < texts.size(); ++b) {
            const Shown& first = texts[a];
            const Shown& second = texts[b];
            if (first.layer != second.layer || window.descends(*second.item, *first.item) || window.descends(*first.item, *second.item))
                continue;
            const QRectF common = first.seen & second.seen;
            if (common.width() > 1.5 && common.height() > 1.5)
                faults << QStringLiteral("overlapping: %1 and %2 share %3")
                              .arg(window.describe(*first.item), window.describe(*second.item), formatRect(common));
        }
    }
    return faults;
}

QStringList qmlWarnings(const QString& log)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((\.qml:\d+)|(^QML \w+)|(\bqt\.qml\.\w+)|(Binding loop detected)|(QQmlComponent: )|(QQmlExpression: ))"));
    QStringList out;
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        if (pattern.match(line).hasMatch())
            out << line.trimmed();
    }
    return out;
}

namespace {

std::optional<UiSnapshot> askInspectionSocket(const QString& socketPath, const char* request)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(2000))
        return std::nullopt;
    socket.write(request);
    socket.flush();
    QByteArray answer;
    while (!answer.endsWith('\n')) {
        if (!socket.waitForReadyRead(10000) && socket.bytesAvailable() == 0)
            break;
        answer += socket.readAll();
    }
    return UiSnapshot::fromJson(answer);
}

// The summary workspace's window is drawn by a process of its own, which answers beside the
// application, at the same path followed by ".workspace", while it runs.
std::optional<UiSnapshot> askApplication(const QString& socketPath, const char* request)
{
    std::optional<UiSnapshot> snapshot = askInspectionSocket(socketPath, request);
    if (snapshot && QFileInfo::exists(socketPath + QStringLiteral(".workspace"))) {
        if (const std::optional<UiSnapshot> view = askInspectionSocket(socketPath + QStringLiteral(".workspace"), request))
            snapshot->windows.append(view->windows);
    }
    return snapshot;
}

}  // namespace

std::optional<UiSnapshot> UiSnapshot::describe(const QString& socketPath)
{
    return askApplication(socketPath, "describe\n");
}

std::optional<UiSnapshot> UiSnapshot::listWindows(const QString& socketPath)
{
    return askApplication(socketPath, "windows\n");
}

std::optional<UiSnapshot> UiSnapshot::lookAtFocus(const QString& socketPath)
{
    return askApplication(socketPath, "focus\n");
}

QString UiSnapshot::windowText(const QString& socketPath, const QString& title)
{
    const auto snapshot = describe(socketPath);
    const UiWindow* shown = snapshot ? snapshot->window(title) : nullptr;
    QStringList texts;
    if (shown) {
        for (const UiItem& item : shown->items) {
            if (!item.text.isEmpty())
                texts.append(item.text);
        }
    }
    return texts.join(QLatin1Char('\n'));
}

}  // namespace ploxen::test
