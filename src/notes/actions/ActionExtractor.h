#pragma once

// Finds what a finished dictation asks to act on: a calendar event, reminders, a shopping list and
// tasks with their owners, by fixed German and English keywords and patterns, with no model. It
// also renders such a record as Markdown and as JSON, and can ask the on-device model for action
// candidates (two attempts, the second with the strict JSON task; confident, valid ones only).
// Nothing found here becomes a note, reminder or event.

#include "notes/actions/ExtractedActions.h"
#include "platform/Result.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>

#include <functional>

namespace ploxen {

class ActionExtractor {
public:
    // The on-device model, as the candidates ask it. An empty operation counts as no model.
    struct Operations {
        // Whether a model is ready; none is loaded to answer.
        std::function<bool()> isModelAvailable;
        // One generation of the JSON extraction task for `text` (the strict form when `strict`):
        // the model's output, or the error's description.
        std::function<QCoro::Task<Result<QString, QString>>(QString text, bool strict)> generateJson;
    };

    static constexpr double kMinimumCandidateConfidence = 0.5;

    explicit ActionExtractor(Operations operations = {});

    // Never fails: a text without a cue gives empty lists.
    static ExtractedActions extract(const QString& text, Date now);
    static QString formatAsMarkdown(const ExtractedActions& actions);
    // Pretty-printed, keys sorted at every level.
    static QByteArray exportToJSON(const ExtractedActions& actions);

    // Empty on every failure (no model, errors, output that is not the candidates' JSON, an invalid
    // candidate, nothing confident after both attempts).
    QCoro::Task<QList<ActionCandidate>> extractActionCandidates(QString text) const;
    // The model's output with code fences removed, read as {"actions":[...]}; empty on any failure,
    // else the valid response's candidates of confidence 0.5 or more.
    static QList<ActionCandidate> parseActionCandidates(const QString& output);

private:
    Operations operations_;
};

}  // namespace ploxen
