#pragma once

// Where a recent external dictation went: the decision buffer's scope, the exact replacement
// target and the visible text before the cursor then.

#include "delivery/RecentDictationDecisionBuffer.h"
#include "input/capture/ExactTextReplacementTarget.h"

#include <QString>

namespace ploxen {

struct RecentExternalDictationContext {
    RecentDictationDecisionBuffer::Scope scope;
    ExactTextReplacementTarget replacementTarget;
    QString visibleTextBeforeCursor;
};

}  // namespace ploxen
