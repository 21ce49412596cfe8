#include "platform/BrowserPage.h"

#include <deque>
#include <utility>

namespace ploxen {

namespace {

bool isDocumentRole(const QString& role)
{
    return role == QLatin1String("document web") || role == QLatin1String("document frame");
}

QString documentAddress(const QHash<QString, QString>& attributes)
{
    for (const char* key : {"DocURL", "URI"}) {
        const QString address = attributes.value(QString::fromLatin1(key)).trimmed();
        if (!address.isEmpty())
            return address;
    }
    return {};
}

bool hasState(const Accessibility& ax, const AccessibleElement& element, AccessibleState state)
{
    const auto states = ax.states(element);
    return states && states->has(state);
}

std::optional<AccessibleElement> browserWindow(const Accessibility& ax, qint64 pid, const std::optional<QString>& windowTitle)
{
    const QList<AccessibleElement> windows = ax.windows(pid);
    for (const AccessibleElement& window : windows) {
        if (hasState(ax, window, AccessibleState::active))
            return window;
    }
    if (windowTitle && !windowTitle->trimmed().isEmpty()) {
        for (const AccessibleElement& window : windows) {
            if (ax.name(window).value_or(QString()).trimmed() == windowTitle->trimmed())
                return window;
        }
    }
    for (const AccessibleElement& window : windows) {
        if (hasState(ax, window, AccessibleState::showing))
            return window;
    }
    return std::nullopt;
}

}  // namespace

std::optional<BrowserPage> frontBrowserPage(const Accessibility& ax, qint64 pid, const std::optional<QString>& windowTitle)
{
    const std::optional<AccessibleElement> window = browserWindow(ax, pid, windowTitle);
    if (!window)
        return std::nullopt;
    // Asked first: Chromium lists the window's children only after it.
    ax.attributes(*window);

    struct Found {
        AccessibleElement element;
        QString address;
        QHash<QString, QString> attributes;
    };
    std::optional<Found> front;
    std::optional<QString> selectedTab;
    std::deque<AccessibleElement> queue{*window};
    int budget = browserPageElementBudget;
    while (!queue.empty() && budget-- > 0) {
        const AccessibleElement element = queue.front();
        queue.pop_front();
        const QString role = ax.role(element).value_or(QString());
        if (isDocumentRole(role)) {
            // A document is never walked into: its content is the page, not the browser.
            if (!hasState(ax, element, AccessibleState::showing))
                continue;
            const QHash<QString, QString> attributes = ax.documentAttributes(element).value_or(QHash<QString, QString>{});
            const QString address = documentAddress(attributes);
            if (address.isEmpty())
                continue;
            // Of two showing pages (a split view), the one with the focus.
            const bool focused = hasState(ax, element, AccessibleState::focused);
            if (!front || focused)
                front = Found{element, address, attributes};
            if (focused)
                break;
            continue;
        }
        if (role == QLatin1String("page tab") && !selectedTab && hasState(ax, element, AccessibleState::selected))
            selectedTab = ax.name(element);
        for (const AccessibleElement& child : ax.children(element).value_or(QList<AccessibleElement>{}))
            queue.push_back(child);
    }
    if (!front)
        return std::nullopt;
    // Chromium names the page in its document, Firefox only on its tab.
    QString title = front->attributes.value(QStringLiteral("Title")).trimmed();
    if (title.isEmpty())
        title = ax.name(front->element).value_or(QString()).trimmed();
    if (title.isEmpty())
        title = selectedTab.value_or(QString()).trimmed();
    return BrowserPage{front->address, title};
}

}  // namespace ploxen
