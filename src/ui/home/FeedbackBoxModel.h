#pragma once

// The overview column's feedback box, for FeedbackBox.qml: one line of text and Send. The text is
// sent trimmed with rating 5; the last dictation goes with it only while it is shown in the box
// and its check is left on. The thank-you line shows only once the record is stored on this
// computer, for two seconds, and then the box is empty again; a record that could not be stored
// keeps the text and says so. Made anew on every visit of the home page: unsent text waits in the
// page's drafts for the next one. Main thread only.

#include "platform/Scheduler.h"
#include "records/FeedbackEntry.h"
#include "ui/home/FeedbackFormSubmission.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

class PageDrafts;

class FeedbackBoxModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    // Send is offered while the field is not empty (blanks count) and nothing is on its way.
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool showSuccess READ showSuccess NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasTranscript READ hasTranscript CONSTANT)
    Q_PROPERTY(QString transcript READ transcript CONSTANT)
    Q_PROPERTY(bool includeTranscript READ includeTranscript WRITE setIncludeTranscript NOTIFY changed)

public:
    static constexpr Duration kSuccessDuration = std::chrono::milliseconds(2000);

    struct Services {
        Scheduler& scheduler;
        // Stores the record and uploads it in the background; `stored` says whether it reached
        // this computer's feedback file.
        FeedbackSubmit submit;
        // The text of the last dictation, if any.
        std::optional<QString> lastTranscript;
    };

    explicit FeedbackBoxModel(Services services, QObject* parent = nullptr);

    // The text not sent is kept in `drafts` from now on, and what an earlier box kept comes back.
    void keepDrafts(PageDrafts& drafts);

    QString text() const { return text_; }
    void setText(const QString& text);
    bool canSend() const { return !text_.isEmpty() && !form_.sending && !form_.showSuccess; }
    bool sending() const { return form_.sending; }
    bool showSuccess() const { return form_.showSuccess; }
    QString errorText() const { return form_.errorText; }
    bool hasTranscript() const { return !transcript().isEmpty(); }
    QString transcript() const { return s_.lastTranscript.value_or(QString()).trimmed(); }
    bool includeTranscript() const { return form_.includeTranscript; }
    void setIncludeTranscript(bool include);

    Q_INVOKABLE void send();

Q_SIGNALS:
    void changed();

private:
    void keepDraft();

    Services s_;
    PageDrafts* drafts_ = nullptr;
    QString text_;
    FeedbackFormState form_;
};

}  // namespace ploxen
