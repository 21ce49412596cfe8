#pragma once

// The managed local agent runtime, as the shell stops it.

namespace ploxen {

class AgentRuntimeService {
public:
    virtual ~AgentRuntimeService() = default;
    // Harmless when none runs; a stopped runtime starts again on demand.
    virtual void stop() {}
};

}  // namespace ploxen
