/*
 * Loads a map snapshot for one query and gives the view its state, caption and image. appear()
 * starts a load, and loadPreview() awaits the loader and writes the result back only if its token
 * and generation are still current; disappear() and setRequest() make a running load stale through
 * the same two members. openMap() works in each state, with the loaded viewport in the link when
 * there is one.
 */
#include "ui/research/ResearchMapPreviewCard.h"

#include "platform/Async.h"
#include "platform/Log.h"

#include <QBuffer>
#include <QPainter>
#include <QPointer>

namespace ploxen {

namespace {

LogLine mapLog(LogLevel level = LogLevel::Info)
{
    return LogLine(QStringLiteral("[Ploxen][RESEARCH_MAP]"), QStringLiteral("🗺️"), level);
}

// The software renderer clips no item to a rounded shape, so the snapshot's own corners are cut
// to the map area's radius (the card is about as wide as the snapshot).
QImage withRoundedCorners(const QImage& image)
{
    constexpr qreal kCornerRadius = 8;
    // A format with alpha, so that the corners can be transparent even when the snapshot itself
    // has no alpha channel.
    QImage rounded(image.size(), QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The image is the brush, so filling the rounded rectangle paints it only inside the curve,
    // with smoothed edges.
    painter.setBrush(QBrush(image));
    painter.drawRoundedRect(QRectF(rounded.rect()), kCornerRadius, kCornerRadius);
    painter.end();
    return rounded;
}

// Empty for a null image or when encoding fails. PNG keeps the transparent corners, which a format
// without alpha would lose.
QString dataAddress(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !withRoundedCorners(image).save(&buffer, "PNG"))
        return {};
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

}  // namespace

// Nothing is loaded here; the card stays in `loading` until appear() starts a load.
ResearchMapPreviewCard::ResearchMapPreviewCard(ResearchMapPreviewRequest request, std::function<void(const QUrl&)> onOpen,
                                               ResearchMapPreviewLoader loader, QObject* parent)
    : QObject(parent),
      request_(std::move(request)),
      onOpen_(std::move(onOpen)),
      loader_(loader ? std::move(loader) : ResearchMapPreviewSnapshotter::liveLoader())
{
}

ResearchMapPreviewCard::~ResearchMapPreviewCard()
{
    // The load is a detached coroutine and can outlast the card, so it is called off here; its
    // QPointer then keeps it from touching the dead card.
    running_.cancel();
}

void ResearchMapPreviewCard::appear()
{
    running_.cancel();
    // The new load needs its own token, as the old one has just been cancelled.
    running_ = CancellationToken();
    state_ = LoadState::loading;
    preview_.reset();
    snapshotSource_.clear();
    Q_EMIT changed();
    startDetached(loadPreview(++generation_, running_), QStringLiteral("map preview load"));
}

// The state is left as it was and no signal goes out; the next appear() starts again from
// `loading`.
void ResearchMapPreviewCard::disappear()
{
    running_.cancel();
    ++generation_;
}

void ResearchMapPreviewCard::setRequest(ResearchMapPreviewRequest request)
{
    // An equal request neither restarts nor disturbs a load under way.
    if (request == request_)
        return;
    request_ = std::move(request);
    appear();
}

QCoro::Task<void> ResearchMapPreviewCard::loadPreview(quint64 generation, CancellationToken cancel)
{
    QPointer<ResearchMapPreviewCard> self(this);
    // Copied before the await, during which request_ may change or the card may be destroyed.
    const QString query = request_.query;
    // Named first: GCC 12 mishandles a task temporary in an expression with co_await (platform/Async.h).
    QCoro::Task<ResearchMapPreviewResult> loading = loader_(query, cancel);
    ResearchMapPreviewResult loaded = co_await std::move(loading);
    // Applied only while this load is still the card's own.
    if (!self || cancel.isCancelled() || generation != generation_)
        co_return;
    if (loaded.ok()) {
        preview_ = std::move(loaded).value();
        // Encoded once per load and kept, so reading snapshotSource() does not encode the image
        // again.
        snapshotSource_ = dataAddress(preview_->image);
        state_ = LoadState::loaded;
        mapLog().text(QStringLiteral("state=loaded queryChars=%1 zoom=%2").arg(query.size()).arg(preview_->viewport.zoomLevel));
        Q_EMIT changed();
        co_return;
    }
    if (loaded.error().kind == ResearchMapPreviewError::Kind::cancelled)
        co_return;
    state_ = LoadState::failed;
    // The log line carries the query's length, not its text.
    mapLog(LogLevel::Warning).text(QStringLiteral("state=failed queryChars=%1 error=%2").arg(query.size()).arg(loaded.error().typeName()));
    Q_EMIT changed();
}

void ResearchMapPreviewCard::openMap()
{
    // Without a loaded snapshot the link is built from the query alone.
    const bool loaded = state_ == LoadState::loaded && preview_;
    const std::optional<QUrl> link =
        ResearchMapPreviewPolicy::googleMapsURL(request_.query, loaded ? std::optional(preview_->viewport) : std::nullopt);
    if (!link)
        return;
    const QString host = link->host().isEmpty() ? QStringLiteral("none") : link->host();
    mapLog().text(QStringLiteral("event=open state=%1 host=%2 path=%3")
                      .arg(loaded ? QStringLiteral("loaded_viewport") : QStringLiteral("fallback_search"), host, link->path()));
    if (onOpen_)
        onOpen_(*link);
}

QString ResearchMapPreviewCard::stateName() const
{
    // There is no default case, so a compiler can point out a newly added state; `loading` breaks
    // out to the final return.
    switch (state_) {
    case LoadState::loaded: return QStringLiteral("loaded");
    case LoadState::failed: return QStringLiteral("failed");
    case LoadState::loading: break;
    }
    return QStringLiteral("loading");
}

QString ResearchMapPreviewCard::caption() const
{
    switch (state_) {
    case LoadState::loaded: return preview_ ? preview_->caption : request_.query;
    case LoadState::failed: return request_.query + QString::fromUtf8(" · Open the full map for details");
    case LoadState::loading: break;
    }
    return request_.query;
}

QString ResearchMapPreviewCard::snapshotSource() const
{
    return state_ == LoadState::loaded ? snapshotSource_ : QString();
}

QString ResearchMapPreviewCard::legalLink() const
{
    const std::optional<QUrl> legal = ResearchMapPreviewPolicy::appleMapsLegalURL();
    return state_ == LoadState::loaded && legal ? legal->toString() : QString();
}

}  // namespace ploxen
