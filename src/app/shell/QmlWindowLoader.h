#pragma once

#include "platform/Result.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace ploxen {

// Makes a window from a QML file of the application's resources whose root is a Window, with
// `initialProperties` set as it is made. The caller owns the window; `engine` must outlive it.
Result<std::unique_ptr<QQuickWindow>, QString> loadQmlWindow(QQmlEngine& engine, const QUrl& url,
                                                             const QVariantMap& initialProperties = {});

// The resource address of one of the shell's QML files, e.g. "SettingsView.qml".
QUrl shellQmlUrl(const QString& fileName);

}  // namespace ploxen
