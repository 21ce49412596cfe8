#pragma once

// Plain values the application delegate keeps about recent external dictations: where one went,
// and how a later decision would replace it there.

#include "delivery/RecentExternalDictationContext.h"

#include <QString>

namespace ploxen {

struct LaterDecisionReplacementPlan {
    RecentExternalDictationContext context;
    QString expectedVisibleText;
    QString replacementText;
};

}  // namespace ploxen
