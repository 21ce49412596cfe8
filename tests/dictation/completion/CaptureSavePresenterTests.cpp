// How a saved capture is shown: the failure's message, the saved note's preview that opens the
// notes page, or the message when there is nothing to preview.

#include "dictation/completion/CaptureSavePresenter.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// The fake note lookup below knows this id alone, so it decides which cases find stored text. The
// ids in the expected strings are written without braces, the same form the fakes use when they
// note a call.
const QUuid kCaptureNoteId = QUuid::fromString(QStringLiteral("{0b7e6f2a-1c3d-4e5f-8a9b-0c1d2e3f4a5b}"));

// The fakes append to one list in call order, so a case fails on a wrong order as well as on a
// missing or extra call. On failure the preview text is ignored and neither the success mark nor
// the hint's dismissal is expected. "note-7" is no UUID, so that preview carries no note id, noted
// as "-", and uses the trimmed text.
TEST(CaptureSavePresenter, ShowsTheSavedNoteOrTheMessage)
{
    const QString id = kCaptureNoteId.toString(QUuid::WithoutBraces);
    const struct {
        const char* name;
        ActionResult result;
        std::optional<QString> preview;
        QStringList shown;   // in order
        QStringList opened;  // after the preview's open action
    } cases[] = {
        {"failure_is_its_message", ActionResult::failure(QStringLiteral("I couldn't save the selection.")), QStringLiteral("Buy oat milk"),
         {QStringLiteral("toast(I couldn't save the selection.,1.15)")}, {}},
        {"stored_note_text_wins", ActionResult::success(QStringLiteral("Saved to Notes"), id), QStringLiteral("Buy oat milk"),
         {QStringLiteral("success"), QStringLiteral("dismiss-hint"), QStringLiteral("preview(Stored: buy oat milk,%1,4)").arg(id)},
         {QStringLiteral("open(%1)").arg(id)}},
        {"no_uuid_previews_the_trimmed_text_and_opens_the_page", ActionResult::success(QStringLiteral("Saved to Notes"), QStringLiteral("note-7")),
         QStringLiteral("  Weekly report \n"), {QStringLiteral("success"), QStringLiteral("dismiss-hint"), QStringLiteral("preview(Weekly report,-,4)")},
         {QStringLiteral("open(-)")}},
        {"blank_preview_is_the_message", ActionResult::success(QStringLiteral("Saved to Notes"), QStringLiteral("note-7")), QStringLiteral("  "),
         {QStringLiteral("success"), QStringLiteral("dismiss-hint"), QStringLiteral("toast(Saved to Notes,1.15)")}, {}},
        {"no_preview_is_the_message", ActionResult::success(QStringLiteral("Saved to Notes")), std::nullopt,
         {QStringLiteral("success"), QStringLiteral("dismiss-hint"), QStringLiteral("toast(Saved to Notes,1.15)")}, {}},
    };
    for (const auto& c : cases) {
        QStringList shown;
        QStringList opened;
        // Stays empty in the cases that end in a toast. The check before the call below matters,
        // since calling an empty std::function throws.
        std::function<void()> open;
        CaptureSavePresenter::Operations ops;
        // The number is formatted without trailing zeros, which is why the expected strings read
        // 1.15 and 4.
        ops.showToast = [&](const QString& text, double seconds) { shown << QStringLiteral("toast(%1,%2)").arg(text).arg(seconds); };
        ops.markOverlaySuccess = [&] { shown << QStringLiteral("success"); };
        ops.dismissHintPill = [&] { shown << QStringLiteral("dismiss-hint"); };
        ops.noteText = [](const QUuid& noteId) -> std::optional<QString> {
            return noteId == kCaptureNoteId ? std::optional(QStringLiteral("Stored: buy oat milk")) : std::nullopt;
        };
        ops.showNotePreview = [&](const QString& text, const std::optional<QUuid>& noteId, double seconds, std::function<void()> onOpen) {
            shown << QStringLiteral("preview(%1,%2,%3)").arg(text, noteId ? noteId->toString(QUuid::WithoutBraces) : QStringLiteral("-")).arg(seconds);
            open = std::move(onOpen);
        };
        ops.openNotes = [&](const std::optional<QUuid>& noteId) {
            opened << QStringLiteral("open(%1)").arg(noteId ? noteId->toString(QUuid::WithoutBraces) : QStringLiteral("-"));
        };
        // The presenter is a temporary and is gone once this statement ends, while the open action
        // runs afterwards. That action therefore has to work without the presenter that made it.
        CaptureSavePresenter(ops).present(c.result, c.preview);
        if (open)
            open();
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(opened, c.opened) << c.name;
    }
}

}  // namespace
