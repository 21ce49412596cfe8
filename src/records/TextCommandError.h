#pragma once

// The failure of a text command (a rephrase, translation or other transform run by the text
// command runner): the domain that raised it, its code and the description callers show or log.
// The runner's own conditions use the domain "TextCommandRunner"; errors of the services it calls
// keep their own domain and code. A description never holds the user's text.

#include <QString>

namespace ploxen {

struct TextCommandError {
    QString domain;
    int code = 0;
    QString description;

    // The failure of a command called off by its caller.
    static TextCommandError cancelled()
    {
        return {QStringLiteral("Cancellation"), 0, QStringLiteral("The text command was cancelled")};
    }
    bool isCancellation() const { return domain == QLatin1String("Cancellation"); }

    friend bool operator==(const TextCommandError&, const TextCommandError&) = default;
};

}  // namespace ploxen
