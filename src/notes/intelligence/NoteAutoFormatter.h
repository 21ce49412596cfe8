#pragma once

// Turns a raw note into a tidy one: a dictated shopping list becomes a headed list with one item
// per line by fixed rules; any other note goes through the text polisher with a note instruction,
// and when that gives nothing, through its deterministic clean-up. A scheduled formatting writes
// its result back only while the note still holds the text it was scheduled with, so an edit made
// meanwhile is never overwritten.

#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "records/PolishRequest.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

class NoteAutoFormatter final : public QObject {
    Q_OBJECT
public:
    struct Operations {
        // The polisher's automatic clean-up: its text, or the failure's description.
        std::function<QCoro::Task<Result<QString, QString>>(QString text, PolishRequest request)> polishAuto;
        // The polisher's deterministic clean-up, self-correction cuts allowed, developer mode off.
        std::function<QString(const QString& text)> deterministicCleanup;
        std::function<QStringList()> personalDictionary;
        std::function<QMap<QString, QString>()> personalCorrections;
        // The note's text now (none: no such note) and the store's text update.
        std::function<std::optional<QString>(const QUuid& noteId)> noteText;
        std::function<void(const QUuid& noteId, const QString& text)> updateNote;
    };

    static constexpr Duration kScheduleDelay = std::chrono::milliseconds(900);
    static const QString kCustomInstructions;

    NoteAutoFormatter(Operations operations, Scheduler& scheduler, QObject* parent = nullptr);

    // Empty for a blank text.
    QCoro::Task<QString> formatNow(QString text) const;
    // Formats the note from `originalText` after a short delay; a second request for a note still
    // pending is dropped.
    void schedule(const QUuid& noteId, const QString& originalText);
    bool isPending(const QUuid& noteId) const { return inFlight_.contains(noteId); }

    // The shopping-list form, or none for text that is not a list of at least two things to buy.
    static std::optional<QString> formatShoppingList(const QString& text);
    PolishRequest noteRequest() const;

private:
    QCoro::Task<void> runScheduled(QUuid noteId, QString originalText);

    Operations operations_;
    Scheduler& scheduler_;
    QSet<QUuid> inFlight_;
};

}  // namespace ploxen
