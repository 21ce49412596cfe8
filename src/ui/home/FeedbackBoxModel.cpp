#include "ui/home/FeedbackBoxModel.h"

namespace ploxen {

FeedbackBoxModel::FeedbackBoxModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
}

void FeedbackBoxModel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    form_.errorText.clear();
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
                       [this] { Q_EMIT changed(); }, [this] { text_.clear(); });
}

}  // namespace ploxen
