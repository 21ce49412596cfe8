#include "research/ResearchMapPreviewSnapshotter.h"

#include "platform/Async.h"
#include "platform/Scheduler.h"

#include <QStringList>

namespace ploxen {

QString ResearchMapPreviewError::typeName() const
{
    switch (kind) {
    case Kind::locationNotFound:
    case Kind::mapServiceUnavailable: return QStringLiteral("PreviewError");
    case Kind::exceeded: return QStringLiteral("ResearchMapPreviewTimeoutError");
    case Kind::cancelled: break;
    }
    return QStringLiteral("CancellationError");
}

namespace ResearchMapPreviewTimeout {

QCoro::Task<ResearchMapPreviewResult> value(Scheduler& scheduler, Duration limit,
                                            std::function<QCoro::Task<ResearchMapPreviewResult>(CancellationToken)> operation,
                                            CancellationToken caller)
{
    using Kind = ResearchMapPreviewError::Kind;
    if (caller.isCancelled())
        co_return ResearchMapPreviewResult(failure(ResearchMapPreviewError{Kind::cancelled}));
    const CancellationToken own = caller.child();
    QCoro::Task<ResearchMapPreviewResult> running = operation(own);
    Awaited<ResearchMapPreviewResult> raced = co_await withDeadline(std::move(running), scheduler, limit, caller);
    // A caller that went away gets its cancellation, even from an operation that ended on it.
    if (caller.isCancelled())
        co_return ResearchMapPreviewResult(failure(ResearchMapPreviewError{Kind::cancelled}));
    if (raced.completed())
        co_return std::move(*raced.value);
    // The operation lost: it stops at its next await, and its late result is dropped.
    own.cancel();
    if (raced.status == AwaitStatus::TimedOut)
        co_return ResearchMapPreviewResult(failure(ResearchMapPreviewError{Kind::exceeded}));
    if (raced.status == AwaitStatus::Cancelled)
        co_return ResearchMapPreviewResult(failure(ResearchMapPreviewError{Kind::cancelled}));
    co_return ResearchMapPreviewResult(failure(ResearchMapPreviewError{Kind::mapServiceUnavailable}));
}

}  // namespace ResearchMapPreviewTimeout

namespace ResearchMapPreviewSnapshotter {

namespace {

// No map search and no snapshotter exist here.
QCoro::Task<ResearchMapPreviewResult> loadFromMapService(QString, CancellationToken)
{
    co_return ResearchMapPreviewResult(failure(ResearchMapPreviewError{ResearchMapPreviewError::Kind::mapServiceUnavailable}));
}

}  // namespace

QString caption(const MapItem& item, const QString& fallback)
{
    const QString name = item.name.value_or(QString()).trimmed();
    const QString title = name.isEmpty() ? fallback : name;
    QStringList places;
    for (const std::optional<QString>& place : {item.locality, item.administrativeArea, item.country}) {
        if (place && !place->isEmpty() && !places.contains(*place))
            places.append(*place);
    }
    return places.isEmpty() ? title : title + QString::fromUtf8(" · ") + places.join(QStringLiteral(", "));
}

QCoro::Task<ResearchMapPreviewResult> load(QString query, CancellationToken cancel)
{
    return ResearchMapPreviewTimeout::value(
        Scheduler::main(), ResearchMapPreviewTimeout::kLimit,
        [query = std::move(query)](CancellationToken own) { return loadFromMapService(query, std::move(own)); }, std::move(cancel));
}

ResearchMapPreviewLoader liveLoader()
{
    return [](QString query, CancellationToken cancel) { return load(std::move(query), std::move(cancel)); };
}

}  // namespace ResearchMapPreviewSnapshotter

}  // namespace ploxen
