/*
 * Turns the main window's status word, stored layout ids and raw figures into the texts, colours,
 * sizes and counts the home layouts show. It keeps no changing state, so a caller may ask in any
 * order. Layout ids leave through layoutId and return through layoutFromId. The professional pills
 * go through phaseOf, whereas areaLook and areaTap compare the status word themselves, so a new
 * status word concerns all three.
 */
#include "ui/home/earlier/EarlierHomePolicy.h"

#include "ui/theme/CountText.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace ploxen::EarlierHomePolicy {

QList<Layout> allLayouts()
{
    // The menu and layoutFromId both read this list, so a layout left out here could be neither
    // offered nor restored from its stored id.
    return {Layout::live, Layout::classic, Layout::compact, Layout::professional, Layout::dashboard};
}

QString layoutId(Layout layout)
{
    switch (layout) {
    case Layout::live: return QStringLiteral("live");
    case Layout::classic: return QStringLiteral("classic");
    case Layout::compact: return QStringLiteral("compact");
    case Layout::professional: return QStringLiteral("professional");
    case Layout::dashboard: return QStringLiteral("dashboard");
    }
    return QStringLiteral("live");
}

// Compares with what layoutId writes, so the two cannot drift apart. The match is exact: "compact"
// is found, while "Compact" gives nullopt and leaves the fallback to the caller.
std::optional<Layout> layoutFromId(const QString& id)
{
    for (Layout layout : allLayouts()) {
        if (layoutId(layout) == id)
            return layout;
    }
    return std::nullopt;
}

QString layoutTitle(Layout layout)
{
    switch (layout) {
    case Layout::live: return QStringLiteral("Live");
    case Layout::classic: return QStringLiteral("Classic");
    case Layout::compact: return QStringLiteral("Compact");
    case Layout::professional: return QStringLiteral("Professional");
    case Layout::dashboard: return QStringLiteral("Dashboard");
    }
    return {};
}

Phase phaseOf(const QString& appState)
{
    if (appState == QLatin1String("recording"))
        return Phase::recording;
    if (appState == QLatin1String("processing"))
        return Phase::processing;
    if (appState == QLatin1String("success"))
        return Phase::success;
    if (appState == QLatin1String("error"))
        return Phase::error;
    return Phase::idle;
}

QString phaseText(Phase phase)
{
    switch (phase) {
    case Phase::recording: return QStringLiteral("Recording");
    case Phase::processing: return QStringLiteral("Processing");
    case Phase::success: return QStringLiteral("Complete");
    case Phase::error: return QStringLiteral("Error");
    case Phase::idle: break;
    }
    return QStringLiteral("Ready");
}

double classicDiscOpacity(Phase phase)
{
    switch (phase) {
    case Phase::processing: return 0.15;
    case Phase::recording:
    case Phase::success:
    case Phase::error: return 0.12;
    case Phase::idle: break;
    }
    return 0.08;
}

double compactDiscOpacity(Phase phase)
{
    switch (phase) {
    case Phase::recording: return 0.14;
    case Phase::processing: return 0.16;
    case Phase::success:
    case Phase::error: return 0.12;
    case Phase::idle: break;
    }
    return 0.08;
}

PillLook professionalPagePill(const QString& appState)
{
    switch (phaseOf(appState)) {
    case Phase::recording: return {QStringLiteral("Recording"), QStringLiteral("green")};
    case Phase::processing: return {QStringLiteral("Processing"), QStringLiteral("cyan")};
    default: break;
    }
    return {QStringLiteral("Ready"), QStringLiteral("muted")};
}

PillLook professionalSectionPill(const QString& appState)
{
    switch (phaseOf(appState)) {
    case Phase::recording: return {QStringLiteral("RECORDING"), QStringLiteral("green")};
    case Phase::processing: return {QStringLiteral("PROCESSING"), QStringLiteral("cyan")};
    default: break;
    }
    return {QStringLiteral("READY"), QStringLiteral("muted"), 0.5};
}

float barLevel(float level)
{
    const float scaled = level * 8.0f;
    // Comparisons with NaN are false, so std::min would hand it through; the explicit test sends
    // it to the floor. A level of 0.05 gives 0.4, and 0.1 already reaches the 0.8 ceiling.
    if (std::isnan(scaled) || scaled < 0.1f)
        return 0.1f;
    return std::min(scaled, 0.8f);
}

AreaLook areaLook(const QString& appState, bool locked)
{
    if (appState == QLatin1String("recording")) {
        return {locked ? QStringLiteral("recording (locked)") : QStringLiteral("listening..."), QStringLiteral("cyan"),
                QStringLiteral("cyan"), 1, QStringLiteral("stop"),
                locked ? QStringLiteral("click to stop") : QStringLiteral("release to transcribe")};
    }
    if (appState == QLatin1String("processing"))
        return {QStringLiteral("processing..."), QStringLiteral("muted"), QStringLiteral("white"), 0.2, QString(), QStringLiteral("transcribing...")};
    if (appState == QLatin1String("success"))
        return {QStringLiteral("transcribed"), QStringLiteral("green"), QStringLiteral("green"), 1, QStringLiteral("done"), QStringLiteral("text injected")};
    if (appState == QLatin1String("error"))
        return {QStringLiteral("error"), QStringLiteral("red"), QStringLiteral("red"), 0.8, QString(), QStringLiteral("click to retry")};
    return {QStringLiteral("ready"), QStringLiteral("muted"), QStringLiteral("white"), 0.1, QStringLiteral("speak"),
            QStringLiteral("press fn once to lock dictation")};
}

