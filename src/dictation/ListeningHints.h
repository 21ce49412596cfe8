#pragma once

// The pill's hint while a recording listens: how to finish it and how to switch to a meeting,
// naming the configured shortcuts by their captions (ShortcutCaptions).

#include "dictation/InputMode.h"

#include <QString>

namespace ploxen::ListeningHints {

// "Release to transcribe • Right Ctrl+Shift Meetings", "Press Right Ctrl+Super to translate to
// German", ...; a locked recording says which keys end it.
QString text(InputMode mode, bool locked, const QString& translateTargetName = {});

// "You can release Right Ctrl now ✓": a held recording has locked itself.
QString autoLockText();

}  // namespace ploxen::ListeningHints
