#pragma once

// The send road of the feedback forms (the home page's box and the sidebar's popover): the record
// goes with rating 5, and the last dictation only as the form shows it, once the user ticked its
// check: dictated text leaves the machine only by the user's own choice.
// The thank-you shows only once the record is stored on this computer, for `bannerDuration`, and
// then the form is empty again; a record that could not be stored keeps the text and says so.

#include "platform/Scheduler.h"
#include "records/FeedbackEntry.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

struct FeedbackFormState {
    bool includeTranscript = false;
    bool sending = false;
    bool showSuccess = false;
    QString errorText;
};

using FeedbackSubmit = std::function<void(FeedbackEntry, std::function<void(bool stored)>)>;

// `owner` holds `state`: an answer or a banner's end that comes after it went changes nothing.
// `shownTranscript` is empty when the form shows none. `changed` tells the form's view;
// `clearText` empties the form's text.
void submitFeedbackForm(QObject* owner, FeedbackFormState& state, const FeedbackSubmit& submit, Scheduler& scheduler,
                        Duration bannerDuration, const QString& comment, const QString& shownTranscript,
                        std::function<void()> changed, std::function<void()> clearText);

}  // namespace ploxen
