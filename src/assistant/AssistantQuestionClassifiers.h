#pragma once

// The small text tests the answering side of the assistant chat shares: status requests, small
// talk, conversational continuations, follow-up questions, acknowledgements, plain conversation,
// note-or-reminder questions and the search terms of a question. Substring tests on lower-cased
// text, so short phrases also match inside longer words ("hi" inside "which"), except where said.
// Pure.

#include <QString>
#include <QStringList>

namespace ploxen::AssistantQuestionClassifiers {

bool queryRequestsStatusContext(const QString& lowerCased);
bool isSmallTalkQuery(const QString& lowerCased);
// A short reply that carries the chat on without asking anything: a mood ("long day"), an
// acknowledgement, a bare "yes". Never a follow-up question.
bool isConversationalContinuationQuery(const QString& lowerCased);
// A question that asks the last one again of something else: "and Finland?", "and what about
// Spain", "how about Austria", "same question for Iceland", "Denmark too?", with or without its
// question mark, a lead-in sentence or the padding a command is said with ("um,", "ok", "could
// you tell me", "please"). A reply about the user or us ("and you?", "me too") or a thanks ("and
// thanks") asks nothing. Whole words.
bool continuesTheLastQuestion(const QString& lowerCased);
// Nothing but thanks, agreement and laughter: "thanks", "cool", "ok got it", "haha nice". Whole
// words.
bool isAcknowledgementOnly(const QString& lowerCased);
bool isPureConversationalQuery(const QString& lowerCased);
bool queryLikelyNotesOrReminders(const QString& lowerCased);
// Lower-cased pieces of at least three letters or digits that are no stop words, in order.
QStringList normalizedTerms(const QString& text);
// `terms` with the shopping words when the query is about shopping, the reminder words when it is
// about reminders or to-dos, and each "…lists" term also without its last letter; no duplicates,
// no defined order.
QStringList expandedTerms(const QStringList& terms, const QString& query);

}  // namespace ploxen::AssistantQuestionClassifiers
