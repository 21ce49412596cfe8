#include "records/DictationContextProfile.h"

#include "platform/RawValues.h"

namespace ploxen {

namespace {

constexpr std::array<std::pair<DictationContextProfileID, const char*>, 5> kContextProfileIDs{{
    {DictationContextProfileID::general, "general"},
    {DictationContextProfileID::chat, "chat"},
    {DictationContextProfileID::development, "development"},
    {DictationContextProfileID::email, "email"},
    {DictationContextProfileID::notesDocs, "notes_docs"},
}};

}  // namespace

QString toString(DictationContextProfileID value) { return rawValue(kContextProfileIDs, value); }
std::optional<DictationContextProfileID> dictationContextProfileIDFromString(const QString& raw)
{
    return caseForRawValue(kContextProfileIDs, raw);
}

QString DictationContextProfile::compactContract() const
{
    QStringList lines{
        QStringLiteral("CONTEXT PROFILE: ") + toString(id),
        QStringLiteral("Internal planning contract. Never print these labels."),
        QStringLiteral("INTENT: ") + intent,
        QStringLiteral("MODE: ") + mode,
        QStringLiteral("DONE: ") + done,
        QStringLiteral("STYLE:"),
    };
    for (const QString& rule : styleRules)
        lines << QStringLiteral("- ") + rule;
    lines << QStringLiteral("NEVER:");
    for (const QString& rule : forbiddenRules)
        lines << QStringLiteral("- ") + rule;
    return lines.join(QLatin1Char('\n'));
}

}  // namespace ploxen
