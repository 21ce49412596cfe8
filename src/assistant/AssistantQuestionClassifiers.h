#pragma once

// The small text tests the answering side of the assistant chat shares: status requests, small
// talk, conversational continuations, plain conversation, note-or-reminder questions and the
// search terms of a question. Substring tests on lower-cased text, so short phrases also match
// inside longer words ("hi" inside "which"). Pure.

#include <QString>
#include <QStringList>

namespace ploxen::AssistantQuestionClassifiers {

bool queryRequestsStatusContext(const QString& lowerCased);
bool isSmallTalkQuery(const QString& lowerCased);
bool isConversationalContinuationQuery(const QString& lowerCased);
bool isPureConversationalQuery(const QString& lowerCased);
bool queryLikelyNotesOrReminders(const QString& lowerCased);
// Lower-cased pieces of at least three letters or digits that are no stop words, in order.
QStringList normalizedTerms(const QString& text);

}  // namespace ploxen::AssistantQuestionClassifiers
