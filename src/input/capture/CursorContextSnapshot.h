#pragma once

// The text around the text cursor in the focused field of another application. Limits are in
// user-perceived characters.

#include <QString>

#include <optional>

namespace ploxen {

enum class CursorContextCaptureMethod { accessibilityCursorRange, accessibilityFocusedDocument, clipboardSelection, metadataOnly };

QString toString(CursorContextCaptureMethod value);
std::optional<CursorContextCaptureMethod> cursorContextCaptureMethodFromString(const QString& raw);

struct CursorContextSnapshot {
    static constexpr int beforeCursorLimit = 900;
    static constexpr int afterCursorLimit = 600;
    static constexpr int selectedTextLimit = 800;
    static constexpr int focusedTextExcerptLimit = 1600;

    // Normalises: names trimmed; beforeCursor untrimmed (whitespace before the cursor matters)
    // and cut to its last 900; the other texts trimmed and cut to their first 600/800/1600.
    CursorContextSnapshot(const std::optional<QString>& appName, const std::optional<QString>& bundleIdentifier,
                          const std::optional<QString>& windowTitle, CursorContextCaptureMethod captureMethod,
                          const QString& beforeCursor, const QString& afterCursor, const QString& selectedText,
                          const QString& focusedTextExcerpt, bool isPloxenOwned);

    std::optional<QString> appName;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> windowTitle;
    CursorContextCaptureMethod captureMethod;
    QString beforeCursor;
    QString afterCursor;
    QString selectedText;
    QString focusedTextExcerpt;
    bool isPloxenOwned;

    bool hasTextContext() const;
    QString appLabel() const;
    // "method=<raw> before=<n> after=<n> selected=<n> excerpt=<n>".
    QString debugSummary() const;

    static QString clippedPrefix(const QString& text, int limit);
    static QString clippedSuffix(const QString& text, int limit);
    static QString clippedRawSuffix(const QString& text, int limit);

    friend bool operator==(const CursorContextSnapshot&, const CursorContextSnapshot&) = default;
};

}  // namespace ploxen
