#pragma once

// The evidence for replacing just-inserted text in place: which field it went into, what that
// field held just before its cursor, and what was known right before a paste. Positions and
// lengths are UTF-16 code units.

#include <QString>

#include <optional>

namespace ploxen {

struct ExactTextReplacementTarget {
    QString bundleIdentifier;
    qint32 processIdentifier = 0;
    QString windowTitle;

    // None when the process id is absent or below 1, the identifier or title is absent or blank,
    // or the identifier is this application's own.
    static std::optional<ExactTextReplacementTarget> make(const std::optional<QString>& bundleIdentifier,
                                                          std::optional<qint32> processIdentifier,
                                                          const std::optional<QString>& windowTitle);

    friend bool operator==(const ExactTextReplacementTarget&, const ExactTextReplacementTarget&) = default;
};

struct ExactTrailingTextSnapshot {
    ExactTextReplacementTarget target;
    QString trailingText;
    int selectedUTF16Length = 0;
    std::optional<int> insertionUTF16Location;

    // Same target, nothing selected, and exactly the expected text before the cursor.
    bool matches(const ExactTextReplacementTarget& expectedTarget, const QString& expectedText) const
    {
        return target == expectedTarget && selectedUTF16Length == 0 && trailingText == expectedText;
    }

    friend bool operator==(const ExactTrailingTextSnapshot&, const ExactTrailingTextSnapshot&) = default;
};

struct ExactPrePasteEvidence {
    // Absent when the text before the cursor was not readable.
    std::optional<ExactTrailingTextSnapshot> trailingSnapshot;
};

}  // namespace ploxen
