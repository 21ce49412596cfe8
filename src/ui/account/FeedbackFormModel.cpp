/*
 * Holds the edits of a feedback form and sends them as one entry. The setters drop values that
 * change nothing and otherwise emit changed(). submit() takes a snapshot of the fields, hands it
 * to the manager in a detached coroutine and writes the outcome back when that resumes. sending_
 * blocks a second submit meanwhile, and submitted_ blocks it for good once the entry was kept.
 */
#include "ui/account/FeedbackFormModel.h"

#include "platform/Async.h"

#include <QPointer>

namespace ploxen {

FeedbackFormModel::FeedbackFormModel(FeedbackManager& manager, std::optional<QString> transcriptText, QObject* parent)
    : QObject(parent)
    , manager_(manager)
    , transcriptText_(std::move(transcriptText))
{
}

void FeedbackFormModel::setRating(int stars)
{
    if (stars < 1 || stars > 5 || stars == rating_)
        return;
    rating_ = stars;
    Q_EMIT changed();
}

void FeedbackFormModel::setComment(const QString& comment)
{
    if (comment_ == comment)
        return;
    comment_ = comment;
    Q_EMIT changed();
}

void FeedbackFormModel::setIncludeTranscript(bool include)
{
    if (includeTranscript_ == include)
        return;
    includeTranscript_ = include;
    Q_EMIT changed();
}

void FeedbackFormModel::submit()
{
    if (!submitEnabled())
        return;
    // Set before the coroutine starts, so a second click fails submitEnabled() while the first is
    // under way.
    sending_ = true;
    Q_EMIT changed();
    FeedbackEntry entry = FeedbackEntry::make(rating_, comment_, includeTranscript_ ? transcriptText_ : std::nullopt);
    // Everything comes in as parameters, which live in the coroutine frame; captures would die
    // with the temporary lambda while the coroutine is still suspended. The QPointer turns null if
    // the form is destroyed during the wait.
    startDetached([](QPointer<FeedbackFormModel> model, FeedbackManager* manager, FeedbackEntry record) -> QCoro::Task<void> {
        const FeedbackManager::SubmitResult result = co_await manager->submitAwaitingCloudSync(std::move(record));
        if (!model)
            co_return;
        model->sending_ = false;
        switch (result.kind) {
        case FeedbackManager::SubmitResult::Kind::syncedToCloud:
            model->submitted_ = true;
            model->outcomeText_ = QStringLiteral("Thank you for your feedback!");
            break;
        case FeedbackManager::SubmitResult::Kind::savedLocallyOnly:
            // A local copy counts as submitted too, so the same entry can't be submitted twice
            // from this form.
            model->submitted_ = true;
            model->outcomeText_ = QStringLiteral("Thank you! Your feedback is saved on this computer, but it could not be sent: ")
                + result.message;
            break;
        case FeedbackManager::SubmitResult::Kind::failedLocally:
            // Nothing was kept: the form stays as it is so the user can try again.
            model->outcomeFailed_ = true;
            model->outcomeText_ = QStringLiteral("Your feedback could not be saved. Please try again.");
            break;
        }
        Q_EMIT model->changed();
    }(QPointer<FeedbackFormModel>(this), &manager_, std::move(entry)),
                  QStringLiteral("FeedbackForm.submit"));
}

}  // namespace ploxen
