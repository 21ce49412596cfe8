#pragma once

// A network manager whose requests reach no server: each reply waits until the test answers it,
// as a reply waits for a server that has not answered yet. An answer finishes the reply as Qt's
// own do, its end handed to whoever awaits it queued (a coroutine on its finished signal hears it
// at the event loop's next turn), so a test can stop where the application quits: the answer in,
// its end not yet heard, and no turn of the loop to come.

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace ploxen::test {

class HeldNetwork final : public QNetworkAccessManager {
public:
    class Reply final : public QNetworkReply {
    public:
        Reply(Operation operation, const QNetworkRequest& request, QObject* parent);

        // The server's answer: `status` and `body`, and the reply finished.
        void answer(int status, const QByteArray& body = {});
        // Finishes as cancelled, as a reply of Qt's own does.
        void abort() override;
        qint64 bytesAvailable() const override;

    protected:
        qint64 readData(char* data, qint64 maxSize) override;

    private:
        QByteArray body_;
        qint64 read_ = 0;
    };

    // Every reply made so far, in order (none once deleted).
    QList<QPointer<Reply>> replies() const { return replies_; }

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    QList<QPointer<Reply>> replies_;
};

}  // namespace ploxen::test
