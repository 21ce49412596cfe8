/*
 * Delivers a text-editing action by walking from the focused object through its parents, then to
 * the focus window and the application, until one has a callable method of that name. The focus
 * object is also probed to tell whether it handles editing shortcuts itself. No state is kept:
 * focus is read from Qt on each call.
 */
#include "platform/ResponderChain.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QMetaMethod>
#include <QWindow>

namespace ploxen {

namespace {

// The text editors of Qt's widgets and of Qt Quick, named so that neither module is needed here.
constexpr const char* kResponderChainTextEditorClasses[] = {"QLineEdit", "QTextEdit", "QPlainTextEdit", "QAbstractSpinBox",
                                                            "QQuickTextInput", "QQuickTextEdit"};

bool responderChainTakes(QObject* object, const QByteArray& method)
{
    const QMetaObject* meta = object->metaObject();
    // Lookup is by exact signature, so "copy" is searched as "copy()", inherited methods included,
    // and a method that needs arguments is not found.
    const int index = meta->indexOfMethod(QByteArray(method + "()").constData());
    if (index < 0)
        return false;
    const QMetaMethod found = meta->method(index);
    // Signals are public in Qt, so without the type check an object with a signal of this name
    // would emit it and end the walk.
    if (found.access() != QMetaMethod::Public || found.methodType() == QMetaMethod::Signal)
        return false;
    return found.invoke(object, Qt::DirectConnection);
}

}  // namespace

bool QtResponderChain::isApplicationActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool QtResponderChain::focusOwnsTextEditingShortcuts() const
{
    return responderOwnsTextEditingShortcut(QGuiApplication::focusObject());
}

bool QtResponderChain::sendAction(const QString& selector)
{
    QObject* first = QGuiApplication::focusObject();
    if (!first)
        first = QGuiApplication::focusWindow();
    return sendActionFrom(first ? first : QCoreApplication::instance(), selector);
}

bool QtResponderChain::responderOwnsTextEditingShortcut(QObject* responder)
{
    if (!responder)
        return false;
    for (const char* name : kResponderChainTextEditorClasses) {
        if (responder->inherits(name))
            return true;
    }
    if (QString::fromLatin1(responder->metaObject()->className()).contains(QLatin1String("WebEngine")))
        return true;
    // An object not matched by class name is asked whether it accepts input-method text; an
    // unanswered query holds an invalid variant, which reads as false.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(responder, &query);
    return query.value(Qt::ImEnabled).toBool();
}

bool QtResponderChain::sendActionFrom(QObject* first, const QString& selector)
{
    // One trailing colon goes: "copy:" becomes "copy", "copy" stays as it is, and ":" leaves
    // nothing to send.
    QByteArray method = selector.toLatin1();
    if (method.endsWith(':'))
        method.chop(1);
    if (method.isEmpty())
        return false;
    QObject* window = nullptr;
    for (QObject* object = first; object; object = object->parent()) {
        if (!window && object->isWindowType())
            window = object;
        if (responderChainTakes(object, method))
            return true;
    }
    // The focus window comes next when the chain did not pass through it, then the application.
    QWindow* focusWindow = QGuiApplication::focusWindow();
    if (!window && focusWindow && responderChainTakes(focusWindow, method))
        return true;
    QObject* application = QCoreApplication::instance();
    // An application that started the chain has already been asked by the loop.
    return application && first != application && responderChainTakes(application, method);
}

}  // namespace ploxen
