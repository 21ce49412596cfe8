#pragma once

// Suggested tasks for a note stored without any: the on-device model is asked for the top three,
// a small rule-based fallback covers a reply with nothing usable, and the note takes them only if
// it still has neither tasks nor suggestions when the answer arrives, under the same account.

#include "records/NoteTaskItem.h"
#include "platform/Result.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>

namespace ploxen {

class SettingsStore;

class NoteTaskSuggestions final : public QObject {
    Q_OBJECT
public:
    struct Operations {
        // One generation of the selected on-device model for `input` with `systemPrompt` (the
        // complex task, thinking): its reply, or the error's description. Empty: no model.
        std::function<QCoro::Task<Result<QString, QString>>(QString input, QString systemPrompt)> generate;
    };

    static constexpr double kJsonConfidence = 0.78;
    static constexpr double kLineConfidence = 0.66;
    static constexpr double kFallbackConfidence = 0.72;
    static constexpr int kMostSuggestions = 3;
    static const QString kSystemPrompt;

    NoteTaskSuggestions(SettingsStore& store, Operations operations, QObject* parent = nullptr);

    // Returns at once; the suggestions land later (not at all for a store that starts no
    // background work).
    void schedule(const QUuid& noteId, const QString& noteText);

    // The instructions and then the note text.
    static QString modelInput(const QString& noteText);
    // {"tasks":[{"text":...}]} (also inside prose or a code fence), else the reply's lines.
    static QList<NoteTaskItem> parseTaskSuggestions(const QString& reply);
    // For a note about someone who moved: check their new details, reach out, share news.
    static QList<NoteTaskItem> fallbackSuggestedTasks(const QString& noteText);

private:
    QCoro::Task<void> run(QUuid noteId, QString noteText);

    QPointer<SettingsStore> store_;
    Operations operations_;
};

}  // namespace ploxen
