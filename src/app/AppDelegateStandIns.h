#pragma once

// The stand-ins for services that have no real form in this process: one instance of each
// interface itself, whose default bodies answer as an idle, absent subsystem does.

#include "app/AppDelegateServices.h"

#include <memory>

namespace ploxen {

class AppDelegateStandIns {
public:
    AppDelegateStandIns();
    ~AppDelegateStandIns();
    AppDelegateStandIns(const AppDelegateStandIns&) = delete;
    AppDelegateStandIns& operator=(const AppDelegateStandIns&) = delete;

    // Points every unset member of `services` at its stand-in; set members stay as they are.
    void fill(AppDelegateServices& services);

private:
    struct Instances;
    std::unique_ptr<Instances> instances_;
};

}  // namespace ploxen
