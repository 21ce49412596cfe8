#pragma once

// Saves the user's selection as a note, a to-do or something to remember when a spoken command asks
// for it: recognises the command, refuses a "selection" that only repeats the spoken command, and
// saves the selected text word for word in the notes of the account the dictation belongs to (a
// to-do as a note holding one task, a memory in the "To Remember" section). Main thread.

#include "agent/ActionResult.h"
#include "agent/AssistantActionRequest.h"
#include "agent/SelectionCaptureDirective.h"
#include "records/NoteSection.h"
#include "settings/AccountDataScope.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

class AssistantActionRouter {
public:
    using SelectionCaptureDirective = ploxen::SelectionCaptureDirective;

    struct Operations {
        // Saves `text` unchanged as a note for the lease's account, in `section` (none: where its
        // words belong), as one task when `asTask`; its id, or none when nothing was saved (also
        // when that account is no longer the current one).
        std::function<std::optional<QUuid>(const QString& text, std::optional<NoteSection> section, bool asTask,
                                           const AccountDataLease& lease)>
            addNote;
    };

    // The payload key of the text an action saves, and of the directive it saves it as.
    static inline const QString kTextKey = QStringLiteral("text");
    static inline const QString kDirectiveKey = QStringLiteral("selectionCaptureDirective");

    explicit AssistantActionRouter(Operations operations);

    // Whether the captured text only repeats the spoken command: both folded (case, diacritics),
    // with hyphens and punctuation removed, the captured words are the command's words or a run of
    // them making up at least half of them. False when either is empty.
    static bool selectionCaptureLooksLikeCommandEcho(const QString& capturedText, const QString& commandInput);
    // The request that saves `selectedText` as the command asks; none when the command or the
    // trimmed selection is empty or the command names no directive.
    static std::optional<AssistantActionRequest> routeSelectionCaptureIntent(const QString& command, const QString& selectedText);
    // A request that saves `capturedText` as `directive` asks; none for a blank text.
    static std::optional<AssistantActionRequest> makeSelectionCaptureRequest(SelectionCaptureDirective directive,
                                                                             const QString& capturedText);

    // Performs a request of `routeSelectionCaptureIntent` for the lease's account.
    ActionResult execute(const AssistantActionRequest& request, const AccountDataLease& lease) const;

private:
    Operations operations_;
};

}  // namespace ploxen
