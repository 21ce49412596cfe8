#pragma once

// Which surface shows the AI command presentation; the dictation cycle owns the type.

#include "dictation/AIUIOwner.h"
