#pragma once

// The note editor's AI task generation: up to three short to-do tasks grounded in the note's
// text, asked of a cloud model at most three times (its JSON reply read tolerantly), each
// candidate kept only when it starts with an action verb, is short, is no planning filler, shares
// something with the note and is not a task the note already has; the rule-based extraction fills
// up when the model gives fewer. The run never fails: a failed request is logged (the error's
// description, never an address) and the next attempt follows.

#include "llm/GroqChatWire.h"
#include "platform/Result.h"
#include "records/NoteTaskItem.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace ploxen {

class GroqChatClient;

namespace NoteTaskGeneration {

constexpr int kTasksPerRun = 3;
constexpr int kAttempts = 3;
constexpr int kMaxTokens = 900;
constexpr int kTimeoutMs = 18000;
constexpr int kListedAvoidKeys = 10;
constexpr int kMaxWords = 12;
constexpr double kConfidence = 0.9;

struct Operations {
    // One completion of the task model: its reply text, or the error's description.
    std::function<QCoro::Task<Result<QString, QString>>(QList<GroqChat::Message> messages, double temperature)> complete;
    // The rule-based tasks of the note.
    std::function<QList<NoteTaskItem>(const QString& noteText)> extract = [](const QString&) { return QList<NoteTaskItem>(); };
    // The status line while the run goes on.
    std::function<void(const QString& status)> progress = [](const QString&) {};

    // `complete` through the chat client: "openai/gpt-oss-120b", JSON mode, 900 tokens, 18 s, the
    // client's own choice of route.
    static std::function<QCoro::Task<Result<QString, QString>>(QList<GroqChat::Message>, double)> chat(GroqChatClient& client);
};

// Whether a candidate may be kept (see the header comment).
bool isUsefulTopicTask(const QString& candidate, const QString& noteText);
double temperature(int attempt);
// The system and user messages asking for `desiredCount` tasks, listing at most ten of the keys
// to avoid (sorted).
QList<GroqChat::Message> requestMessages(const QString& noteText, int desiredCount, const QSet<QString>& excludedKeys);
// At most `desiredCount` new tasks; never fails.
QCoro::Task<QList<NoteTaskItem>> generateTopicTasks(QString noteText, int desiredCount, QSet<QString> excludedKeys, Operations ops);
// The outcome line for `added` new tasks (at least one).
QString addedMessage(int added);

}  // namespace NoteTaskGeneration

}  // namespace ploxen
