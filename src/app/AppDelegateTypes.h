#pragma once

// The application delegate's vocabulary beyond the dictation cycle's (the mode and trigger of a
// recording and the states of its AI command, research and overlay presentation are the cycle's).

#include "dictation/DictationCycleState.h"
#include "dictation/InputMode.h"
#include "ui/notch/AIUIOwner.h"
#include "ui/overlay/LoadingPillContext.h"

#include <QString>

#include <optional>

namespace ploxen {

enum class PloxenTextInputTarget { assistantComposer, noteEditor };

// Raw values, equal to the case names; parsing accepts exactly those.
QString toString(PloxenTextInputTarget value);
std::optional<PloxenTextInputTarget> ploxenTextInputTargetFromString(const QString& raw);

}  // namespace ploxen
