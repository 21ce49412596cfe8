#pragma once

// The lines the summary workspace's window controller and its view process exchange: one compact
// JSON object a line, over the view process's standard input (commands, "op") and output (events,
// "ev"). Only the application that started the view process holds its pipes.
//
// Commands: "look" {light}, "title" {text}, "loadPage", "fallback" {html}, "run" and "evaluate"
// {token, script}, "show", "hide", "quit".
// Events: "viewFailed" {error}, "pageUnavailable" {what: "folder" or "page", path}, "visible"
// {visible}, "navigationFinished" {url}, "navigationFailed" {url, error}, "navigationRefused"
// {url}, "scriptFinished" {token, result}, "posted" {body: what the page posted, unread}.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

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

}  // namespace ploxen::SummaryWorkspaceViewProtocol
