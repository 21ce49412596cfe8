#pragma once

// Resolves spoken self-corrections without a language model: a sentence restarted with its own
// first words keeps the restart, and a correction marker ("nein", "no wait", "ich meine") between
// an old and a new value keeps the new value ("um 15 Uhr, nein, 16 Uhr" gives "um 16 Uhr").
// Slot rules know the shapes of weekdays, relative days, clock times, dates, places, names and
// people counts; a generic rule replaces the corrected part of the fragment before the marker.
// Pure static functions over tables built once; callable from any thread.

#include "text/RegexReplacementRule.h"

#include <QString>

#include <functional>
#include <optional>

namespace ploxen::SelfCorrectionResolver {

enum class CorrectionFragmentCategory { time, date, weekday, relativeDay, number, shortPhrase, unknown };

// The entry: false starts, then, when the text holds a marker, the correction chains. Callers
// apply it to texts of at least 11 characters outside developer dictation mode.
QString resolveSelfCorrections(const QString& text);

bool containsSelfCorrectionMarker(const QString& text);

QString resolveImplicitFalseStartRestart(const QString& text);
// The marker layer alone; a text without a marker comes back unchanged.
QString resolveDictationCorrectionChains(const QString& text);

// Every self-correction marker of every language as a whole word or phrase, with the markers and
// the restatement ("make that") said right after it (pattern text).
const QString& canonicalMarkerPattern();
// What may go before a marker as part of the same correction: the "or" of "or rather".
const QString& markerRunLead();
// What may follow a marker as part of the same correction: more markers, then a restatement.
const QString& markerRunTail();
// The comma that closes a correction said as an aside, matched after its new value (none where
// the comma may be the speaker's own); a rule that takes the correction takes this comma too.
const QString& closingCommaOfCorrection();

// A value (a date, a weekday, a clock time) corrected after words that went on past it ("wir fahren
// am dritten Mai los, nein, am fünften"): those words go after the corrected value, so that the
// rules that correct a value said right before its marker replace it where it stands and keep
// them ("wir fahren am fünften Mai los").
QString moveWordsBetweenAfterCorrection(const QString& text);

// Slot repairs around a marker, with the marker pattern given (the canonical tables are cached;
// another pattern builds its table for the call).
QString applyEnglishIntentSlotRepairPairs(const QString& text, const QString& markerPattern);
QString applyGermanIntentSlotRepairPairs(const QString& text, const QString& markerPattern);
// English corrections the recogniser split into sentences or misheard markers.
QString applyEnglishMarkerlessIntentSlotRepairs(const QString& text);
// German corrections and garbles without a marker; `looksLikeGermanWorkDictation` enables the
// work-vocabulary rules.
QString applyGermanMarkerlessIntentSlotRepairs(const QString& text,
                                               const std::function<bool(const QString&)>& looksLikeGermanWorkDictation);

// Internals shared with the tests.
CorrectionFragmentCategory correctionFragmentCategory(const QString& fragment);
std::optional<std::pair<qsizetype, qsizetype>> correctionTargetRange(const QString& fragment,
                                                                     CorrectionFragmentCategory category);
bool sharesCorrectionAnchor(const QString& oldFragment, const QString& newFragment);
QString mergedInlineCorrectionFragment(const QString& oldFragment, const QString& newFragment);

// Runs `rules` only on the sentences that hold a correction marker, each with the sentences
// before and after it (a correction may start a new sentence: "um 14 Uhr. Quatsch, 15 Uhr"). Marker-led
// rules can change nothing elsewhere, and a long dictation does not pay for searching all of it.
QString applyNearCorrectionMarkers(const QString& text, const std::function<QString(const QString&)>& rules);

// Separator around a marker that names no slot shape: the marker must be set off by a comma or
// semicolon on at least one side ("Hammer, nein, Nagel"), so that ordinary words that double as
// markers ("rather", "wait", "doch") never cut a plain sentence.
QString setOffMarkerSeparator(const QString& markerPattern);

}  // namespace ploxen::SelfCorrectionResolver
