#pragma once

// Answers "what do the windows show" over a local socket, for the layout checks of the desktop
// tests: a client connects, sends one line, and reads one line of JSON (the description of
// QuickItemInspector; only the windows without their items when the line is "windows", and with
// a mark of the focused item when it is "focus") before the server closes the connection. It only reads; it never clicks,
// types or changes anything. The socket is the caller's path, reachable by this user only. Main
// thread only.

#include <QObject>
#include <QString>

class QLocalServer;

namespace ploxen {

// The environment variable naming the socket; honoured only under the automation switch.
inline const QString kUiInspectionSocketVariable = QStringLiteral("PLOXEN_QA_UI_INSPECTION_SOCKET");

class UiInspectionServer final : public QObject {
    Q_OBJECT
public:
    explicit UiInspectionServer(QObject* parent = nullptr);
    ~UiInspectionServer() override;

    // Listens at `path` (a stale socket file there is replaced); false when it cannot.
    bool listen(const QString& path);
    QString errorString() const;

private:
    void answer();

    QLocalServer* server_;
};

}  // namespace ploxen
