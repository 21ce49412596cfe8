#pragma once

// The sidebar's feedback popover, for FeedbackPopoverContent.qml: a free-text message sent with
// rating 5 as transcript feedback. The last dictation goes along only while the popover shows it
// and its check is left on. The banner shows only once the record is stored on this computer, for
// two seconds, and then the form is empty again; a record that could not be stored keeps the text
// and says so. Pasting always appends at the end of the message: the editor's menu pastes any
// text, the paste shortcut (while the editor has the keyboard) only text that is not blank. Copy
// and Cut act on the whole message; Cut empties it only once the clipboard holds it. Made afresh
// at each opening: a message not sent waits in the window's drafts for the next one, until
// Escape or a stored send forgets it. Main thread only.

#include "platform/Scheduler.h"
#include "records/FeedbackEntry.h"
#include "ui/home/FeedbackFormSubmission.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

class Clipboard;
class PageDrafts;

class FeedbackPopoverModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString feedbackText READ feedbackText WRITE setFeedbackText NOTIFY changed)
    // Send is offered while the message is not empty (blanks count) and nothing is on its way.
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool showSuccess READ showSuccess NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasTranscript READ hasTranscript CONSTANT)
    Q_PROPERTY(QString transcript READ transcript CONSTANT)
    Q_PROPERTY(bool includeTranscript READ includeTranscript WRITE setIncludeTranscript NOTIFY changed)

public:
    static constexpr Duration kBannerDuration = std::chrono::milliseconds(2000);

    struct Services {
        Scheduler& scheduler;
        // None: nothing can be pasted, copied or cut.
        Clipboard* clipboard = nullptr;
        // Stores the record and uploads it in the background; `stored` says whether it reached
        // this computer's feedback file.
        FeedbackSubmit submit;
        // The text of the last dictation, if any.
        std::optional<QString> lastTranscript;
    };

    explicit FeedbackPopoverModel(Services services, QObject* parent = nullptr);

    QString feedbackText() const { return feedbackText_; }
    void setFeedbackText(const QString& text);
    bool canSend() const { return !feedbackText_.isEmpty() && !form_.sending && !form_.showSuccess; }
    bool sending() const { return form_.sending; }
    bool showSuccess() const { return form_.showSuccess; }
    QString errorText() const { return form_.errorText; }
    bool hasTranscript() const { return !transcript().isEmpty(); }
    QString transcript() const { return s_.lastTranscript.value_or(QString()).trimmed(); }
    bool includeTranscript() const { return form_.includeTranscript; }
    void setIncludeTranscript(bool include);

    // The message is kept in `drafts` from now on, and one an earlier popover kept there comes back.
    void keepDrafts(PageDrafts& drafts);
    // Escape: the popover closes and its message is not kept for the next opening.
    Q_INVOKABLE void cancel();

    // Sends the message as typed (not trimmed).
    Q_INVOKABLE void send();
    // The editor menu's Paste: the clipboard's plain text, blank or not, at the end.
    Q_INVOKABLE void paste();
    // The paste shortcut while the editor has the keyboard: the clipboard's text at the end when
    // it is not blank.
    Q_INVOKABLE void pasteShortcut();
    // The whole message onto the clipboard; false when the clipboard did not take it.
    Q_INVOKABLE bool copyAll();
    // The same, and then the message is emptied (kept when the clipboard did not take it).
    Q_INVOKABLE bool cutAll();

Q_SIGNALS:
    void changed();

private:
    void append(const QString& text);
    void readClipboard(bool blankToo);
    void keepDraft();

    Services s_;
    QString feedbackText_;
    FeedbackFormState form_;
    PageDrafts* drafts_ = nullptr;
};

}  // namespace ploxen
