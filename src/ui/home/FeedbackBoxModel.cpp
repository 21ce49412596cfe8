#include "ui/home/FeedbackBoxModel.h"

#include <QPointer>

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
    errorText_.clear();
    Q_EMIT changed();
}

void FeedbackBoxModel::setIncludeTranscript(bool include)
{
    if (include == includeTranscript_)
        return;
    includeTranscript_ = include;
    Q_EMIT changed();
}

void FeedbackBoxModel::send()
{
    const QString comment = text_.trimmed();
    if (comment.isEmpty() || !canSend() || !s_.submit)
        return;
    // The transcript only as the box shows it, and only while its check is on.
    const std::optional<QString> transcriptText = hasTranscript() && includeTranscript_ ? std::optional<QString>(transcript()) : std::nullopt;
    sending_ = true;
    errorText_.clear();
    Q_EMIT changed();
    QPointer<FeedbackBoxModel> self(this);
    s_.submit(FeedbackEntry::make(5, comment, transcriptText), [self](bool stored) {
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
        self->s_.scheduler.schedule(kSuccessDuration, [self] {
            if (!self)
                return;
            self->showSuccess_ = false;
            self->text_.clear();
            Q_EMIT self->changed();
        });
    });
}

}  // namespace ploxen
