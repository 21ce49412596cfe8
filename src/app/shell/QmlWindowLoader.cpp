/*
 * Turns a QML resource into a window owned by the caller, or into an error text when loading,
 * creation or the type check fails.
 */
#include "app/shell/QmlWindowLoader.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

// The resources live in a static library: without a reference from code the linker would drop them.
static void initShellWindowResources()
{
    // Kept outside the ploxen namespace, because Q_INIT_RESOURCE does not work inside one.
    Q_INIT_RESOURCE(ShellWindows);
    Q_INIT_RESOURCE(MeetingViews);
}

namespace ploxen {

QUrl shellQmlUrl(const QString& fileName)
{
    // The static initialiser registers the resources on the first call only.
    static const bool registered = (initShellWindowResources(), true);
    Q_UNUSED(registered);
    return QUrl(QStringLiteral("qrc:/qml/") + fileName);
}

Result<std::unique_ptr<QQuickWindow>, QString> loadQmlWindow(QQmlEngine& engine, const QUrl& url, const QVariantMap& initialProperties)
{
    QQmlComponent component(&engine, url, QQmlComponent::PreferSynchronous);
    if (component.isError())
        return failure(component.errorString().trimmed());
    std::unique_ptr<QObject> object(component.createWithInitialProperties(initialProperties));
    if (!object)
        return failure(component.errorString().trimmed());
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    if (!window)
        return failure(QStringLiteral("%1 does not describe a window").arg(url.toString()));
    // Ownership is given up only after the cast succeeded; on the earlier return the unique_ptr
    // deletes the object.
    object.release();
    return std::unique_ptr<QQuickWindow>(window);
}

}  // namespace ploxen
