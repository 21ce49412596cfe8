#pragma once

// The pure decisions of the alternative home layouts (classic, compact, professional and the
// dashboard body): which layout a stored choice names, what each layout shows for the main
// window's status word, how the recording bars follow the microphone, how many dictations each
// history card lists, and the figures of the statistics dashboard.
//
// The earlier layouts compare the status word exactly ("recording", "processing", "success",
// "error"); any other word, "Processing" included, is idle.

#include "records/HistoryEntry.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::EarlierHomePolicy {

enum class Layout { live, classic, compact, professional, dashboard };
inline constexpr Layout kDefaultLayout = Layout::live;
// In the menu's order.
QList<Layout> allLayouts();
// "live", "classic", ...: the stored form.
QString layoutId(Layout layout);
std::optional<Layout> layoutFromId(const QString& id);
// "Live", "Classic", "Compact", "Professional", "Dashboard".
QString layoutTitle(Layout layout);

enum class Phase { idle, recording, processing, success, error };
Phase phaseOf(const QString& appState);

// The classic badge and the compact pill: "Ready", "Recording", "Processing", "Complete", "Error".
QString phaseText(Phase phase);
// White's opacity on the record disc.
double classicDiscOpacity(Phase phase);
double compactDiscOpacity(Phase phase);

// A colour of the theme by its role: "text", "muted", "green", "cyan", "red".
struct PillLook {
    QString text;
    QString color;
    double opacity = 1;
};
// The professional page's title pill ("Ready") and its recording card's pill ("READY").
PillLook professionalPagePill(const QString& appState);
PillLook professionalSectionPill(const QString& appState);

// The bars' common height for a microphone level: level x 8 kept within 0.1...0.8 (NaN: 0.1).
float barLevel(float level);
inline constexpr int kBarCount = 7;
inline constexpr double kRestingBar = 0.15;

// --- The dashboard body's recording area -------------------------------------------------------
struct AreaLook {
    QString label;      // the status pill
    QString color;      // its role colour
    QString fill;       // the disc: a role colour or "white"
    double fillOpacity = 1;
    QString centreWord;  // shown when not processing, recording or failed
    QString hint;
};
AreaLook areaLook(const QString& appState, bool locked);

enum class AreaTap { cancel, stopLocked, backToIdle, toggle };
AreaTap areaTap(const QString& appState, bool isRecording, bool locked);

// One bar's height at `seconds` for the last level: a ripple over the level's base, 0.1...1.0.
double rippleHeight(double seconds, float level, int index);
// The failure shake's offset at progress p (0 ... 15.5 in steps of 0.5).
double shakeOffset(double progress);
inline constexpr double kShakeStep = 0.5;
inline constexpr double kShakeEnd = 15;

// --- Quick settings ------------------------------------------------------------------------------
QStringList languageCodes();  // en, de, es, fr, ja, zh
// "EN", "DE", ..., "JP", "CN"; any other code upper-cased.
QString classicLanguageName(const QString& code);
// "English", "German", ...; any other code unchanged.
QString compactLanguageName(const QString& code);

// --- History cards -------------------------------------------------------------------------------
int listedCount(Layout layout, int total, bool expanded);
// Words between spaces only: a line feed or tab does not part two words.
int spaceSeparatedWordCount(const QString& text);
// "1 word", "12 words", "0 words".
QString wordsText(qint64 count);
// "HH:mm" in the local time.
QString clockTime(const QDateTime& when);
// Today "HH:mm", yesterday "Yesterday", else "MMM d" in the locale (no year).
QString relativeDate(const QDateTime& when, const QDateTime& now, const QLocale& locale = QLocale());

// --- Statistics dashboard ------------------------------------------------------------------------
// "45 min", "1 hr 0 min", "2 hr 5 min".
QString totalDictationTime(qint64 minutes);
// formattedMinutesMetric with "h" read " hr" and "m" read " min".
QString timeSavedText(const QString& minutesMetric);
// The mean latency of the ten newest dictations ("233ms"); "—" without any.
QString averageLatency(const QList<HistoryEntry>& newestFirst);

}  // namespace ploxen::EarlierHomePolicy
