#pragma once

// Plain values the application delegate keeps about recent external dictations: where one went,
// and how a later decision would replace it there.

#include "input/capture/ExactTextReplacementTarget.h"
#include "delivery/RecentDictationDecisionBuffer.h"

#include <QString>

namespace ploxen {

struct RecentExternalDictationContext {
    RecentDictationDecisionBuffer::Scope scope;
    ExactTextReplacementTarget replacementTarget;
    QString visibleTextBeforeCursor;
};

struct LaterDecisionReplacementPlan {
    RecentExternalDictationContext context;
    QString expectedVisibleText;
    QString replacementText;
};

}  // namespace ploxen
