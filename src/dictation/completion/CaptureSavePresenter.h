#pragma once

// How a saved selection or screen capture is shown: a failure by its message in a toast; a
// success turns the pill to its success state and shows a preview of the saved note (its text in
// the store when the note is found, else the given preview) that opens the notes page, or the
// message when there is nothing to preview. Main thread.

#include "agent/ActionResult.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

class CaptureSavePresenter {
public:
    struct Operations {
        std::function<void(const QString& text, double seconds)> showToast;
        std::function<void()> markOverlaySuccess;
        // Without animation.
        std::function<void()> dismissHintPill;
        // The text of the note with this id, none when there is no such note.
        std::function<std::optional<QString>(const QUuid& id)> noteText;
        std::function<void(const QString& text, const std::optional<QUuid>& noteId, double seconds, std::function<void()> onOpen)>
            showNotePreview;
        // Opens the notes page at the note, or at the top without one.
        std::function<void(const std::optional<QUuid>& noteId)> openNotes;
    };

    static constexpr double kToastSeconds = 1.15;
    static constexpr double kPreviewSeconds = 4.0;

    explicit CaptureSavePresenter(Operations operations) : operations_(std::move(operations)) {}

    void present(const ActionResult& result, const std::optional<QString>& previewText) const;

private:
    Operations operations_;
};

}  // namespace ploxen
