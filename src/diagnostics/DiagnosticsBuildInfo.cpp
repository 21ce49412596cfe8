/*
 * One process-wide record lives behind a mutex; current() copies it out while the lock is held, so
 * a reader cannot see a half-finished setCurrent().
 */
#include "diagnostics/DiagnosticsBuildInfo.h"

#include <QMutex>
#include <QMutexLocker>

namespace ploxen {

namespace {

QMutex& buildInfoMutex()
{
    static QMutex mutex;
    return mutex;
}

DiagnosticsBuildInfo& buildInfo()
{
    static DiagnosticsBuildInfo info;
    return info;
}

}  // namespace

DiagnosticsBuildInfo DiagnosticsBuildInfo::current()
{
    QMutexLocker lock(&buildInfoMutex());
    return buildInfo();
}

void DiagnosticsBuildInfo::setCurrent(const DiagnosticsBuildInfo& info)
{
    QMutexLocker lock(&buildInfoMutex());
    buildInfo() = info;
}

}  // namespace ploxen
