#include "ui/window/FeedbackPopoverModel.h"

#include "delivery/PasteboardContentPolicy.h"
#include "platform/Clipboard.h"
#include "platform/Log.h"

#include <QPointer>

namespace ploxen {

FeedbackPopoverModel::FeedbackPopoverModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
}

void FeedbackPopoverModel::setFeedbackText(const QString& text)
{
    if (text == feedbackText_)
        return;
    feedbackText_ = text;
    errorText_.clear();
    Q_EMIT changed();
}

void FeedbackPopoverModel::setIncludeTranscript(bool include)
{
    if (include == includeTranscript_)
        return;
    includeTranscript_ = include;
    Q_EMIT changed();
}

void FeedbackPopoverModel::send()
{
    if (!canSend() || !s_.submit)
        return;
    // The transcript only as the popover shows it, and only while its check is on.
    const std::optional<QString> transcriptText = hasTranscript() && includeTranscript_ ? std::optional<QString>(transcript()) : std::nullopt;
    sending_ = true;
    errorText_.clear();
    Q_EMIT changed();
    QPointer<FeedbackPopoverModel> self(this);
    s_.submit(FeedbackEntry::make(5, feedbackText_, transcriptText), [self](bool stored) {
        if (!self)
            return;
        self->sending_ = false;
        if (!stored) {
            self->errorText_ = QStringLiteral("Couldn't save your feedback. Please try again.");
            Q_EMIT self->changed();
            return;
        }
        self->showSuccess_ = true;
        Q_EMIT self->changed();
        self->s_.scheduler.schedule(kBannerDuration, [self] {
            if (!self)
                return;
            self->showSuccess_ = false;
            self->feedbackText_.clear();
            Q_EMIT self->changed();
        });
    });
}

void FeedbackPopoverModel::append(const QString& text)
{
    setFeedbackText(feedbackText_ + text);
}

void FeedbackPopoverModel::readClipboard(bool blankToo)
{
    if (!s_.clipboard)
        return;
    QPointer<FeedbackPopoverModel> self(this);
    // Another application's contents may take a moment: the message grows when they come.
    s_.clipboard->read(Clipboard::readLimit, [self, blankToo](std::optional<ClipboardSnapshot> contents) {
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
