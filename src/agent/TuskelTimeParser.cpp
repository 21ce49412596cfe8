#include "agent/TuskelTimeParser.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace ploxen::TuskelTimeParser {

std::optional<double> delaySeconds(const QString& text)
{
    static const QRegularExpression kDelay(
        QStringLiteral("in\\s+(\\d+)\\s*(second|seconds|minute|minutes|min|hour|hours|hr|hrs)"));
    const QRegularExpressionMatch match = kDelay.match(text.toLower());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = match.captured(1).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const QString unit = match.captured(2);
    if (unit.startsWith(QLatin1String("second")))
        return number;
    if (unit.startsWith(QLatin1String("h")))
        return number * 3600;
    return number * 60;
}

std::optional<double> secondsUntilClockTime(const QString& text, const QDateTime& now)
{
    static const QRegularExpression kClock(
        QStringLiteral("\\b(?:at|um)\\s+(\\d{1,2})(?::(\\d{2}))?\\s*(a\\.?m\\.?|p\\.?m\\.?|uhr|o'clock)?(?!\\w)"));
    const QRegularExpressionMatch match = kClock.match(text.toLower());
    if (!match.hasMatch())
        return std::nullopt;
    int hour = match.captured(1).toInt();
    const int minute = match.captured(2).isEmpty() ? 0 : match.captured(2).toInt();
    const QString marker = match.captured(3);
    if (minute > 59 || hour > 23)
        return std::nullopt;
    QList<int> hours;
    if (marker.startsWith(QLatin1Char('a')) || marker.startsWith(QLatin1Char('p'))) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour %= 12;
        hours = {marker.startsWith(QLatin1Char('p')) ? hour + 12 : hour};
    } else if (hour <= 12 && match.captured(2).isEmpty() && marker != QLatin1String("uhr")) {
        hours = {hour % 12, hour % 12 + 12};
    } else {
        hours = {hour};
    }
    std::optional<double> nearest;
    for (const int h : hours) {
        QDateTime at(now.date(), QTime(h, minute), now.timeZone());
        if (at <= now)
            at = QDateTime(now.date().addDays(1), QTime(h, minute), now.timeZone());
        const double seconds = double(now.secsTo(at));
        if (!nearest || seconds < *nearest)
            nearest = seconds;
    }
    return nearest;
}

}  // namespace ploxen::TuskelTimeParser
