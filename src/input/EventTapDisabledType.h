#pragma once

namespace ploxen {

// Why the system switched the key listener off: it answered too slowly, or user input did it.
enum class EventTapDisabledType {
    byTimeout,
    byUserInput,
};

}  // namespace ploxen
