#pragma once

// The agent panel's own text rules: the one-line preview of a running request, the four quick
// chips that prefix the follow-up, and the text "Copy All" puts on the clipboard.

#include "agent/AgentConversationManager.h"

#include <QList>
#include <QString>

#include <optional>

namespace ploxen::AgentConversationPanelText {

struct QuickAction {
    QString id;
    QString label;
    QString icon;
    QString prefill;
};

// Note, Task, Reminder, Summarize, in that order.
const QList<QuickAction>& quickActions();
// The index of the first chip whose prefix starts `input`; none when no prefix does.
std::optional<int> activeQuickAction(const QString& input);
// Tapping chip `index`: the active chip's prefix comes off, then, unless the tapped chip was the
// active one, the tapped chip's prefix goes in front.
QString applyQuickAction(const QString& input, int index);

// Either text holds more than blanks.
bool hasConcreteStreamingText(const QString& progressText, const QString& streamingText);
// The progress label; else the first line of the streamed answer without list or quote markers,
// shortened to its first sentence or 72 characters; else "Working...".
QString streamingDisplayText(const QString& progressText, const QString& streamingText);

// Every turn's text (a user's words, an answer's raw Markdown) joined by a rule.
QString copyAllText(const QList<AgentConversationTurn>& turns);

}  // namespace ploxen::AgentConversationPanelText
