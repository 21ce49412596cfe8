#pragma once

// A message without a language model: a greeting chosen from the recipient, the content cut out of
// the spoken command ("schreib an Mama, dass ich später komme" -> "Ich später komme."), and a
// closing. The composer takes the body of a command that came without one from here, and its
// fallback draft when a model answer fails the checks. Pure.

#include <QString>

#include <optional>

namespace ploxen::MessageTemplates {

// "Hi,", "Hi My Landlord,", or "Dear Mama," for family words.
QString greeting(const std::optional<QString>& recipient);
// The content after the recipient (or after the first comma when none is known), cleaned: edge
// punctuation gone, a leading conjunction "dass" dropped, first letter raised, a full stop added.
QString extractAndCleanBody(const QString& text, const std::optional<QString>& recipient);
// Greeting, body and "Best regards", separated by blank lines.
QString generate(const QString& text, const std::optional<QString>& recipient);
// Greeting, body and "Best regards" (with the sender's name under "Best regards," when known).
QString deterministicFallbackMessage(const std::optional<QString>& recipient, const QString& body,
                                     const std::optional<QString>& senderDisplayName);

}  // namespace ploxen::MessageTemplates
