#pragma once

// What a model that generates tasks for a note is told and what it may answer: the note's domain
// and a one-sentence hint (German for a German note) placed into the request, and a grounding
// check that rejects generated tasks sharing nothing with the note. Fixed word lists, no state.

#include <QString>

namespace ploxen {

enum class NoteTaskGenerationDomain { shopping, breadBaking, contactFollowUp, cooking, workReminder, defaultTopic };

namespace NoteTaskGenerationPolicy {

// The first domain whose keyword the lower-cased note holds (inside longer words too).
NoteTaskGenerationDomain inferDomain(const QString& noteText);
QString domainHint(const QString& noteText);
// The task holds one of the note's first 12 keywords (words above 3 characters, not stop words),
// or a term of the note's domain; a note without keywords grounds every task.
bool isSemanticallyGrounded(const QString& taskText, const QString& noteText);

}  // namespace NoteTaskGenerationPolicy

}  // namespace ploxen
