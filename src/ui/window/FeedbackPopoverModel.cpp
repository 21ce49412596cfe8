/*
 * Typing, pasting, cutting and cancelling all change the message through setFeedbackText, which
 * drops the last error, updates the kept draft and then signals. Sending works differently:
 * submitFeedbackForm gets the form state and two callbacks, one to refresh the draft and signal,
 * one to empty the message directly. Clipboard reads answer later, so pasted text arrives through
 * a callback.
 */
#include "ui/window/FeedbackPopoverModel.h"

#include "delivery/PasteboardContentPolicy.h"
#include "platform/Clipboard.h"
#include "platform/Log.h"
#include "ui/window/PageDrafts.h"

#include <QPointer>

namespace ploxen {

namespace {
const QString kFeedbackDraft = QStringLiteral("sidebar.feedback");
}  // namespace

FeedbackPopoverModel::FeedbackPopoverModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
}

void FeedbackPopoverModel::setFeedbackText(const QString& text)
{
    // Setting the same text again keeps a shown error and sends no signal, so a two-way binding
    // does not echo.
    if (text == feedbackText_)
        return;
    feedbackText_ = text;
    form_.errorText.clear();
    keepDraft();
    Q_EMIT changed();
}

void FeedbackPopoverModel::keepDrafts(PageDrafts& drafts)
{
    // Only the pointer is kept, so the drafts must outlive this model. Text already in the message
    // wins over the kept draft.
    drafts_ = &drafts;
    if (feedbackText_.isEmpty())
        setFeedbackText(drafts.text(kFeedbackDraft));
}

void FeedbackPopoverModel::keepDraft()
{
    // A message stored is sent: its banner's last seconds keep nothing for the next opening.
    if (drafts_)
        drafts_->keep(this, kFeedbackDraft, form_.showSuccess ? QString() : feedbackText_);
}

void FeedbackPopoverModel::cancel()
{
    setFeedbackText(QString());
}

void FeedbackPopoverModel::setIncludeTranscript(bool include)
{
    if (include == form_.includeTranscript)
        return;
    form_.includeTranscript = include;
    Q_EMIT changed();
}

void FeedbackPopoverModel::send()
{
    // canSend() is false while a send runs or the banner shows, so a second click sends nothing.
    if (!canSend() || !s_.submit)
        return;
    // Sent as typed, not trimmed.
    submitFeedbackForm(this, form_, s_.submit, s_.scheduler, kBannerDuration, feedbackText_, transcript(),
                       [this] {
                           keepDraft();
                           Q_EMIT changed();
                       },
                       [this] { feedbackText_.clear(); });
}

void FeedbackPopoverModel::append(const QString& text)
{
    // Joined when the clipboard answers, so words typed while waiting are kept.
    setFeedbackText(feedbackText_ + text);
}

void FeedbackPopoverModel::readClipboard(bool blankToo)
{
    if (!s_.clipboard)
        return;
    // The popover may be gone before the answer comes.
    QPointer<FeedbackPopoverModel> self(this);
    // Another application's contents may take a moment: the message grows when they come.
    s_.clipboard->read(Clipboard::userReadLimit, [self, blankToo](std::optional<ClipboardSnapshot> contents) {
        if (!self || !contents)
            return;
        const std::optional<QString> text = blankToo ? contents->plainText() : PasteboardContentPolicy::plainString(*contents);
        if (text)
            self->append(*text);
    });
}

void FeedbackPopoverModel::paste()
{
    readClipboard(true);
}

void FeedbackPopoverModel::pasteShortcut()
{
    readClipboard(false);
}

bool FeedbackPopoverModel::copyAll()
{
    if (!s_.clipboard)
        return false;
    s_.clipboard->clear();
    s_.clipboard->setText(feedbackText_);
    // Reading the text back is the only confirmation, and cutAll() empties the message on the
    // strength of it.
    if (s_.clipboard->text() != feedbackText_) {
        LogLine(QStringLiteral("Feedback"), QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("The clipboard did not take the message"));
        return false;
    }
    return true;
}

bool FeedbackPopoverModel::cutAll()
{
    if (!copyAll())
        return false;
    setFeedbackText(QString());
    return true;
}

}  // namespace ploxen
