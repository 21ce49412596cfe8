#pragma once

// The keystroke edit that turns one preview text into the next in a target that can only be
// edited from its end: delete some characters, then type some. Counts are user-perceived
// characters of the trimmed texts.

#include <QString>

#include <optional>

namespace ploxen {

class StreamingPreviewPatchCalculator {
public:
    struct Patch {
        int deleteCharacterCount = 0;
        QString insertionText;
        int preservedPrefixCharacterCount = 0;
        int previousCharacterCount = 0;
        int nextCharacterCount = 0;

        bool changesEntirePreviousText() const
        {
            return previousCharacterCount > 0 && preservedPrefixCharacterCount == 0
                && deleteCharacterCount >= previousCharacterCount;
        }
        bool operator==(const Patch&) const = default;
    };

    // None when both texts are empty or equal.
    static std::optional<Patch> patch(const QString& from, const QString& to);

    // What the target holds after `patch` is applied to `previous` (trimmed): its characters less
    // the deleted ones, then the insertion.
    static QString applied(const QString& previous, const Patch& patch);
};

}  // namespace ploxen
