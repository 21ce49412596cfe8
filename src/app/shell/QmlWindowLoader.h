#pragma once

#include "platform/Result.h"

#include <QString>
#include <QUrl>

#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace ploxen {

// Makes a window from a QML file of the application's resources whose root is a Window. The
// caller owns the window; `engine` must outlive it.
Result<std::unique_ptr<QQuickWindow>, QString> loadQmlWindow(QQmlEngine& engine, const QUrl& url);

// The resource address of one of the shell's QML files, e.g. "MainWindow.qml".
QUrl shellQmlUrl(const QString& fileName);

}  // namespace ploxen
