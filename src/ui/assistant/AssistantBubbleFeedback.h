#pragma once

// Thumbs on a reply: what a click on either thumb makes of the vote, the reasons offered after a
// vote, what the confirmation line says, the three facts about the reply sent with a vote, and
// the signature by which the page sends the same feedback only once in a row.

#include "assistant/AssistantMemoryRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace ploxen::AssistantBubbleFeedback {

enum class Vote { up, down };

struct Reason {
    QString id;     // "clear", "tooVerbose", ...
    QString title;  // "Clear", "Too long", ...
};
// Clear, Useful, Accurate for an up vote; Too long, Inaccurate, Tone off, Not actionable,
// Missing sources for a down vote.
const QList<Reason>& reasons(Vote vote);

// The vote after a click on `clicked` with `current` set; a click on the active thumb withdraws
// it. `reports`: the new vote is to be sent (never for a withdrawal).
struct Click {
    std::optional<Vote> vote;
    bool reports = false;
    bool operator==(const Click&) const = default;
};
Click click(std::optional<Vote> current, Vote clicked);

// "Saved. This helps Ploxen …" or "Saved: <reason>. I’ll use that to tune future answers."
QString confirmation(Vote vote, const std::optional<QString>& reasonTitle);
// "What should Ploxen do more?" / "… less?"
QString prompt(Vote vote);

struct ContextFlags {
    bool hasStructuredSummary = false;
    bool hasChecklist = false;
    bool hasBullets = false;
    bool operator==(const ContextFlags&) const = default;
};
ContextFlags contextFlags(const AssistantChatMessage& message);

// "up|none|false|true|false".
QString signature(Vote vote, const std::optional<QString>& reasonId, ContextFlags flags);

QString rawValue(Vote vote);

}  // namespace ploxen::AssistantBubbleFeedback