// The order of the tests decides. Processing comes first, so a tap then cancels even if
// isRecording is still set, and a locked recording is stopped before a finished status is cleared.
// An unlocked recording falls through to toggle.
AreaTap areaTap(const QString& appState, bool isRecording, bool locked)
{
    if (appState == QLatin1String("processing"))
        return AreaTap::cancel;
    if (isRecording && locked)
        return AreaTap::stopLocked;
    if (appState == QLatin1String("success") || appState == QLatin1String("error"))
        return AreaTap::backToIdle;
    return AreaTap::toggle;
}

double rippleHeight(double seconds, float level, int index)
{
    const float tenfold = 10.0f * level;
    // A level that is not a number rests at the floor.
    const float base = std::isnan(tenfold) ? 0.1f : (tenfold < 1.0f ? std::max(tenfold, 0.1f) : 1.0f);
    // The sine swings the bar by 0.25 about base + 0.1, and each index is 0.6 radians ahead of the
    // one before, so the bars do not move as one. Level 0.05 gives base 0.5 and heights of 0.35 to
    // 0.85; at base 1.0 the crests would reach 1.35 and are cut at 1.0.
    const double height = std::sin(4.0 * seconds + 0.6 * index) * 0.25 + double(base) + 0.1;
    return std::clamp(height, 0.1, 1.0);
}

double shakeOffset(double progress)
{
    // A sine whose swing shrinks from 4 towards 0: progress 0.5 gives about 3.2, and by progress
    // 15 the swing is down to about 0.9.
    return std::sin(2.0 * progress) * 4.0 * std::exp(-progress / 10.0);
}

QStringList languageCodes()
{
    return {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("ja"), QStringLiteral("zh")};
}

QString classicLanguageName(const QString& code)
{
    if (code == QLatin1String("ja"))
        return QStringLiteral("JP");
    if (code == QLatin1String("zh"))
        return QStringLiteral("CN");
    return code.toUpper();
}

QString compactLanguageName(const QString& code)
{
    static const QList<std::pair<QString, QString>> names{
        {QStringLiteral("en"), QStringLiteral("English")}, {QStringLiteral("de"), QStringLiteral("German")},
        {QStringLiteral("es"), QStringLiteral("Spanish")}, {QStringLiteral("fr"), QStringLiteral("French")},
        {QStringLiteral("ja"), QStringLiteral("Japanese")}, {QStringLiteral("zh"), QStringLiteral("Chinese")}};
    for (const auto& [key, name] : names) {
        if (key == code)
            return name;
    }
    return code;
}

int listedCount(Layout layout, int total, bool expanded)
{
    // A negative total counts as an empty list. Of 12 dictations, classic and dashboard list 3, or
    // all 12 when expanded; compact lists 3 or 10; professional lists 5 either way; live lists 12.
    total = std::max(total, 0);
    switch (layout) {
    case Layout::classic: return expanded || total < 4 ? total : 3;
    case Layout::compact: return std::min(total, expanded ? 10 : 3);
    case Layout::professional: return total < 6 ? total : 5;
    case Layout::dashboard: return !expanded && total > 3 ? 3 : total;
    case Layout::live: break;
    }
    return total;
}

int spaceSeparatedWordCount(const QString& text)
{
    // Empty parts are dropped so that leading or doubled spaces add no words: "one  two" counts 2,
    // as does "one\ntwo three".
    return int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

QString wordsText(qint64 count)
{
    return countText(count, QStringLiteral("word"), QStringLiteral("words"));
}

QString clockTime(const QDateTime& when)
{
    return when.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString relativeDate(const QDateTime& when, const QDateTime& now, const QLocale& locale)
{
    // Both moments are turned to local time before their dates are compared, so the day changes at
    // the user's midnight, not at UTC's.
    const QDateTime local = when.toLocalTime();
    const QDate today = now.toLocalTime().date();
    if (local.date() == today)
        return local.toString(QStringLiteral("HH:mm"));
    if (local.date() == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return locale.toString(local.date(), QStringLiteral("MMM d"));
}

QString totalDictationTime(qint64 minutes)
{
    // Negative minutes count as zero. 125 minutes make 7500 seconds, hence 2 hr and 125 % 60 = 5
    // min.
    const qint64 seconds = std::max<qint64>(minutes, 0) * 60;
    if (seconds >= 3600)
        return QStringLiteral("%1 hr %2 min").arg(seconds / 60 / 60).arg((seconds / 60) % 60);
    return QStringLiteral("%1 min").arg(seconds / 60);
}

QString timeSavedText(const QString& minutesMetric)
{
    QString text = minutesMetric;
    // Each lower-case h and m is replaced, so the input must hold nothing but figures and units:
    // "2h 5m" becomes "2 hr 5 min".
    text.replace(QLatin1Char('h'), QStringLiteral(" hr"));
    text.replace(QLatin1Char('m'), QStringLiteral(" min"));
    return text;
}

QString averageLatency(const QList<HistoryEntry>& newestFirst)
{
    if (newestFirst.isEmpty())
        return QStringLiteral("\u2014");
    // The first entries are taken, so the list must be newest first. The divisor is the number
    // taken, which the check above keeps from being zero; the division drops the fraction, so 100
    // and 101 give "100ms".
    const qsizetype taken = std::min<qsizetype>(10, newestFirst.size());
    qint64 sum = 0;
    for (qsizetype i = 0; i < taken; ++i)
        sum += newestFirst.at(i).latencyMs;
    return QStringLiteral("%1ms").arg(sum / taken);
}

}  // namespace ploxen::EarlierHomePolicy
