#pragma once

// The text visible on the main display, read on this computer: access to the screen is checked
// (and asked for when missing), the display is captured, and its text recognised and trimmed.
// Screen summaries and saving the screen as a note rely on its errors and their messages. Main
// thread.

#include "agent/TuskelVisionTextRecognizer.h"
#include "platform/ScreenImageCapture.h"

namespace ploxen {

// A failure of the screen's text: one of the capture's own (domain "Ploxen.ScreenTextCapture",
// codes below), or the recogniser's, unchanged. The description is the message the user sees.
struct ScreenTextCaptureError {
    enum Code {
        screenAccessRequired = 1,
        captureFailed = 2,
        noReadableText = 3,
    };

    QString domain;
    int code = 0;
    QString description;

    static ScreenTextCaptureError of(Code code);
    static ScreenTextCaptureError of(const TextRecognitionError& error) { return {error.domain, error.code, error.description}; }

    friend bool operator==(const ScreenTextCaptureError&, const ScreenTextCaptureError&) = default;
};

class TuskelScreenTextCapture {
public:
    static inline const QString kErrorDomain = QStringLiteral("Ploxen.ScreenTextCapture");

    TuskelScreenTextCapture(ScreenImageCapture& screen, TextRecognizer& recognizer)
        : screen_(screen)
        , recognizer_(recognizer)
    {
    }

    // Whether the screen may be captured, asking for access when it is not yet granted.
    QCoro::Task<bool> ensureScreenCapturePermission() const;
    // The trimmed, non-empty text of the main display.
    QCoro::Task<Result<QString, ScreenTextCaptureError>> captureVisibleText() const;

private:
    ScreenImageCapture& screen_;
    TuskelVisionTextRecognizer recognizer_;
};

}  // namespace ploxen
