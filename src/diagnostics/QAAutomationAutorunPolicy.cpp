/*
 * Interprets the environment variables that control automation runs. The yes-or-no questions go
 * through the master switch first, while the parsing helpers take values already read and fall
 * back or return nothing when the text does not fit.
 */
#include "diagnostics/QAAutomationAutorunPolicy.h"

#include <cmath>

namespace ploxen::QAAutomationAutorunPolicy {

namespace {

bool isExactlyOne(const QProcessEnvironment& environment, const QString& name)
{
    // The value is not trimmed, so "1" with a blank beside it does not count.
    return environment.value(name) == QLatin1String("1");
}

bool hasText(const QProcessEnvironment& environment, const QString& name)
{
    return !environment.value(name).trimmed().isEmpty();
}

}  // namespace

bool isMasterSwitchOn(const QProcessEnvironment& environment)
{
    return isExactlyOne(environment, kMasterSwitch);
}

bool isRequested(const QProcessEnvironment& environment)
{
    if (!isMasterSwitchOn(environment))
        return false;
    return isExactlyOne(environment, kAutorunRecording) || hasText(environment, kAutorunDictationText)
        || hasText(environment, kAutorunCommandText);
}

bool shouldSkipAudioPrewarm(const QProcessEnvironment& environment)
{
    return isMasterSwitchOn(environment) && isExactlyOne(environment, kSkipAudioPrewarm);
}

double timeInterval(const std::optional<QString>& value, double defaultValue)
{
    if (!value)
        return defaultValue;
    bool ok = false;
    const double seconds = value->trimmed().toDouble(&ok);
    // The parser can yield infinity, hence the finite check. " 1.5 " gives 1.5, while "-1" and
    // "abc" give the default.
    if (!ok || !std::isfinite(seconds) || seconds < 0)
        return defaultValue;
    return seconds;
}

std::optional<QString> value(const QProcessEnvironment& environment, const QString& name)
{
    // Keeps a variable set to empty text apart from one that is not set, which callers use to
    // decide on a fallback.
    if (!environment.contains(name))
        return std::nullopt;
    return environment.value(name);
}

std::optional<qint32> processIdentifier(const std::optional<QString>& value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    qsizetype start = (value->front() == QLatin1Char('+') || value->front() == QLatin1Char('-')) ? 1 : 0;
    // A sign alone is no number.
    if (start == value->size())
        return std::nullopt;
    for (qsizetype i = start; i < value->size(); ++i) {
        if (value->at(i) < QLatin1Char('0') || value->at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
    // toInt accepts surrounding blanks, which the digit check above has already ruled out.
    bool ok = false;
    const int parsed = value->toInt(&ok, 10);
    // Catches values that are all digits but too large: "2147483648" gives nothing, "+42" gives
    // 42.
    if (!ok)
        return std::nullopt;
    return qint32(parsed);
}

}  // namespace ploxen::QAAutomationAutorunPolicy
