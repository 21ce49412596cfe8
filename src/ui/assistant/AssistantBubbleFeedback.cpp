/*
 * Supplies the rules and wording for voting on a reply, as plain functions without stored votes.
 * The caller holds the current vote, passes it to `click`, and can join the result with a reason
 * id and the output of `contextFlags` in `signature`. Equal signatures mean the same vote, reason
 * and flags.
 */
#include "ui/assistant/AssistantBubbleFeedback.h"

#include "assistant/AssistantResponseSanitizer.h"
#include "ui/assistant/AssistantBubbleSuggestions.h"
#include "ui/assistant/AssistantMessageParsing.h"

#include <QStringList>

namespace ploxen::AssistantBubbleFeedback {

const QList<Reason>& reasons(Vote vote)
{
    // The lists are static because the function hands out a reference, which must outlive the
    // call.
    static const QList<Reason> up{{QStringLiteral("clear"), QStringLiteral("Clear")},
                                  {QStringLiteral("useful"), QStringLiteral("Useful")},
                                  {QStringLiteral("accurate"), QStringLiteral("Accurate")}};
    static const QList<Reason> down{{QStringLiteral("tooVerbose"), QStringLiteral("Too long")},
                                    {QStringLiteral("inaccurate"), QStringLiteral("Inaccurate")},
                                    {QStringLiteral("wrongTone"), QStringLiteral("Tone off")},
                                    {QStringLiteral("notActionable"), QStringLiteral("Not actionable")},
                                    {QStringLiteral("missingSources"), QStringLiteral("Missing sources")}};
    return vote == Vote::up ? up : down;
}

Click click(std::optional<Vote> current, Vote clicked)
{
    // An unset vote equals neither thumb, so a first click votes and reports. With down set, a
    // click on up switches to up and reports as well.
    if (current == clicked)
        return {std::nullopt, false};
    return {clicked, true};
}

QString confirmation(Vote vote, const std::optional<QString>& reasonTitle)
{
    // Once a reason is given, the direction of the vote no longer affects the text.
    if (reasonTitle)
        return QStringLiteral("Saved: ") + *reasonTitle + QStringLiteral(". I\u2019ll use that to tune future answers.");
    return vote == Vote::up ? QStringLiteral("Saved. This helps Ploxen learn what a good answer looks like.")
                            : QStringLiteral("Saved. This helps Ploxen avoid answers like this next time.");
}

QString prompt(Vote vote)
{
    return QStringLiteral("What should Ploxen do ") + (vote == Vote::up ? QStringLiteral("more") : QStringLiteral("less")) + QLatin1Char('?');
}

ContextFlags contextFlags(const AssistantChatMessage& message)
{
    const QString text = AssistantResponseSanitizer::sanitizeForUserFacingOutput(message.content);
    if (message.structuredResult)
        return {true, false, false};
    // A Markdown line counts as a structured summary and leaves the other flags false: the reply
    // "- milk" gives true, false, false, not a bullet flag. Only text without such lines reaches
    // the parser below.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (AssistantBubble::isMarkdownStructureLine(line))
            return {true, false, false};
    }
    const AssistantBubble::ParsedAssistantMessage parsed = AssistantBubble::parseAssistantMessage(text);
    return {false, !parsed.checklistItems.isEmpty(), !parsed.bulletItems.isEmpty()};
}

QString rawValue(Vote vote)
{
    return vote == Vote::up ? QStringLiteral("up") : QStringLiteral("down");
}

QString signature(Vote vote, const std::optional<QString>& reasonId, ContextFlags flags)
{
    const auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    // The order of the fields is fixed, since signatures are compared as text. A down vote for
    // length on a structured reply gives "down|tooVerbose|true|false|false"; the same vote without
    // a reason has "none" in second place and so differs.
    return QStringList{rawValue(vote), reasonId.value_or(QStringLiteral("none")), b(flags.hasStructuredSummary), b(flags.hasChecklist),
                       b(flags.hasBullets)}
        .join(QLatin1Char('|'));
}

}  // namespace ploxen::AssistantBubbleFeedback
