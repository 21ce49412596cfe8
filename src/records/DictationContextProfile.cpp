/*
 * Matches a profile against the target application, renders it as prompt text and converts it to
 * and from JSON. Matching folds both the application's values and the profile's fragments through
 * the same function, so the two sides stay comparable. The JSON pair shares its keys: a key
 * changed in toJson must change in fromJson too, or profiles written by one are rejected by the
 * other.
 */
#include "records/DictationContextProfile.h"
#include "records/JsonCoding.h"

#include "platform/RawValues.h"

#include <QJsonArray>
#include <QJsonValue>

namespace ploxen {

namespace {

constexpr std::array<std::pair<DictationContextProfileID, const char*>, 5> kContextProfileIDs{{
    {DictationContextProfileID::general, "general"},
    {DictationContextProfileID::chat, "chat"},
    {DictationContextProfileID::development, "development"},
    {DictationContextProfileID::email, "email"},
    {DictationContextProfileID::notesDocs, "notes_docs"},
}};

// Case and diacritics folded away: decomposed, non-spacing marks dropped, lower-cased.
QString foldedForProfileMatching(const std::optional<QString>& text)
{
    if (!text)
        return {};
    // Decomposing splits an accented letter into its base letter and a separate mark, which the
    // loop can then drop: "Café" becomes "Cafe" and finally "cafe".
    const QString decomposed = text->normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // The loop sees UTF-16 units. The halves of a surrogate pair have a category of their own,
        // so characters such as emoji pass through whole.
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing)
            bare.append(c);
    }
    // Recomposing joins what the first step split but the loop kept, such as Korean syllables.
    return bare.normalized(QString::NormalizationForm_C).toLower();
}

bool containsAnyProfileFragment(const QString& folded, const QStringList& fragments)
{
    for (const QString& fragment : fragments) {
        // A fragment that folds to nothing, for instance an empty one, is contained in every text,
        // so a single one makes the profile match any application.
        if (folded.contains(foldedForProfileMatching(fragment)))
            return true;
    }
    return false;
}

}  // namespace

QString toString(DictationContextProfileID value) { return rawValue(kContextProfileIDs, value); }
std::optional<DictationContextProfileID> dictationContextProfileIDFromString(const QString& raw)
{
    return caseForRawValue(kContextProfileIDs, raw);
}

// Both headings appear even when their rule list is empty, and the result has no trailing newline.
// Texts go in unescaped, so a rule holding a line break spills onto a line without the "- "
// prefix.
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

// One hit on either side is enough. The fragment "mail" in appNameContains matches an application
// named "WebMail" whatever its identifier is.
bool DictationContextProfile::matches(const std::optional<QString>& bundleIdentifier, const std::optional<QString>& appName) const
{
    return containsAnyProfileFragment(foldedForProfileMatching(bundleIdentifier), bundleContains)
        || containsAnyProfileFragment(foldedForProfileMatching(appName), appNameContains);
}

QJsonObject DictationContextProfile::toJson() const
{
    return {
        {QStringLiteral("id"), toString(id)},
        {QStringLiteral("bundleContains"), QJsonArray::fromStringList(bundleContains)},
        {QStringLiteral("appNameContains"), QJsonArray::fromStringList(appNameContains)},
        {QStringLiteral("intent"), intent},
        {QStringLiteral("mode"), mode},
        {QStringLiteral("done"), done},
        {QStringLiteral("styleRules"), QJsonArray::fromStringList(styleRules)},
        {QStringLiteral("forbiddenRules"), QJsonArray::fromStringList(forbiddenRules)},
    };
}

std::optional<DictationContextProfile> DictationContextProfile::fromJson(const QJsonObject& object)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    // A missing key gives an undefined value, which is not a string, so it ends as nullopt like an
    // unknown id.
    const auto parsedID = id.isString() ? dictationContextProfileIDFromString(id.toString()) : std::nullopt;
    const auto bundle = json::stringList(object.value(QStringLiteral("bundleContains")));
    const auto names = json::stringList(object.value(QStringLiteral("appNameContains")));
    const auto style = json::stringList(object.value(QStringLiteral("styleRules")));
    const auto forbidden = json::stringList(object.value(QStringLiteral("forbiddenRules")));
    const QJsonValue intent = object.value(QStringLiteral("intent"));
    const QJsonValue mode = object.value(QStringLiteral("mode"));
    const QJsonValue done = object.value(QStringLiteral("done"));
    // One bad field rejects the whole profile instead of filling in a default. Only the type of
    // intent, mode and done is checked, so empty strings pass.
    if (!parsedID || !bundle || !names || !style || !forbidden || !intent.isString() || !mode.isString() || !done.isString())
        return std::nullopt;
    // The values are assigned by position. Neighbouring fields share a type, so a swapped pair, or
    // reordered fields in the struct, would still compile and mix up their contents.
    return DictationContextProfile{*parsedID, *bundle, *names, intent.toString(), mode.toString(), done.toString(), *style, *forbidden};
}

}  // namespace ploxen
