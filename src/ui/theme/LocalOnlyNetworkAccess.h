#pragma once

// The network access of every QML engine: views load from the application's resources, local
// files and data URLs (the images the application draws itself, such as an application's icon,
// whose bytes are in the address) only. A request to any other scheme (http, https, ftp, ...)
// fails at once without leaving the process, so no image, script or rich text a view shows can
// reach a host, whatever text reaches the view.

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>

namespace ploxen {

class LocalOnlyNetworkAccessManager final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    // Whether a view may load `url`: qrc, file and data only.
    static bool allows(const QUrl& url);

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* outgoingData) override;
};

class LocalOnlyNetworkAccessManagerFactory final : public QQmlNetworkAccessManagerFactory {
public:
    // One for every engine of the process; engines do not own their factory.
    static LocalOnlyNetworkAccessManagerFactory& shared();
    // Called by the engines on their loader threads too.
    QNetworkAccessManager* create(QObject* parent) override;
};

}  // namespace ploxen
