#pragma once

// The local language-model runtime, as far as the shell asks about it.

namespace ploxen {

class LocalLLMWarmupService {
public:
    virtual ~LocalLLMWarmupService() = default;
    // Whether the selected model is on its way to being usable: loading, warming, or loaded but not
    // yet primed for its first request (a model that is simply not loaded does not count).
    virtual bool isSelectedModelPreparing() const { return false; }
    // Called once from the application's quit path: stop the running generation, refuse new ones.
    virtual void prepareForProcessTermination() {}
};

}  // namespace ploxen
