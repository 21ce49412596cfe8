#pragma once

// A plain page over the assistant memory of the signed-in account: the conversation, the cards
// waiting for the user (each with Confirm and Dismiss) and an input line. A card runs only on the
// user's click on Confirm (or a whole-text "yes" typed in the chat). One turn at a time; main
// thread.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

namespace ploxen {

class AssistantChatTurns;
class AssistantMemoryStore;

class AssistantMemoryPageModel final : public QObject {
    Q_OBJECT
    // [{id, role ("user"/"assistant"), content, pending}], oldest first.
    Q_PROPERTY(QVariantList messages READ messages NOTIFY messagesChanged)
    // [{id, title, details, confirming}], newest first.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY messagesChanged)

public:
    AssistantMemoryPageModel(AssistantMemoryStore& store, AssistantChatTurns& turns, QObject* parent = nullptr);

    QVariantList messages() const;
    QVariantList cards() const;
    bool busy() const { return busy_; }
    bool signedIn() const;

    Q_INVOKABLE void send(const QString& text);
    Q_INVOKABLE void confirm(const QString& cardId);
    Q_INVOKABLE void dismiss(const QString& cardId);

Q_SIGNALS:
    void messagesChanged();
    void cardsChanged();
    void busyChanged();

private:
    void setBusy(bool busy);

    AssistantMemoryStore& store_;
    AssistantChatTurns& turns_;
    bool busy_ = false;
};

}  // namespace ploxen
