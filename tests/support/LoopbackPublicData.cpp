/*
 * Keeps a test process's public data requests on this machine in two layers: environment variables
 * replace the services' hosts, and a watcher on the fetch judges the address it is given. Both
 * ways of setting the variables go through one list, so a variable added there reaches this
 * process and any environment passed in.
 */
#include "support/LoopbackPublicData.h"

#include "research/FinanceAnswerService.h"
#include "research/PublicDataFetch.h"
#include "research/ResearchService.h"
#include "research/WeatherAnswerService.h"

#include <gtest/gtest.h>

#include <QHostAddress>

namespace ploxen::test {

namespace {

bool isOnThisMachine(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace

QStringList publicDataHostVariables()
{
    return {QString::fromLatin1(ResearchService::kHostOverrideVariable), QString::fromLatin1(FinanceQuoteService::kHostOverrideVariable),
            QString::fromLatin1(WeatherAnswerService::kHostOverrideVariable)};
}

QUrl nowhereOnLoopback()
{
    // The discard port: no test server binds it.
    return QUrl(QStringLiteral("http://127.0.0.1:9"));
}

void pointPublicDataAt(QProcessEnvironment& environment, const QUrl& base)
{
    for (const QString& variable : publicDataHostVariables())
        environment.insert(variable, base.toString());
}

void keepPublicDataOnLoopback()
{
    for (const QString& variable : publicDataHostVariables())
        qputenv(variable.toLatin1().constData(), nowhereOnLoopback().toString().toUtf8());
    PublicDataFetch::setAddressWatcher([](const QUrl& url) {
        if (isOnThisMachine(url))
            return true;
        ADD_FAILURE() << "a fetch asked a host off this machine: " << url.host().toStdString() << url.path().toStdString();
        return false;
    });
}

}  // namespace ploxen::test
