#pragma once

// A chat request to translate, fix the grammar of or rewrite the text selected in another
// application ("translate this to French", "make it more friendly"): the selection is fetched
// (switching briefly to the application the user came from when the chat is in front), the
// transform runs, and the result replaces the selection when it sits in an editable field that is
// no terminal and the user chose instant rewrites of selected text, else it becomes the chat reply. The confirmation that the text was replaced is
// given only once the paste went through; a failed paste shows the text in the chat instead. The
// chat text itself is never written to the log. Main thread.

#include "input/capture/CapturedTextSnapshot.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"
#include "records/RephraseTonality.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

class AssistantChatTextTransforms {
public:
    enum class Kind { translation, grammar, rewrite };
    // What the request asks of the selection.
    struct Wish {
        Kind kind = Kind::rewrite;
        std::optional<QString> targetLanguage;
        std::optional<RephraseTonality> tonality;
    };
    struct Capture {
        CapturedTextSnapshot snapshot;
        std::optional<RunningApplicationInfo> targetApp;
        bool isEditableExternalSelection = false;
    };

    struct Operations {
        // The transform the words ask for; none for any other request (a summary, a list).
        std::function<std::optional<Wish>(const QString& text)> wish;
        // The selection of the application in front; none when it could not be read in time.
        std::function<QCoro::Task<std::optional<CapturedTextSnapshot>>()> captureSelection;
        std::function<std::optional<RunningApplicationInfo>()> frontmostApplication;
        std::function<bool(const RunningApplicationInfo& app)> isPloxen;
        // Brings the application the user worked in before to the front; none when there is none.
        std::function<std::optional<RunningApplicationInfo>()> activatePreferredExternalApp;
        std::function<void()> activatePloxen;
        // Whether the focused element of `app` accepts typed text, and whether `app` is a terminal.
        std::function<bool(const std::optional<RunningApplicationInfo>& app)> isFocusedElementEditable;
        std::function<bool(const RunningApplicationInfo& app)> isTerminal;
        // The transformed text (when `replacesSelection`, it is meant for the field), or why not.
        std::function<QCoro::Task<Result<QString, QString>>(Wish wish, QString text, bool replacesSelection)> transform;
        // Whether the user chose to have selected text replaced at once (instant selected-text
        // rewrites); unbound, the result is shown in the chat and the selection stays.
        std::function<bool()> replacesSelectionAtOnce;
        // Pastes `text` over the selection in `target`; whether it went in.
        std::function<QCoro::Task<bool>(QString text, RunningApplicationInfo target)> paste;
        // Waits the 120 ms the other application needs to come to the front.
        Scheduler* scheduler = nullptr;
        std::function<QString()> languageHint;
    };

    explicit AssistantChatTextTransforms(Operations operations) : ops_(std::move(operations)) {}

    // None when the text asks for no transform; else the reply ("Account changed. Please try
    // again." when `accountHolds` turned false meanwhile).
    QCoro::Task<std::optional<QString>> replyIfNeeded(QString text, std::function<bool()> accountHolds) const;

    // A selection with text, from another application, that is not the typed request itself
    // (compared without case and accents).
    static bool isUsableExternalSelection(const std::optional<CapturedTextSnapshot>& snapshot, const QString& excluding);
    // Whether words that name a tone but no rewrite ask to change how a text sounds ("make it more
    // casual", "in a friendlier tone", "formal please"), not a question or request that only
    // contains such a word ("what's my locker code?", "what kind of dog", "is it warm today").
    static bool asksForATone(const QString& text);
    static QString needsSelectionMessage(const Wish& wish);
    static QString replacedMessage(Kind kind);
    static QString failedMessage(Kind kind);

private:
    QCoro::Task<std::optional<Capture>> captureSelection(QString excluding) const;
    bool editableTarget(const std::optional<RunningApplicationInfo>& app) const;

    Operations ops_;
};

}  // namespace ploxen
