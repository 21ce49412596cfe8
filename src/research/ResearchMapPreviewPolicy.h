#pragma once

// Whether a factual answer is about a place, and which text the map search is given; the two web
// links of the map card; and the numbers that size the map (the area a snapshot covers, its size,
// a web-map zoom level). Pure decisions over text: any thread, no state, no input or output. The
// patterns are ICU patterns with their own inline flags; one that does not compile counts as not
// matching.

#include "research/ResearchRecords.h"

#include <QSize>
#include <QString>
#include <QUrl>

#include <optional>

namespace ploxen {

// The place text handed to the map search, already cleaned.
struct ResearchMapPreviewRequest {
    QString query;
    friend bool operator==(const ResearchMapPreviewRequest&, const ResearchMapPreviewRequest&) = default;
};

struct ResearchMapViewport {
    double latitude = 0;
    double longitude = 0;
    int zoomLevel = 0;  // web-map zoom, 0 to 21
    friend bool operator==(const ResearchMapViewport&, const ResearchMapViewport&) = default;
};

// The north-south and east-west extent in metres of the area a snapshot shows.
struct ResearchMapViewportDimensions {
    double latitudinalMeters = 0;
    double longitudinalMeters = 0;
    friend bool operator==(const ResearchMapViewportDimensions&, const ResearchMapViewportDimensions&) = default;
};

namespace ResearchMapPreviewPolicy {

// The first of: the answer text read as a place classification ("Bolzano is a city in South
// Tyrol"), the answer's question, the topic as a question, the answer text read for a destination
// ("headquartered in Cupertino"). Sources and style are not consulted.
std::optional<ResearchMapPreviewRequest> request(const QString& topic, const FactualAnswer& answer);
bool supports(const QString& topic, const FactualAnswer& answer);
// "Where is …?", "Wo liegt …?", "map of …", "weather in …" and their kin: the first pattern whose
// place group matches decides.
std::optional<ResearchMapPreviewRequest> request(const QString& question);
// The web map's search link for the cleaned query (the viewport does not enter it); none for an
// empty query or one above 512 UTF-8 bytes.
std::optional<QUrl> googleMapsURL(const QString& query, const std::optional<ResearchMapViewport>& viewport = std::nullopt);
// The legal notice and attribution of the map data the snapshot is drawn from (OpenStreetMap's
// copyright page); built once. A link for the browser, never asked by the application.
std::optional<QUrl> appleMapsLegalURL();

// The steps the rules are made of, open to their tests.
QString cleanQuery(const QString& text);
bool isUsefulLocationQuery(const QString& query);
bool looksLikeNamedLocation(const QString& text);
QString cleanAnswerCandidate(const QString& text, int maxCommaParts);
QString cleanClassificationContext(const QString& text);

inline constexpr qsizetype kMaximumQueryBytes = 512;

}  // namespace ResearchMapPreviewPolicy

namespace ResearchMapViewportPolicy {

inline constexpr QSize kSnapshotSize{556, 313};
inline constexpr double kMinimumLatitudinalMeters = 18000;
inline constexpr double kMaximumLatitudinalMeters = 1200000;
inline constexpr double kRadiusFactor = 2.8;

// At least 18,000 m north-south (no, negative or not-a-number radius: exactly that), radius × 2.8,
// at most 1,200,000 m; east-west 16/9 of it.
ResearchMapViewportDimensions dimensions(std::optional<double> radiusMeters);
// The zoom at which that east-west extent fills the snapshot's width of 256-point tiles; 12 for no
// extent; the latitude held to ±85°, the result to 0…21.
int googleZoomLevel(double latitude, double longitudinalMeters);

}  // namespace ResearchMapViewportPolicy

}  // namespace ploxen
