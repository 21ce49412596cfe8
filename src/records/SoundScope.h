#pragma once

namespace ploxen {

// The groups of sound effects the user can switch on and off one by one.
enum class SoundScope { recording, completion, timerReminder, meeting, startup };

}  // namespace ploxen
