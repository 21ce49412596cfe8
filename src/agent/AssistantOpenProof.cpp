/*
 * Looks for evidence of an opened file in a tool's JSON result, from the tool's own fields to the
 * nested `openProof` and `intentCheck` objects. The top-level fields count only when the tool's
 * name contains "open_file"; the nested objects can prove an opening for any tool. The helpers
 * reduce missing and mistyped values to nullopt, so the checks need no error path.
 */
#include "agent/AssistantOpenProof.h"

#include <QJsonArray>

#include <algorithm>

namespace ploxen::AssistantOpenProof {

namespace {

// A substring test, so prefixed or suffixed names such as "Files.Open_File_v2" match as well.
bool namesOpenFile(const QString& text)
{
    return text.toLower().contains(QLatin1String("open_file"));
}

std::optional<QJsonObject> objectAt(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isObject() ? std::optional<QJsonObject>(value.toObject()) : std::nullopt;
}

// The array's strings, none when any element is not a string.
std::optional<QStringList> stringsAt(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList out;
    // One element of another type voids the whole list: ["open_file", 3] gives none, not a list of
    // one. An empty array still gives an engaged empty list.
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        out << element.toString();
    }
    return out;
}

}  // namespace

std::optional<QString> stringValue(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString trimmed = value.toString().trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

std::optional<bool> boolValue(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool();
    // Any non-zero number is true, 0.5 and -1 included. The string form is stricter: "2" reads as
    // neither.
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no"))
            return false;
    }
    return std::nullopt;
}

bool hasSuccessfulOpenProof(const QJsonObject& result, const QString& toolName)
{
    const auto intentCheck = objectAt(result, QStringLiteral("intentCheck"));
    const auto openProof = objectAt(result, QStringLiteral("openProof"));
    const bool hasPath = stringValue(result.value(QStringLiteral("verifiedPath"))) || stringValue(result.value(QStringLiteral("path")));
    if (namesOpenFile(toolName)) {
        // Comparing an optional with true is false when it is empty, so an unreadable flag never
        // counts as proof here.
        if (boolValue(result.value(QStringLiteral("opened"))) == true)
            return true;
        // A bare success is not enough; the result must also name a path.
        if (boolValue(result.value(QStringLiteral("success"))) == true && hasPath)
            return true;
        if (intentCheck && hasPath) {
            const QString requested = stringValue(intentCheck->value(QStringLiteral("requestedTool"))).value_or(QString());
            // "success" is read only when "passed" gives no verdict. With passed "no" and success
            // true the verdict stays false.
            std::optional<bool> verdict = boolValue(intentCheck->value(QStringLiteral("passed")));
            if (!verdict)
                verdict = boolValue(intentCheck->value(QStringLiteral("success")));
            if (namesOpenFile(requested) && verdict == true)
                return true;
        }
    }
    if (openProof && boolValue(openProof->value(QStringLiteral("opened"))) == true)
        return true;
    if (intentCheck) {
        if (boolValue(intentCheck->value(QStringLiteral("opened"))) == true)
            return true;
        const auto satisfied = stringsAt(*intentCheck, QStringLiteral("satisfiedByTools"));
        // Here a missing verdict is accepted, since an empty optional differs from false: listing
        // an open_file tool suffices unless "passed" reads false. This is the opposite of the `==
        // true` tests above.
        if (satisfied && std::any_of(satisfied->cbegin(), satisfied->cend(), namesOpenFile))
            return boolValue(intentCheck->value(QStringLiteral("passed"))) != false;
    }
    return false;
}

}  // namespace ploxen::AssistantOpenProof
