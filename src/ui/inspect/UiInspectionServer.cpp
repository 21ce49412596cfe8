#include "ui/inspect/UiInspectionServer.h"

#include "ui/inspect/QuickItemInspector.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace ploxen {

UiInspectionServer::UiInspectionServer(QObject* parent)
    : QObject(parent)
    , server_(new QLocalServer(this))
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &UiInspectionServer::answer);
}

UiInspectionServer::~UiInspectionServer() = default;

bool UiInspectionServer::listen(const QString& path)
{
    QLocalServer::removeServer(path);
    return server_->listen(path);
}

QString UiInspectionServer::errorString() const
{
    return server_->errorString();
}

void UiInspectionServer::answer()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray request = socket->readLine().trimmed();
            socket->readAll();
            // Described when asked, so the answer is the screen as it is now.
            socket->write(request == "windows" ? QuickItemInspector::listVisibleWindows()
                          : request == "focus" ? QuickItemInspector::describeFocus()
                                               : QuickItemInspector::describeVisibleWindows());
            socket->write("\n");
            socket->disconnectFromServer();
        });
    }
}

}  // namespace ploxen
