/*
 * Sorts a chat message into one form of display and supplies the small texts that go with some of
 * these forms. `kind` runs its tests from the message's own state and payloads down to guesses
 * from its text, and the first hit wins, so the order of the tests is part of the result. The
 * helpers keep no state and can be called on their own.
 */
#include "ui/assistant/AssistantBubbleContent.h"

#include "assistant/AssistantResponseSanitizer.h"
#include "ui/assistant/AssistantBubbleSuggestions.h"
#include "ui/assistant/AssistantMessageParsing.h"

namespace ploxen::AssistantBubbleContent {

bool isThinkingMessage(const QString& text)
{
    const QString t = text.trimmed().toLower();
    return t == QStringLiteral("thinking\u2026") || t == QStringLiteral("thinking...");
}

QString pendingDisplayText(const AssistantChatMessage& message)
{
    // The content is used only when no progress text is set. A progress text that is set but blank
    // does not fall back to it and ends in the default label.
    const QString text = message.pendingProgressText.value_or(message.content).trimmed();
    return text.isEmpty() ? QStringLiteral("Working\u2026") : text;
}

std::optional<StatusHint> statusHintPayload(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QString lower = trimmed.toLower();
    const auto startsWithAny = [&lower](std::initializer_list<const char*> prefixes) {
        for (const char* p : prefixes) {
            if (lower.startsWith(QString::fromUtf8(p)))
                return true;
        }
        return false;
    };
    // Prefixes are compared in lower case, while the hint carries the trimmed text in its original
    // case.
    if (startsWithAny({"reminder set", "erinnerung gesetzt", "reminder:"}))
        return StatusHint{QStringLiteral("Reminder"), trimmed, true};
    if (startsWithAny({"draft ready to run", "action draft dismissed", "action dismissed"}))
        return StatusHint{QStringLiteral("Draft"), trimmed, false};
    return std::nullopt;
}

QString listCardTitle(const QStringList& numberedItems)
{
    const qsizetype n = numberedItems.size();
    if (n == 0)
        return QStringLiteral("Key points");
    static const QStringList asking{QStringLiteral("?"),           QStringLiteral("should i"),    QStringLiteral("would you like"),
                                    QStringLiteral("do you want"), QStringLiteral("soll ich"),    QStringLiteral("m\u00f6chtest du"),
                                    QStringLiteral("mochtest du")};
    qsizetype q = 0;
    for (const QString& item : numberedItems) {
        const QString lower = item.toLower();
        for (const QString& a : asking) {
            if (lower.contains(a)) {
                ++q;
                break;
            }
        }
    }
    // A single item needs its own test because 1 / 2 is 0, which zero questions would satisfy. The
    // division rounds down: one asking item is enough out of three, two out of five.
    const bool choose = n == 1 ? q >= 1 : q >= n / 2;
    return choose ? QStringLiteral("Choose next") : QStringLiteral("Suggested next steps");
}

QList<AssistantActionSuggestion> visibleActionSuggestions(const QList<AssistantActionSuggestion>& suggestions)
{
    QList<AssistantActionSuggestion> out;
    for (const auto& s : suggestions) {
        if (s.type != AssistantActionSuggestionType::openSource)
            out << s;
    }
    return out;
}

Kind kind(const AssistantChatMessage& message)
{
    if (message.role == AssistantMessageRole::assistant && message.pending())
        return Kind::pending;
    if (isThinkingMessage(message.content))
        return Kind::thinking;
    if (message.agentPayload && message.agentPayload->hasRenderableContent())
        return Kind::agentAnswer;
    if (message.structuredResult)
        return Kind::structuredResult;
    // The tests from here on read the sanitized text, whereas the thinking test above reads the
    // raw content.
    const QString s = AssistantResponseSanitizer::sanitizeForUserFacingOutput(message.content);
    if (AssistantBubble::noteFeedbackPayload(s, message.sourceRefs.value_or(QList<AssistantSourceReference>())))
        return Kind::savedNote;
    if (statusHintPayload(s))
        return Kind::status;
    if (AssistantBubble::parseReminderSummary(s))
        return Kind::reminderSummary;
    // A single structure line turns the whole reply into Markdown. This comes after the note,
    // status and reminder tests, so those win even if a later line is a bullet.
    for (const QString& line : s.split(QLatin1Char('\n'))) {
        if (AssistantBubble::isMarkdownStructureLine(line))
            return Kind::markdown;
    }
    return Kind::parsed;
}

}  // namespace ploxen::AssistantBubbleContent
