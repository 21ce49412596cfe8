#pragma once

// The kinds of presentation around the notch, in their fixed order. Log lines print the case name.

#include <QString>

namespace ploxen {

enum class NotchCommandKind { research, howTo, reminder, summary, rephrase, translate, meeting, workTimer, countdown };

QString toString(NotchCommandKind kind);

}  // namespace ploxen
