#pragma once

// Sound loops (the alarm of a due reminder or countdown).

#include <optional>

namespace ploxen {

class SoundLoopService {
public:
    enum class LoopOwner { reminderDue, countdownDue };
    virtual ~SoundLoopService() = default;
    virtual void stopLoop(std::optional<LoopOwner> /*owner*/) {}
};

}  // namespace ploxen
