/*
 * Takes one feedback form through its states: sending, then either an error with the text kept, or
 * a thank-you that a timer ends by emptying the form.
 */
#include "ui/home/FeedbackFormSubmission.h"

namespace ploxen {

void submitFeedbackForm(QObject* owner, FeedbackFormState& state, const FeedbackSubmit& submit, Scheduler& scheduler,
                        Duration bannerDuration, const QString& comment, const QString& shownTranscript,
                        std::function<void()> changed, std::function<void()> clearText)
{
    const std::optional<QString> transcript =
        !shownTranscript.isEmpty() && state.includeTranscript ? std::optional<QString>(shownTranscript) : std::nullopt;
    // Set before submit() is called, so that an answer given within that call is not overwritten
    // by it.
    state.sending = true;
    state.errorText.clear();
    changed();
    QPointer<QObject> self(owner);
    // A plain pointer into the owner, so both callbacks must check self before they touch it.
    FeedbackFormState* form = &state;
    Scheduler* clock = &scheduler;
    submit(FeedbackEntry::make(5, comment, transcript),
           [self, form, clock, bannerDuration, changed = std::move(changed), clearText = std::move(clearText)](bool stored) {
               if (!self)
                   return;
               form->sending = false;
               if (!stored) {
                   form->errorText = QStringLiteral("Couldn't save your feedback. Please try again.");
                   changed();
                   return;
               }
               form->showSuccess = true;
               changed();
               clock->schedule(bannerDuration, [self, form, changed, clearText] {
                   if (!self)
                       return;
                   // Goes off before clearText(), whose caller may choose what to keep by this
                   // flag.
                   form->showSuccess = false;
                   clearText();
                   changed();
               });
           });
}

}  // namespace ploxen
