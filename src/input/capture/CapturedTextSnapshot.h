#pragma once

// One text captured from another application, with how it was obtained and how far it can be
// trusted. Lengths and counts are in user-perceived characters.

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

struct RunningApplicationInfo;

enum class CapturedTextPath { selection, focusedDocument, ocrFallback };
enum class CapturedTextMethod {
    accessibilitySelection,
    clipboardSelection,
    accessibilityFocusedElement,
    accessibilityFocusedWindow,
    screenOCR
};
enum class CapturedTextCompleteness { full, partial, limited };
enum class CapturedTextQuality { high, medium, low };

QString toString(CapturedTextPath value);
QString toString(CapturedTextMethod value);
QString toString(CapturedTextCompleteness value);
QString toString(CapturedTextQuality value);
std::optional<CapturedTextPath> capturedTextPathFromString(const QString& raw);
std::optional<CapturedTextMethod> capturedTextMethodFromString(const QString& raw);
std::optional<CapturedTextCompleteness> capturedTextCompletenessFromString(const QString& raw);
std::optional<CapturedTextQuality> capturedTextQualityFromString(const QString& raw);

struct CapturedTextSnapshot {
    // Trims the text, and the name and identifier when present (a blank name stays, empty).
    CapturedTextSnapshot(const QString& text, const std::optional<QString>& applicationName,
                         const std::optional<QString>& bundleIdentifier, CapturedTextPath path, CapturedTextMethod method,
                         bool isPloxenOwned);

    QString text;
    std::optional<QString> applicationName;
    std::optional<QString> bundleIdentifier;
    CapturedTextPath path;
    CapturedTextMethod method;
    bool isPloxenOwned;
    // Whether the text came from a one-line field (true) or a multi-line one (false), as the
    // field's accessibility states say; none when they did not say.
    std::optional<bool> fieldIsSingleLine;

    QString normalizedText() const;
    bool hasUsableText() const;
    int wordCount() const;
    int lineCount() const;
    // "<app or Current App> · <Selection | Focused Document | OCR Fallback>"; always present.
    std::optional<QString> contextLine() const;
    CapturedTextCompleteness completeness() const;
    CapturedTextQuality quality() const;
    QStringList captureLimitations() const;
    // Whether the text is too thin to stand for the screen, so a screen summary should add OCR.
    bool prefersOCRSupplementForScreenSummary() const;

    // OCR text of `application` (absent: no application known), path ocrFallback.
    static CapturedTextSnapshot screenOCR(const QString& text, const std::optional<RunningApplicationInfo>& application);

    friend bool operator==(const CapturedTextSnapshot&, const CapturedTextSnapshot&) = default;
};

// A selection read from the application in front: the text found, or, when none was, whether
// the application left a read unanswered in time, which is not the same as nothing selected.
struct CapturedSelectionReading {
    std::optional<CapturedTextSnapshot> snapshot;
    bool unanswered = false;
};

}  // namespace ploxen
