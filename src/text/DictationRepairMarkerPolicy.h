#pragma once

// The spoken self-correction markers of seven languages ("no wait", "ich meine", "en fait") and
// the time-repair expressions, with the two predicates that tell whether a transcript holds a
// spoken repair. Constants are built once; the predicates are pure.

#include <QSet>
#include <QString>
#include <QStringList>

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
bool containsTimeRepairMarker(const QString& text);

}  // namespace ploxen::DictationRepairMarkerPolicy
