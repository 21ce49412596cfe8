#pragma once

// A signed-in account's assistant memory, long in use: 1,200 dictation events and 400 chat
// messages (the user's and the assistant's in turn), in a temporary folder on virtual time, saved
// on its own queue. Members in construction order: the scope is signed in before the store opens.

#include "assistant/AssistantMemoryStore.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"

#include <QTemporaryDir>
#include <QUuid>

namespace ploxen::bench {

struct FullAssistantMemory {
    // Each event's details, by its position.
    using EventDetails = QMap<QString, QString> (*)(int index);

    explicit FullAssistantMemory(EventDetails details = nullptr)
    {
        for (int i = 0; i < 1200; ++i)
            store.recordEvent(QStringLiteral("dictation_history"), QStringLiteral("Dictation captured"), body + QString::number(i),
                              details ? details(i) : QMap<QString, QString>{});
        AssistantReply reply;
        for (int i = 0; i < 400; ++i) {
            if (i % 2 == 0) {
                store.appendUserMessage(body + QString::number(i));
            } else {
                reply.content = body + QString::number(i);
                store.appendAssistantMessage(reply);
            }
        }
    }

    static AccountDataScope& signedIn(AccountDataScope& scope)
    {
        scope.transition(QUuid::createUuid());
        return scope;
    }

    const QString body = QStringLiteral("Remind me to send the quarterly report to Maria before Friday, and copy the finance team. ");
    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    ThreadSerialQueue saveQueue{QStringLiteral("com.ploxen.assistant.memory.save")};
    AssistantMemoryStore store{{.scope = signedIn(scope), .baseFolder = folder.path(), .saveQueue = saveQueue, .scheduler = scheduler}};
};

}  // namespace ploxen::bench
