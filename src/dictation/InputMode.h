#pragma once

// What a recording is for, and what started it.

#include <QString>

namespace ploxen {

enum class InputMode { dictation, translate, aiCommand, agentCommand, meeting };
enum class RecordingTriggerSource { hotkey, wakeWord, qaAutomation };

// Case names, for logs (neither has a stored raw value).
QString toString(InputMode value);
QString toString(RecordingTriggerSource value);

}  // namespace ploxen
