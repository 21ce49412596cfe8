#include "diagnostics/QAAutomationAutorunPolicy.h"

namespace ploxen::QAAutomationAutorunPolicy {

namespace {

bool isExactlyOne(const QProcessEnvironment& environment, const QString& name)
{
    return environment.value(name) == QLatin1String("1");
}

bool hasText(const QProcessEnvironment& environment, const QString& name)
{
    return !environment.value(name).trimmed().isEmpty();
}

}  // namespace

bool isRequested(const QProcessEnvironment& environment)
{
    if (!isExactlyOne(environment, kMasterSwitch))
        return false;
    return isExactlyOne(environment, kAutorunRecording) || hasText(environment, kAutorunDictationText)
        || hasText(environment, kAutorunCommandText);
}

bool shouldSkipAudioPrewarm(const QProcessEnvironment& environment)
{
    return isExactlyOne(environment, kMasterSwitch) && isExactlyOne(environment, kSkipAudioPrewarm);
}

}  // namespace ploxen::QAAutomationAutorunPolicy
