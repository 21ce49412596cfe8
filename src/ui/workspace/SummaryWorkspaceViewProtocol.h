#pragma once

// The lines the summary workspace's window controller and its view process exchange: one compact
// JSON object a line, over the view process's standard input (commands, "op") and output (events,
// "ev"). Only the application that started the view process holds its pipes.
//
// Commands: "look" {light}, "title" {text}, "loadPage", "fallback" {html}, "run" and "evaluate"
// {token, script}, "show" {area: where to place the window, when the application knows it;
// takesKeyboard: whether it comes up with the keyboard, true unless said}, "hide", "quit".
// Events: "viewFailed" {error}, "pageUnavailable" {what: "folder" or "page", path}, "visible"
// {visible}, "active" {active: the window has the keyboard}, "navigationFinished" {url}, "navigationFailed" {url, error}, "navigationRefused"
// {url}, "scriptFinished" {token, result}, "posted" {body: what the page posted, unread}.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMargins>
#include <QRect>

#include <algorithm>

#include <optional>

namespace ploxen::SummaryWorkspaceViewProtocol {

inline const QString pageURL = QStringLiteral("summary-workspace://app/summary-workspace.html");
// The fallback page is served from memory under the scheme: a page given as a string would fail
// above 2 MB, and a failing fallback must not try to show itself again.
inline const QString fallbackPath = QStringLiteral("/.fallback");

inline QByteArray line(const QJsonObject& message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

// Splits the complete lines off the front of `buffer`; what is left is the start of a line still
// arriving. A line that is not a JSON object is dropped.
inline QList<QJsonObject> takeMessages(QByteArray& buffer)
{
    QList<QJsonObject> messages;
    qsizetype start = 0;
    for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n', start)) {
        const QJsonDocument document = QJsonDocument::fromJson(buffer.mid(start, end - start));
        if (document.isObject())
            messages.append(document.object());
        start = end + 1;
    }
    buffer.remove(0, start);
    return messages;
}

inline QJsonObject areaValue(const QRect& area)
{
    return QJsonObject{{QStringLiteral("x"), area.x()},
                       {QStringLiteral("y"), area.y()},
                       {QStringLiteral("width"), area.width()},
                       {QStringLiteral("height"), area.height()}};
}

inline std::optional<QRect> areaOf(const QJsonValue& value)
{
    const QJsonObject area = value.toObject();
    const QRect rect(area.value(QStringLiteral("x")).toInt(), area.value(QStringLiteral("y")).toInt(),
                     area.value(QStringLiteral("width")).toInt(), area.value(QStringLiteral("height")).toInt());
    if (area.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    return rect;
}

// The window's own area in `area` (a screen's usable area): 800 x 900 where that fits, else what
// there is, centred, with its window-manager frame (`frame`) inside the area too. A 900-high
// window would otherwise hang over the top of a 768- or 800-high screen, its title bar out of
// reach.
inline QRect windowPlacement(const QRect& area, const QMargins& frame)
{
    const int width = std::min(800, area.width() - frame.left() - frame.right());
    const int height = std::min(900, area.height() - frame.top() - frame.bottom());
    const int x = std::max(area.left() + frame.left(), area.center().x() - width / 2);
    const int y = std::max(area.top() + frame.top(), area.center().y() - height / 2);
    return QRect(x, y, width, height);
}

}  // namespace ploxen::SummaryWorkspaceViewProtocol
