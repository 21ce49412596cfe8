#pragma once

// Keeps what the user is looking at in their work application as a note, a to-do or something to
// remember: the work application comes back to the front, its focused text is read (or, when that
// is missing or too thin, the text visible on screen), condensed to a short body, and saved for the
// account that was current when the command began. Failures are results with their message, never
// errors. Main thread.

#include "agent/ActionResult.h"
#include "agent/AssistantActionRequest.h"
#include "agent/SelectionCaptureDirective.h"
#include "input/capture/CapturedTextSnapshot.h"
#include "platform/Result.h"
#include "platform/Workspace.h"
#include "settings/AccountDataScope.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

class ScreenCaptureSave {
public:
    struct Operations {
        // Brings the work application back to the front when it is not (and waits for it).
        std::function<QCoro::Task<void>()> reactivatePreviousWorkApp;
        // The work application's focused text; none when nothing could be read in time.
        std::function<QCoro::Task<std::optional<CapturedTextSnapshot>>()> captureFocusedTextSnapshot;
        // The text visible on screen, or why it could not be read.
        std::function<QCoro::Task<Result<QString, QString>>()> captureVisibleText;
        // The application the screen's text is named after: the work application, else the front one.
        std::function<std::optional<RunningApplicationInfo>()> screenApplication;
        // A short summary of a capture, or why there is none.
        std::function<QCoro::Task<Result<QString, QString>>(QString text, std::optional<QString> languageHint,
                                                            CapturedTextSnapshot capture)>
            summarize;
        std::function<std::optional<AssistantActionRequest>(SelectionCaptureDirective directive, const QString& body)> makeRequest;
        std::function<QCoro::Task<ActionResult>(AssistantActionRequest request, AccountDataLease lease)> execute;
    };

    ScreenCaptureSave(Operations operations, AccountDataScope& accountScope);

    // The capture, or the error that kept the screen from being read.
    QCoro::Task<Result<std::optional<CapturedTextSnapshot>, QString>> captureSnapshot() const;
    QCoro::Task<QString> condensedBody(CapturedTextSnapshot capture, std::optional<QString> languageHint) const;
    // What a save would keep now; none when nothing usable can be read.
    QCoro::Task<std::optional<QString>> previewText(std::optional<QString> languageHint) const;
    QCoro::Task<ActionResult> execute(SelectionCaptureDirective directive, std::optional<QString> languageHint) const;

    // The first three non-empty lines, joined by single spaces.
    static QString bodyFromLines(const QString& normalizedText);

private:
    Operations operations_;
    AccountDataScope& accountScope_;
};

}  // namespace ploxen
