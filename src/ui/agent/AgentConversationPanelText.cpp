/*
 * Text functions for the panel that depend only on their arguments and on constant tables and
 * patterns. streamingDisplayText() chooses between the progress label, a one-line preview of the
 * streamed Markdown and a fixed fallback. The chip functions read the active chip from the prefix
 * of the input itself, so no separate selection has to be kept in step with the typing.
 */
#include "ui/agent/AgentConversationPanelText.h"

#include "platform/Regex.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace ploxen::AgentConversationPanelText {

namespace {

constexpr int kPanelPreviewCharacters = 72;

// The UTF-16 length of the first `count` characters of `text`; none when it has no more than that.
std::optional<qsizetype> graphemeCut(const QString& text, int count)
{
    // Counts graphemes, not UTF-16 units, so a cut can't split a surrogate pair or part a letter
    // from its combining accent.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (graphemes.toNextBoundary() >= 0) {
        // Reaching the end within the count means there is nothing to cut: with a count of 3,
        // "abc" gives none and "abcd" gives 3.
        if (graphemes.position() == text.size())
            return std::nullopt;
        if (++seen == count)
            return graphemes.position();
    }
    return std::nullopt;
}

QString previewOfFirstLine(const QString& streamed)
{
    QString line;
    for (const QString& piece : streamed.split(QLatin1Char('\n'))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) {
            line = trimmed;
            break;
        }
    }
    if (line.isEmpty())
        return {};
    // Takes off nested markers in one go: "> - 2. Buy milk" becomes "Buy milk". A line of markers
    // alone, such as "---", leaves nothing and gives no preview; later lines aren't tried.
    static const Regex markers(QStringLiteral("^[>\\-\\*\\d\\.\\)\\s]+"));
    const QString rest = markers.replaceFirst(line, QString()).trimmed();
    if (rest.isEmpty())
        return {};
    const std::optional<qsizetype> cut = graphemeCut(rest, kPanelPreviewCharacters);
    if (!cut)
        return rest;
    // Tried only on text over the limit. The mark must be followed by a blank or the end, so
    // "Version 1.2 is out. More" stops after "out." and not inside the number. The sentence is
    // returned whole even when it is itself over the limit.
    static const Regex sentence(QStringLiteral(".+?[.!?](?:\\s|$)"));
    if (const auto first = sentence.firstMatch(rest)) {
        const QString text = first->captured().trimmed();
        if (!text.isEmpty())
            return text;
    }
    return rest.left(*cut).trimmed() + QChar(0x2026);
}

}  // namespace

const QList<QuickAction>& quickActions()
{
    static const QList<QuickAction> actions{
        {QStringLiteral("note"), QStringLiteral("Note"), QStringLiteral("note.text"), QStringLiteral("Note: ")},
        {QStringLiteral("task"), QStringLiteral("Task"), QStringLiteral("checklist"), QStringLiteral("Add task: ")},
        {QStringLiteral("reminder"), QStringLiteral("Reminder"), QStringLiteral("bell"), QStringLiteral("Remind me to ")},
        {QStringLiteral("summarize"), QStringLiteral("Summarize"), QStringLiteral("text.append"), QStringLiteral("Summarize this: ")},
    };
    return actions;
}

// The match is case-sensitive and includes the prefix's trailing space, so "Note:" alone activates
// no chip.
std::optional<int> activeQuickAction(const QString& input)
{
    const QList<QuickAction>& actions = quickActions();
    for (int i = 0; i < actions.size(); ++i)
        if (input.startsWith(actions.at(i).prefill))
            return i;
    return std::nullopt;
}

// With "Note: milk", index 1 gives "Add task: milk" and index 0 gives "milk". An index outside the
// list returns the input as it is.
QString applyQuickAction(const QString& input, int index)
{
    const QList<QuickAction>& actions = quickActions();
    if (index < 0 || index >= actions.size())
        return input;
    const std::optional<int> active = activeQuickAction(input);
    const QString stripped = active ? input.mid(actions.at(*active).prefill.size()) : input;
    // An empty optional never equals an index, so input without a prefix goes on to get one.
    if (active == index)
        return stripped;
    return actions.at(index).prefill + stripped;
}

bool hasConcreteStreamingText(const QString& progressText, const QString& streamingText)
{
    return !progressText.trimmed().isEmpty() || !streamingText.trimmed().isEmpty();
}

QString streamingDisplayText(const QString& progressText, const QString& streamingText)
{
    const QString progress = progressText.trimmed();
    if (!progress.isEmpty())
        return progress;
    if (const QString preview = previewOfFirstLine(streamingText.trimmed()); !preview.isEmpty())
        return preview;
    return QStringLiteral("Working...");
}

QString copyAllText(const QList<AgentConversationTurn>& turns)
{
    QStringList parts;
    // Turns with nothing to show add no part, so the joined text has no two rules in a row on
    // their account.
    for (const AgentConversationTurn& turn : turns) {
        if (turn.role == AgentConversationRole::user) {
            if (turn.text)
                parts.append(*turn.text);
        } else if (turn.displayResult) {
            parts.append(turn.displayResult->rawMarkdown);
        }
    }
    return parts.join(QStringLiteral("\n\n---\n\n"));
}

}  // namespace ploxen::AgentConversationPanelText
