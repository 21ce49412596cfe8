#include "research/ResearchMapPreviewSnapshotter.h"

#include "platform/Async.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"
#include "research/PublicDataFetch.h"
#include "research/ResearchService.h"
#include "research/ResearchSourceRequest.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPainter>
#include <QProcessEnvironment>
#include <QStringList>

#include <cmath>
#include <map>
#include <numbers>

namespace ploxen {

QString ResearchMapPreviewError::typeName() const
{
    switch (kind) {
    case Kind::locationNotFound: return QStringLiteral("PreviewError");
    case Kind::mapServiceFailed: return QStringLiteral("PublicDataFetchError");
    case Kind::unreadableReply: return QStringLiteral("DecodingError");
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
    co_return ResearchMapPreviewResult(failure(ResearchMapPreviewError{Kind::mapServiceFailed}));
}

}  // namespace ResearchMapPreviewTimeout

namespace ResearchMapPreviewSnapshotter {

namespace {

using Kind = ResearchMapPreviewError::Kind;
template <typename T>
using Fallible = Result<T, ResearchMapPreviewError>;

constexpr int kTileSize = 256;
constexpr double kMetersPerDegreeLatitude = 111320;
// The Web Mercator grid ends here; the poles are not on it.
constexpr double kMaximumMercatorLatitude = 85.0511287798;
// Longer than the whole load may take: a service that stops answering is the race's to end, so
// the card learns that time ran out.
constexpr auto kFetchIdleTimeout =
    std::chrono::duration_cast<std::chrono::milliseconds>(ResearchMapPreviewTimeout::kLimit) + std::chrono::seconds(5);

ResearchMapPreviewError error(Kind kind)
{
    return ResearchMapPreviewError{kind};
}

std::optional<QString> presentText(const QJsonObject& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString value = object.value(QLatin1String(key)).toString();
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

// The geocoder writes its numbers as texts.
std::optional<double> number(const QJsonValue& value)
{
    bool ok = value.isDouble();
    const double parsed = ok ? value.toDouble() : value.toString().toDouble(&ok);
    if (ok && std::isfinite(parsed))
        return parsed;
    return std::nullopt;
}

// The geocoder's bounding box is [south, north, west, east]; the circle around it is the place's
// region, as a map search's circular region is.
std::optional<double> enclosingRadius(const QJsonValue& box, double latitude)
{
    const QJsonArray edges = box.toArray();
    if (edges.size() != 4)
        return std::nullopt;
    const auto south = number(edges[0]), north = number(edges[1]), west = number(edges[2]), east = number(edges[3]);
    if (!south || !north || !west || !east)
        return std::nullopt;
    const double tall = std::abs(*north - *south) * kMetersPerDegreeLatitude;
    const double wide = std::abs(*east - *west) * kMetersPerDegreeLatitude * std::cos(latitude * std::numbers::pi / 180.0);
    return std::hypot(tall, wide) / 2;
}

// A jsonv2 answer with address details: an array of places, best first.
Fallible<Place> readSearchReply(const QByteArray& body)
{
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isArray())
        return failure(error(Kind::unreadableReply));
    const QJsonArray places = document.array();
    if (places.isEmpty())
        return failure(error(Kind::locationNotFound));
    const QJsonObject first = places.first().toObject();
    const auto latitude = number(first.value(QLatin1String("lat")));
    const auto longitude = number(first.value(QLatin1String("lon")));
    if (!latitude || !longitude)
        return failure(error(Kind::unreadableReply));
    const QJsonObject address = first.value(QLatin1String("address")).toObject();
    Place place;
    place.latitude = *latitude;
    place.longitude = *longitude;
    if (first.value(QLatin1String("name")).isString())
        place.item.name = first.value(QLatin1String("name")).toString();
    place.item.locality = presentText(address, {"city", "town", "village", "municipality", "hamlet"});
    place.item.administrativeArea = presentText(address, {"state", "province", "region"});
    place.item.country = presentText(address, {"country"});
    place.radiusMeters = enclosingRadius(first.value(QLatin1String("boundingbox")), *latitude);
    return place;
}

// Where a point lies on the Web Mercator grid of `zoom`, in pixels from the top left of the world.
QPointF worldPixel(double latitude, double longitude, int zoom)
{
    const double size = kTileSize * std::ldexp(1.0, zoom);
    const double clamped = std::clamp(latitude, -kMaximumMercatorLatitude, kMaximumMercatorLatitude) * std::numbers::pi / 180.0;
    const double x = (longitude + 180.0) / 360.0 * size;
    const double y = (1.0 - std::asinh(std::tan(clamped)) / std::numbers::pi) / 2.0 * size;
    return {x, y};
}

// The standard map's colours in a dark look, as the card's dark panel shows it: lightness turned
// over with each hue kept (pale land goes dark, water deep blue, dark labels light), softened a
// little so nothing glares.
void darken(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            QColor colour = QColor::fromRgb(line[x]);
            float hue = 0, saturation = 0, lightness = 0, alpha = 0;
            colour.getHslF(&hue, &saturation, &lightness, &alpha);
            const float turned = 0.5f + 0.86f * ((1.0f - lightness) - 0.5f);
            colour.setHslF(hue, saturation * 0.8f, std::clamp(turned * 0.94f, 0.0f, 1.0f), 1.0f);
            line[x] = colour.rgb();
        }
    }
}

QString acceptedLanguages()
{
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QStringLiteral("en") : languages.join(QLatin1Char(','));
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

MapService::MapService(QUrl searchBase, QUrl tileBase, Scheduler& scheduler)
    : searchBase_(std::move(searchBase)), tileBase_(std::move(tileBase)), scheduler_(&scheduler)
{
}

MapService& MapService::live()
{
    assertMainThread("MapService::live");
    // Made once and kept for the process's life, as the loads it serves may still run at exit.
    static MapService* service = [] {
        const ResearchService::Configuration configuration =
            ResearchService::Configuration::fromEnvironment(QProcessEnvironment::systemEnvironment());
        return new MapService(configuration.mapSearchBase, configuration.mapTileBase, Scheduler::main());
    }();
    return *service;
}

QCoro::Task<Fallible<QByteArray>> MapService::fetch(QUrl url, CancellationToken cancel)
{
    // The race calls a load off through its token; the fetch under way is aborted at once.
    auto abort = std::make_shared<PublicDataCancellation>();
    const quint64 watching = cancel.onCancel([abort] { abort->cancel(); });
    const PublicDataHeaders headers = ResearchSourceRequest::headers(
        QStringLiteral("map preview"), {{QByteArrayLiteral("Accept-Language"), acceptedLanguages().toUtf8()}});
    auto loaded = co_await PublicDataFetch::load(network_, std::move(url), kFetchIdleTimeout, headers, abort,
                                                 PublicDataFetch::Freshness::asServed);
    cancel.removeOnCancel(watching);
    if (cancel.isCancelled())
        co_return Fallible<QByteArray>(failure(error(Kind::cancelled)));
    if (!loaded)
        co_return Fallible<QByteArray>(failure(error(Kind::mapServiceFailed)));
    co_return Fallible<QByteArray>(std::move(loaded).value());
}

QCoro::Task<Fallible<Place>> MapService::search(QString query, CancellationToken cancel)
{
    const std::optional<QUrl> url = PublicDataFetch::endpoint(
        searchBase_, QStringLiteral("/search"),
        PublicDataFetch::encodedQuery({{QStringLiteral("q"), query},
                                       {QStringLiteral("format"), QStringLiteral("jsonv2")},
                                       {QStringLiteral("addressdetails"), QStringLiteral("1")},
                                       {QStringLiteral("limit"), QStringLiteral("1")}}));
    if (!url)
        co_return Fallible<Place>(failure(error(Kind::mapServiceFailed)));
    if (lastSearch_) {
        const Duration since = scheduler_->clock().now() - *lastSearch_;
        if (since < kSearchSpacing) {
            const bool waited = co_await sleepFor(*scheduler_, kSearchSpacing - since, cancel);
            if (!waited)
                co_return Fallible<Place>(failure(error(Kind::cancelled)));
        }
    }
    lastSearch_ = scheduler_->clock().now();
    const auto body = co_await fetch(*url, cancel);
    if (!body)
        co_return Fallible<Place>(failure(body.error()));
    co_return readSearchReply(body.value());
}

QCoro::Task<Fallible<QImage>> MapService::snapshot(double latitude, double longitude, int zoom, CancellationToken cancel)
{
    const QSize size = ResearchMapViewportPolicy::kSnapshotSize;
    const int tiles = 1 << zoom;
    const QPointF centre = worldPixel(latitude, longitude, zoom);
    const QPoint topLeft(static_cast<int>(std::floor(centre.x() - size.width() / 2.0)),
                         static_cast<int>(std::floor(centre.y() - size.height() / 2.0)));
    QImage image(size, QImage::Format_RGB32);
    // Beyond the grid's top and bottom edges: the colour of open sea.
    image.fill(QColor(0xaa, 0xd3, 0xdf));
    QPainter painter(&image);
    // At the lowest zooms the world is narrower than the image and a tile shows twice: asked once.
    std::map<std::pair<int, int>, QImage> fetched;
    const auto firstTile = [](int pixel) { return static_cast<int>(std::floor(pixel / double(kTileSize))); };
    for (int row = firstTile(topLeft.y()); row * kTileSize < topLeft.y() + size.height(); ++row) {
        if (row < 0 || row >= tiles)
            continue;
        for (int column = firstTile(topLeft.x()); column * kTileSize < topLeft.x() + size.width(); ++column) {
            const std::pair<int, int> tile(((column % tiles) + tiles) % tiles, row);
            if (!fetched.contains(tile)) {
                const std::optional<QUrl> url =
                    PublicDataFetch::endpoint(tileBase_, QStringLiteral("/%1/%2/%3.png").arg(zoom).arg(tile.first).arg(tile.second));
                if (!url)
                    co_return Fallible<QImage>(failure(error(Kind::mapServiceFailed)));
                const auto body = co_await fetch(*url, cancel);
                if (!body)
                    co_return Fallible<QImage>(failure(body.error()));
                const QImage decoded = QImage::fromData(body.value());
                if (decoded.isNull())
                    co_return Fallible<QImage>(failure(error(Kind::unreadableReply)));
                fetched.emplace(tile, decoded);
            }
            painter.drawImage(QRect(column * kTileSize - topLeft.x(), row * kTileSize - topLeft.y(), kTileSize, kTileSize),
                              fetched.at(tile));
        }
    }
    painter.end();
    darken(image);
    co_return Fallible<QImage>(std::move(image));
}

QCoro::Task<ResearchMapPreviewResult> MapService::loadFromMapService(QString query, CancellationToken cancel)
{
    // The query goes to the search as the policy cleaned it; it is not trimmed again.
    const auto found = co_await search(query, cancel);
    if (cancel.isCancelled())
        co_return ResearchMapPreviewResult(failure(error(Kind::cancelled)));
    if (!found)
        co_return ResearchMapPreviewResult(failure(found.error()));
    const Place& place = found.value();
    const ResearchMapViewportDimensions extent = ResearchMapViewportPolicy::dimensions(place.radiusMeters);
    const ResearchMapViewport viewport{place.latitude, place.longitude,
                                       ResearchMapViewportPolicy::googleZoomLevel(place.latitude, extent.longitudinalMeters)};
    // The snapshot is drawn at the viewport's whole zoom level, which shows at least that extent:
    // tiles at their own scale keep the map's labels sharp.
    auto drawn = co_await snapshot(place.latitude, place.longitude, viewport.zoomLevel, cancel);
    if (cancel.isCancelled())
        co_return ResearchMapPreviewResult(failure(error(Kind::cancelled)));
    if (!drawn)
        co_return ResearchMapPreviewResult(failure(drawn.error()));
    co_return ResearchMapPreviewResult(ResearchMapLoadedPreview{std::move(drawn).value(), caption(place.item, query), viewport});
}

QCoro::Task<ResearchMapPreviewResult> MapService::load(QString query, CancellationToken cancel)
{
    return ResearchMapPreviewTimeout::value(
        *scheduler_, ResearchMapPreviewTimeout::kLimit,
        [this, query = std::move(query)](CancellationToken own) { return loadFromMapService(query, std::move(own)); }, std::move(cancel));
}

QCoro::Task<ResearchMapPreviewResult> load(QString query, CancellationToken cancel)
{
    return MapService::live().load(std::move(query), std::move(cancel));
}

ResearchMapPreviewLoader liveLoader()
{
    return [](QString query, CancellationToken cancel) { return load(std::move(query), std::move(cancel)); };
}

}  // namespace ResearchMapPreviewSnapshotter

}  // namespace ploxen
