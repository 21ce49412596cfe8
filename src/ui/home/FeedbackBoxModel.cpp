/*
 * Holds the feedback box's text and form state for its view, and hands sending to
 * submitFeedbackForm(), which changes the same form_ and calls back here. Each change of the text,
 * and each step of a sending, also passes through keepDraft(), so the draft follows what is still
 * unsent.
 */
#include "ui/home/FeedbackBoxModel.h"

#include "ui/window/PageDrafts.h"

namespace ploxen {

namespace {
const QString kFeedbackDraft = QStringLiteral("home.feedback");
}  // namespace

FeedbackBoxModel::FeedbackBoxModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
}

void FeedbackBoxModel::keepDrafts(PageDrafts& drafts)
{
    drafts_ = &drafts;
    // Text already typed wins over the stored draft.
    if (text_.isEmpty())
        setText(drafts.text(kFeedbackDraft));
}

void FeedbackBoxModel::keepDraft()
{
    // A comment stored is sent: a page left while its thank-you shows does not bring it back.
    if (drafts_)
        drafts_->keep(this, kFeedbackDraft, form_.showSuccess ? QString() : text_);
}

void FeedbackBoxModel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    form_.errorText.clear();
    keepDraft();
    Q_EMIT changed();
}

void FeedbackBoxModel::setIncludeTranscript(bool include)
{
    if (include == form_.includeTranscript)
        return;
    form_.includeTranscript = include;
    Q_EMIT changed();
}

void FeedbackBoxModel::send()
{
    const QString comment = text_.trimmed();
    if (comment.isEmpty() || !canSend() || !s_.submit)
        return;
    submitFeedbackForm(this, form_, s_.submit, s_.scheduler, kSuccessDuration, comment, transcript(),
                       [this] {
                           keepDraft();
                           Q_EMIT changed();
                       },
                       [this] {
                           // showSuccess is already false here, so the text must be emptied first,
                           // or keepDraft() would store the sent comment again.
                           text_.clear();
                           keepDraft();
                       });
}

}  // namespace ploxen
