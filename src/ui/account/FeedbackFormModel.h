#pragma once

// The feedback form's state for FeedbackForm.qml: the rating (0 until a star is chosen), the
// comment as typed, whether the last transcript goes with it, and, once sent, what became of it:
// sent, saved on this computer only (with why), or not saved at all (the form then stays filled
// so it can be sent again).

#include "account/FeedbackManager.h"

#include <QObject>
#include <QString>

#include <optional>

namespace ploxen {

class FeedbackFormModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int rating READ rating WRITE setRating NOTIFY changed)
    Q_PROPERTY(QString comment READ comment WRITE setComment NOTIFY changed)
    Q_PROPERTY(bool includeTranscript READ includeTranscript WRITE setIncludeTranscript NOTIFY changed)
    Q_PROPERTY(bool hasTranscript READ hasTranscript CONSTANT)
    Q_PROPERTY(bool submitEnabled READ submitEnabled NOTIFY changed)
    Q_PROPERTY(bool isSending READ isSending NOTIFY changed)
    Q_PROPERTY(bool submitted READ submitted NOTIFY changed)
    Q_PROPERTY(bool outcomeFailed READ outcomeFailed NOTIFY changed)
    Q_PROPERTY(QString outcomeText READ outcomeText NOTIFY changed)
public:
    FeedbackFormModel(FeedbackManager& manager, std::optional<QString> transcriptText, QObject* parent = nullptr);

    int rating() const { return rating_; }
    // 1 to 5; nothing goes back to 0.
    void setRating(int stars);
    QString comment() const { return comment_; }
    void setComment(const QString& comment);
    bool includeTranscript() const { return includeTranscript_; }
    void setIncludeTranscript(bool include);
    bool hasTranscript() const { return transcriptText_.has_value(); }
    bool submitEnabled() const { return rating_ > 0 && !sending_ && !submitted_; }
    bool isSending() const { return sending_; }
    bool submitted() const { return submitted_; }
    bool outcomeFailed() const { return outcomeFailed_; }
    QString outcomeText() const { return outcomeText_; }

    Q_INVOKABLE void submit();

Q_SIGNALS:
    void changed();

private:
    FeedbackManager& manager_;
    std::optional<QString> transcriptText_;
    int rating_ = 0;
    QString comment_;
    bool includeTranscript_ = false;
    bool sending_ = false;
    bool submitted_ = false;
    bool outcomeFailed_ = false;
    QString outcomeText_;
};

}  // namespace ploxen
