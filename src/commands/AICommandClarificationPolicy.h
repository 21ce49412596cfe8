#pragma once

// What to do with a spoken AI command that nothing could route: stay quiet when the utterance held
// only filler or noise, say that nothing was heard, or ask back with a snippet of what was heard
// and up to three commands the user could say instead. Stateless; consults the utility-request
// parser and the research detector to recognise what another part of the application could serve.

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

struct AICommandClarificationDecision {
    enum class Kind { clarify, emptyInput, suppressed };
    Kind kind = Kind::emptyInput;
    QString rawSnippet;       // clarify: at most 180 characters of what was heard
    QStringList suggestions;  // clarify: 0 to 3 commands

    friend bool operator==(const AICommandClarificationDecision&, const AICommandClarificationDecision&) = default;
};

namespace AICommandClarificationPolicy {

AICommandClarificationDecision decision(const QString& rawTranscription, const QString& normalizedCommandText);
bool shouldSuppress(const QString& rawTranscription, const QString& normalizedCommandText);
QStringList suggestions(const QString& normalizedCommandText, const QString& rawTranscription);
std::optional<QStringList> noteOrReminderOptions(const QString& normalizedCommandText, const QString& rawTranscription);
QString reminderOrNoteBody(const QString& normalizedCommandText, const QString& rawTranscription);
QString topic(const QString& normalizedCommandText, const QString& rawTranscription);

}  // namespace AICommandClarificationPolicy

}  // namespace ploxen
