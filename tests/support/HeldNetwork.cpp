#include "support/HeldNetwork.h"

#include <cstring>

namespace ploxen::test {

HeldNetwork::Reply::Reply(Operation operation, const QNetworkRequest& request, QObject* parent)
    : QNetworkReply(parent)
{
    setOperation(operation);
    setRequest(request);
    setUrl(request.url());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void HeldNetwork::Reply::answer(int status, const QByteArray& body)
{
    if (isFinished())
        return;
    body_ = body;
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
    setFinished(true);
    if (!body_.isEmpty())
        Q_EMIT readyRead();
    Q_EMIT finished();
}

void HeldNetwork::Reply::abort()
{
    if (isFinished())
        return;
    setError(OperationCanceledError, QStringLiteral("Operation canceled"));
    setFinished(true);
    Q_EMIT errorOccurred(OperationCanceledError);
    Q_EMIT finished();
}

qint64 HeldNetwork::Reply::bytesAvailable() const
{
    return body_.size() - read_ + QNetworkReply::bytesAvailable();
}

qint64 HeldNetwork::Reply::readData(char* data, qint64 maxSize)
{
    const qint64 count = std::min<qint64>(maxSize, body_.size() - read_);
    if (count <= 0)
        return isFinished() ? -1 : 0;
    std::memcpy(data, body_.constData() + read_, size_t(count));
    read_ += count;
    return count;
}

QNetworkReply* HeldNetwork::createRequest(Operation operation, const QNetworkRequest& request, QIODevice*)
{
    auto* reply = new Reply(operation, request, this);
    replies_.append(reply);
    return reply;
}

}  // namespace ploxen::test
