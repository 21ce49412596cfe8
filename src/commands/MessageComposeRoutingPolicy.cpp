/*
 * Decides whether a transcript goes on as a message to compose, and whether a compose command
 * holds back research. Recognition itself is left to the shared MessageIntentDetector;
 * resolvedIntent adds two gates and ranks the earlier detection against a fresh parse. No result
 * is kept between calls, so the functions need no order.
 */
#include "commands/MessageComposeRoutingPolicy.h"

#include "platform/Regex.h"
#include "research/ResearchIntentDetector.h"
#include "text/TextTools.h"

namespace ploxen::MessageComposeRoutingPolicy {

bool hasExplicitComposePrefix(const QString& text)
{
    return MessageIntentDetector::shared().hasExplicitComposePrefix(text);
}

bool mayRouteToComposeIntent(bool isPlainFnDictation, const QString& rawText)
{
    return !isPlainFnDictation || hasExplicitComposePrefix(rawText);
}

// The gates come first, so a refused transcript is never parsed. A message detected at 0.8 or more
// then wins outright; one at 0.6 yields to a message that parse finds and is used only when parse
// finds none.
MessageIntent resolvedIntent(const QString& rawText, const DetectedIntent& detected, bool allowAICommandRouting,
                             bool requireExplicitComposePrefix)
{
    if (!allowAICommandRouting)
        return MessageIntent::none();
    if (requireExplicitComposePrefix && !hasExplicitComposePrefix(rawText))
        return MessageIntent::none();
    const auto fromDetected = [&] { return MessageIntent{true, detected.target, detected.body, rawText}; };
    if (detected.category == IntentCategory::message && detected.isConfident())
        return fromDetected();
    if (const MessageIntent parsed = MessageIntentDetector::shared().parse(rawText); parsed.isMessage)
        return parsed;
    if (detected.category == IntentCategory::message)
        return fromDetected();
    return MessageIntent::none();
}

bool shouldSuppressResearchRoutingForCompose(const QString& rawText)
{
    if (!hasExplicitComposePrefix(rawText))
        return false;
    static const Regex others(QStringLiteral("[^a-z0-9\\s]"));
    static const Regex spaces(QStringLiteral("\\s+"));
    // Punctuation becomes spaces and runs collapse, so "Research-Brief" is compared as "research
    // brief".
    const QString normalized = TextTools::trimmed(spaces.replace(others.replace(TextTools::folded(rawText), QStringLiteral(" ")), QStringLiteral(" ")));
    for (const char* word : {"article", "artikel", "research article", "research brief", "recherche artikel", "recherche brief"}) {
        if (normalized.contains(QLatin1String(word)))
            return false;
    }
    const std::optional<ResearchIntent> research = ResearchIntentDetector::shared().parse(rawText);
    return !research || research->outputMode != ResearchIntentOutputMode::assistantChatArticle;
}

}  // namespace ploxen::MessageComposeRoutingPolicy
