#pragma once

namespace ploxen {

// System happenings that end any Fn gesture under way.
enum class FnSystemEvent {
    sleepWake,
    tapDisabled,
};

}  // namespace ploxen
