#pragma once

// The spoken self-correction markers of seven languages ("no wait", "ich meine", "en fait") and
// the time-repair expressions, with the two predicates that tell whether a transcript holds a
// spoken repair. Constants are built once; the predicates are pure.

#include <QSet>
#include <QString>
#include <QList>
#include <QStringList>

#include <utility>

#include <vector>

namespace ploxen::DictationRepairMarkerPolicy {

const std::vector<QStringList>& correctionMarkersByLanguage();
const QSet<QString>& weakStandaloneMarkers();
// All markers without duplicates, longest first.
const QStringList& correctionMarkers();
// All markers except the weak ones, same order.
const QStringList& strongCorrectionMarkers();

// Escaped markers joined with "|" (no group, no boundaries).
const QString& selfCorrectionMarkerAlternationPattern();
const QString& strongSelfCorrectionMarkerAlternationPattern();
const QString& weakSelfCorrectionMarkerAlternationPattern();

// An hour with minutes or "uhr"/"am"/"pm", a word for noon or midnight, or a number word with
// "uhr"/"am"/"pm": a bare alternation without an enclosing group.
const QString& explicitTimeExpression();

// The alternation as a whole word or phrase: no letter, mark, digit or hyphen on either side.
QString markerBoundaryPattern(const QString& alternation);

bool containsSelfCorrectionMarker(const QString& text);

enum class MarkerStrength { any, strong, weak };
// Every marker of the given strength as a whole word or phrase (the matches of
// markerBoundaryPattern over that alternation, case-insensitive): leftmost first, the longest
// marker at a position, no overlaps. UTF-16 ranges [start, end).
QList<std::pair<qsizetype, qsizetype>> findMarkers(const QString& text, MarkerStrength strength);
bool containsTimeRepairMarker(const QString& text);

}  // namespace ploxen::DictationRepairMarkerPolicy
