#pragma once

// One edit of the on-device word-deletion editor over loaded resources: tokenise the transcript,
// find the first token of every word, let the editor mark each word keep or delete, rebuild the
// text, hold back proposals below the manifest's confidence and let the verifier veto the rest.
// Stateless; runs on the caller's thread. A failure is the runtime's error text ("plus_..." for
// the verifier's side), or the model runtime's own error passed on unchanged.

#include "platform/Clock.h"
#include "text/TinyDictationEditorRuntime.h"

namespace ploxen::TinyDictationEditorInference {

inline constexpr qint64 hiddenSize = 384;
inline constexpr qint64 verifierFeatureCount = 4 * hiddenSize;

Result<TinyDictationEditOutcome, QString> edit(const QString& transcript, const TinyDictationEditorRuntime::Resources& resources,
                                               SteadyTime startedAt, const Clock& clock);

// The first token of every word, or nothing when words and tokens do not line up.
std::optional<QList<int>> wordFirstTokenPositions(const QString& transcript, const QList<int>& ids, const TinyEditorTokenizer& tokenizer);

// The verifier's input [1, 1536]: the mean hidden state of the deleted words, of their kept left
// and right neighbours and of all words (zeros for an empty group).
Result<TinyEditorArray, QString> proposalFeatures(const TinyEditorArray& hidden, const QList<int>& positions, const QList<bool>& keep);

}  // namespace ploxen::TinyDictationEditorInference
