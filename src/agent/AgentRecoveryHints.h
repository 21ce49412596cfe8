#pragma once

// The way out a failed agent request offers under its reply: a hint that fits what was asked (a
// look at files, a change to them, what a document says, an undo; an application, a link, the
// clipboard, a command), with an example of how to ask, never the user's own words given back to
// them as that example. Pure text rules; any thread.

#include <QString>
#include <QStringList>

namespace ploxen::AgentRecoveryHints {

// `lead` + ", for example: " + the first of `examples` that is not what the user `asked` (the same
// words, or the one holding the other, once padding, case and marks are set aside); `lead` + "."
// when each of them is.
QString withExample(const QString& lead, const QStringList& examples, const QString& asked);

// The hint after a request that needed the user's files and was not served by them (the agent
// answered without looking), for the kind of request `asked` is: an undo is told what undo takes
// back and when to ask for it; a change to files, to name the file and where it goes; a question
// about what a document says, to name the document and what to look for; a look at files, to name
// the file or folder (or, when its words name a folder already, to ask it another way). With
// nothing asked, the look's hint.
QString filesHint(const QString& asked);

}  // namespace ploxen::AgentRecoveryHints
