#pragma once

#include <QString>

#include <optional>

namespace ploxen {

// Whether local file search can run: the search helper found (its path), or why not in words fit
// to show the user.
struct LocalFileSearchReadiness {
    bool isAvailable = false;
    QString message;
    std::optional<QString> executablePath;
    friend bool operator==(const LocalFileSearchReadiness&, const LocalFileSearchReadiness&) = default;
};

}  // namespace ploxen
