#pragma once

// Turns a place query into a ready map preview (a still map image, a caption line and a viewport)
// within 15 seconds, through a race that resolves once: the result, an error, the time-out or the
// caller's cancellation, whichever comes first; the loser is called off. The map service is
// OpenStreetMap's: its geocoder finds the place, and its standard raster tiles around the place,
// stitched and drawn in a dark look, make the still image. One search and at most twelve tiles per
// load, no cache, a User-Agent naming Ploxen, searches at least a second apart, as the service's
// usage policies ask; the card shows the data's attribution. Callers may hand the card a loader of
// the same shape.

#include "platform/CancellationToken.h"
#include "platform/Clock.h"
#include "platform/Result.h"
#include "research/ResearchMapPreviewPolicy.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <qcoro6/qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace ploxen {

class Scheduler;

struct ResearchMapLoadedPreview {
    QImage image;
    QString caption;
    ResearchMapViewport viewport;
};

// Why a load gave no preview. None carries a text for the user: the card shows its own state.
struct ResearchMapPreviewError {
    enum class Kind {
        locationNotFound,  // the map search found no place
        mapServiceFailed,  // the search or a tile could not be fetched (no network, a service error)
        unreadableReply,   // the search's answer or a tile did not decode
        exceeded,          // the time limit passed first
        cancelled,         // the caller went away
    };
    Kind kind = Kind::mapServiceFailed;

    // The error's type as the card logs it, never a message: "PreviewError",
    // "PublicDataFetchError", "DecodingError", "ResearchMapPreviewTimeoutError" or
    // "CancellationError".
    QString typeName() const;
    friend bool operator==(const ResearchMapPreviewError&, const ResearchMapPreviewError&) = default;
};

using ResearchMapPreviewResult = Result<ResearchMapLoadedPreview, ResearchMapPreviewError>;
// A place query to a preview; it stops when `cancel` is cancelled.
using ResearchMapPreviewLoader = std::function<QCoro::Task<ResearchMapPreviewResult>(QString query, CancellationToken cancel)>;

namespace ResearchMapPreviewTimeout {

inline constexpr Duration kLimit = std::chrono::seconds(15);

// The operation's outcome, or `exceeded` once `limit` has passed on `scheduler`, or `cancelled`
// when `caller` is (at once, without starting the operation, when it already is). The operation's
// token is cancelled whenever it did not win.
QCoro::Task<ResearchMapPreviewResult> value(Scheduler& scheduler, Duration limit,
                                            std::function<QCoro::Task<ResearchMapPreviewResult>(CancellationToken)> operation,
                                            CancellationToken caller);

}  // namespace ResearchMapPreviewTimeout

namespace ResearchMapPreviewSnapshotter {

// What a map search knows of a place.
struct MapItem {
    std::optional<QString> name;
    std::optional<QString> locality;
    std::optional<QString> administrativeArea;
    std::optional<QString> country;
};

// The first place a map search found.
struct Place {
    MapItem item;
    double latitude = 0;
    double longitude = 0;
    // The circle around the place's extent, when the search gave one.
    std::optional<double> radiusMeters;
};

// "Colosseum · Rome, Lazio, Italy": the trimmed name (else the fallback), then the locality, area
// and country that are present, not empty and not a repeat of one taken before.
QString caption(const MapItem& item, const QString& fallback);

// The map service a load asks. Main thread only; it must outlive the loads it serves.
class MapService {
public:
    // `searchBase` answers "/search" (the geocoder), `tileBase` "/<zoom>/<x>/<y>.png".
    MapService(QUrl searchBase, QUrl tileBase, Scheduler& scheduler);

    // The first place found for `query`, sent as it is: locationNotFound when none is.
    QCoro::Task<Result<Place, ResearchMapPreviewError>> search(QString query, CancellationToken cancel);
    // The still image of the snapshot's size centred on the point, from the tiles of `zoom`.
    QCoro::Task<Result<QImage, ResearchMapPreviewError>> snapshot(double latitude, double longitude, int zoom,
                                                                  CancellationToken cancel);
    // The search, then the snapshot of the area the viewport rules give the place.
    QCoro::Task<ResearchMapPreviewResult> loadFromMapService(QString query, CancellationToken cancel);
    // That, under the 15-second race on this service's scheduler.
    QCoro::Task<ResearchMapPreviewResult> load(QString query, CancellationToken cancel);

    // The geocoder takes at most one search a second.
    static constexpr Duration kSearchSpacing = std::chrono::seconds(1);
    // The service the running application asks (the research configuration's map bases).
    static MapService& live();

private:
    QCoro::Task<Result<QByteArray, ResearchMapPreviewError>> fetch(QUrl url, CancellationToken cancel);

    QUrl searchBase_;
    QUrl tileBase_;
    Scheduler* scheduler_;
    QNetworkAccessManager network_;
    std::optional<SteadyTime> lastSearch_;
};

// The live service's load.
QCoro::Task<ResearchMapPreviewResult> load(QString query, CancellationToken cancel);
// The card's default loader: `load`.
ResearchMapPreviewLoader liveLoader();

}  // namespace ResearchMapPreviewSnapshotter

}  // namespace ploxen
