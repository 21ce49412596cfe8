#pragma once

// Turns a place query into a ready map preview (a still map image, a caption line and a viewport)
// within 15 seconds, through a race that resolves once: the result, an error, the time-out or the
// caller's cancellation, whichever comes first; the loser is called off. This platform has no map
// service to search a place and draw its snapshot, so the default loader reports that at once and
// the card shows its failed state, whose map link still opens. Callers may hand the card a loader
// of the same shape.

#include "platform/CancellationToken.h"
#include "platform/Clock.h"
#include "platform/Result.h"
#include "research/ResearchMapPreviewPolicy.h"

#include <QImage>
#include <QString>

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
        locationNotFound,       // the map search found no place
        mapServiceUnavailable,  // no map service on this platform
        exceeded,               // the time limit passed first
        cancelled,              // the caller went away
    };
    Kind kind = Kind::mapServiceUnavailable;

    // The error's type as the card logs it, never a message: "PreviewError",
    // "ResearchMapPreviewTimeoutError" or "CancellationError".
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

// "Colosseum · Rome, Lazio, Italy": the trimmed name (else the fallback), then the locality, area
// and country that are present, not empty and not a repeat of one taken before.
QString caption(const MapItem& item, const QString& fallback);

// The load under the 15-second race on the main scheduler: here, mapServiceUnavailable at once.
QCoro::Task<ResearchMapPreviewResult> load(QString query, CancellationToken cancel);
// The card's default loader: `load`.
ResearchMapPreviewLoader liveLoader();

}  // namespace ResearchMapPreviewSnapshotter

}  // namespace ploxen
