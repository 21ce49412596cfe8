#include "support/RealComponents.h"

#include <QByteArray>
#include <QtGlobal>

namespace ploxen::test {

bool realComponentsRequired()
{
    const QByteArray ci = qgetenv("CI").trimmed().toLower();
    return ci == "true" || ci == "1";
}

::testing::TestPartResult::Type missingRealComponentOutcome()
{
    return realComponentsRequired() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}

}  // namespace ploxen::test
