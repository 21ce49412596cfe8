/*
 * Every path ends in one toast or one preview, and a success marks the pill before it is known
 * whether there is text to show.
 */
#include "dictation/completion/CaptureSavePresenter.h"

#include "text/TextTools.h"

namespace ploxen {

void CaptureSavePresenter::present(const ActionResult& result, const std::optional<QString>& previewText) const
{
    if (result.status != AssistantActionResultStatus::success) {
        operations_.showToast(result.userMessage, kToastSeconds);
        return;
    }
    operations_.markOverlaySuccess();
    operations_.dismissHintPill();

    std::optional<QUuid> noteId;
    if (result.createdObjectRef) {
        const QUuid parsed = QUuid::fromString(*result.createdObjectRef);
        if (!parsed.isNull())
            noteId = parsed;
    }
    std::optional<QString> preview = noteId ? operations_.noteText(*noteId) : std::nullopt;
    // A stored note whose text is empty does not fall back to previewText; it ends in the toast.
    if (!preview && previewText)
        preview = TextTools::trimmed(*previewText);
    if (!preview || preview->isEmpty()) {
        operations_.showToast(result.userMessage, kToastSeconds);
        return;
    }
    // Copies openNotes and noteId, so a later click does not need this presenter to be alive.
    operations_.showNotePreview(*preview, noteId, kPreviewSeconds, [open = operations_.openNotes, noteId] {
        if (open)
            open(noteId);
    });
}

}  // namespace ploxen
