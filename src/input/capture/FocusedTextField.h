#pragma once

// The element that has the keyboard focus, as far as a result typed there is concerned: whether it
// takes text at all, and whether it holds one line (true) or several (false); none when its
// accessibility states do not say.

#include <optional>

namespace ploxen {

struct FocusedTextField {
    bool takesText = false;
    std::optional<bool> isSingleLine;

    friend bool operator==(const FocusedTextField&, const FocusedTextField&) = default;
};

}  // namespace ploxen
