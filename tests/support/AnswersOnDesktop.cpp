/*
 * Reads answers back through the desktop's history and sets the socket variable in its
 * environment.
 */
#include "support/AnswersOnDesktop.h"

#include "support/EventLoop.h"
#include "ui/inspect/UiInspectionServer.h"

#include <QJsonObject>

using namespace std::chrono_literals;

namespace ploxen::test {

QString newestAnswer(const PloxenOnDesktop& desktop)
{
    const QList<QJsonObject> history = desktop.historyEntries();
    return history.isEmpty() ? QString() : history.first().value(QStringLiteral("text")).toString();
}

bool sayAndHear(PloxenOnDesktop& desktop, const QString& words, const QString& answer)
{
    // The wait starts only if the words were said, and it checks just the newest entry, so an
    // older entry that already starts with `answer` passes at once.
    return desktop.sayAsAiCommand(words) && waitUntil([&] { return newestAnswer(desktop).startsWith(answer); }, 30s);
}

QString inspectWindows(PloxenOnDesktop& desktop)
{
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    return socket;
}

}  // namespace ploxen::test
