/*
 * Prepares a document for the page and reads what the page posts back. Outward,
 * makeDocumentPayload cleans the text and turns ids, kinds and actions into strings,
 * presentationPayloadJson writes the result as JSON, and presentationScript wraps that in a call.
 * The later two steps escape text but remove nothing, so a payload has to come from
 * makeDocumentPayload for its text to be cleaned. Inward, parsePageMessage turns a JSON value into
 * one typed message or none.
 */
#include "research/SummaryWorkspacePagePayload.h"

#include "platform/ControlCharacters.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ploxen {

namespace {

// QJsonObject sorts its keys; the page reads by name, but the payload keeps its declared order so
// that the same document always gives the same text. Values are escaped through QJsonDocument.
QByteArray jsonString(const QString& text)
{
    // QJsonDocument holds only an array or an object at its top level, so the string travels in a
    // one-element array and the two brackets are cut off: say "hi" becomes ["say \"hi\""] and then
    // "say \"hi\"", with its own quotes kept.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Expects `out` to start with its opening brace: a size of 1 means no member yet, so no comma. The
// key is written unescaped and `value` must already be JSON text.
void appendMember(QByteArray& out, const char* key, const QByteArray& value)
{
    if (out.size() > 1)
        out += ',';
    out += '"';
    out += key;
    out += "\":";
    out += value;
}

// An empty string counts as present; a missing key, null, a number or any other type gives none.
std::optional<QString> stringMember(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

}  // namespace

SummaryWorkspaceDocumentPayload makeDocumentPayload(const SummaryWorkspaceDocument& document)
{
    SummaryWorkspaceDocumentPayload payload;
    payload.id = uuidText(document.id);
    payload.kind = rawValue(document.kind);
    // The page shows model and file-system text: controls and bidirectional overrides, which act
    // instead of showing, go before it reaches the page.
    payload.title = withoutControlCharacters(document.title);
    payload.metaLine = withoutControlCharacters(document.metaLine);
    // Trimming comes after the cleaning, so blanks that stood behind a removed control at either
    // end go too.
    payload.markdown = withoutControlCharacters(document.markdown).trimmed();
    payload.primaryAction = document.primaryAction;
    // Unknown or absent text leaves this empty, and an empty optional equals no action, so no
    // button is emphasized. With "slack" as primary and the actions copy and slack, only the
    // second button is. The order of the actions is kept.
    const std::optional<EditorDocumentAction> primary =
        document.primaryAction ? editorDocumentActionFromRaw(*document.primaryAction) : std::nullopt;
    for (const EditorDocumentAction action : document.actions)
        payload.actions.append({rawValue(action), label(action), primary == action});
    for (const SummaryWorkspaceSource& source : document.sources)
        payload.sources.append({withoutControlCharacters(source.title),
                                source.detail ? std::optional(withoutControlCharacters(*source.detail)) : std::nullopt, source.url});
    return payload;
}

QByteArray presentationPayloadJson(const SummaryWorkspaceDocumentPayload& document)
{
    QByteArray actions = "[";
    for (const auto& button : document.actions) {
        QByteArray object = "{";
        appendMember(object, "id", jsonString(button.id));
        appendMember(object, "label", jsonString(button.label));
        // Written bare, without jsonString, so that the page gets a boolean; the quoted text
        // "false" would count as true in JavaScript.
        appendMember(object, "emphasized", button.emphasized ? "true" : "false");
        // The same size test as in appendMember, here against the opening bracket. An empty list
        // ends as [].
        if (actions.size() > 1)
            actions += ',';
        actions += object + '}';
    }
    actions += ']';

    QByteArray sources = "[";
    for (const auto& source : document.sources) {
        QByteArray object = "{";
        appendMember(object, "title", jsonString(source.title));
        // A detail that is present but empty is still written, as "".
        if (source.detail)
            appendMember(object, "detail", jsonString(*source.detail));
        if (source.url)
            appendMember(object, "url", jsonString(*source.url));
        if (sources.size() > 1)
            sources += ',';
        sources += object + '}';
    }
    sources += ']';

    QByteArray inner = "{";
    appendMember(inner, "id", jsonString(document.id));
    appendMember(inner, "kind", jsonString(document.kind));
    appendMember(inner, "title", jsonString(document.title));
    appendMember(inner, "metaLine", jsonString(document.metaLine));
    appendMember(inner, "markdown", jsonString(document.markdown));
    if (document.primaryAction)
        appendMember(inner, "primaryAction", jsonString(*document.primaryAction));
    // Both arrays are finished JSON; passing them through jsonString would turn them into strings.
    appendMember(inner, "actions", actions);
    appendMember(inner, "sources", sources);
    inner += '}';
    // The outer object has this single key, and presentationScript picks the document out again
    // with ".document", so the two must change together.
    return "{\"document\":" + inner + '}';
}

// The payload is part of the script text, so a run that finds no applyPayload drops it rather than
// queuing it; the script has to run again to show the document.
QString presentationScript(const SummaryWorkspaceDocumentPayload& document)
{
    // QJsonDocument leaves U+2028 and U+2029 unescaped; both are legal in JSON and, since ES2019,
    // in a JavaScript string literal too, so the JSON text is a valid object literal as it stands.
    return QStringLiteral("if (window.__TUSKEL_SUMMARY_WORKSPACE__ && typeof window.__TUSKEL_SUMMARY_WORKSPACE__.applyPayload "
                          "=== 'function') {\n    window.__TUSKEL_SUMMARY_WORKSPACE__.applyPayload(")
        + QString::fromUtf8(presentationPayloadJson(document)) + QStringLiteral(".document);\n}");
}

std::optional<SummaryWorkspacePageMessage> parsePageMessage(const QJsonValue& body)
{
    if (!body.isObject())
        return std::nullopt;
    const QJsonObject object = body.toObject();
    const std::optional<QString> type = stringMember(object, "type");
    if (!type)
        return std::nullopt;
    if (*type == QLatin1String("ready"))
        return SummaryWorkspaceReadyMessage{};
    if (*type == QLatin1String("action")) {
        const std::optional<QString> actionId = stringMember(object, "actionId");
        // A missing and an unknown actionId end alike: the whole message is dropped.
        const std::optional<EditorDocumentAction> action = actionId ? editorDocumentActionFromRaw(*actionId) : std::nullopt;
        if (!action)
            return std::nullopt;
        // The four empty braces leave the export fields absent. They are optional, so an action
        // without a usable exportPayload is still a valid message.
        SummaryWorkspaceActionMessage message{*action, {}, {}, {}, {}};
        const QJsonValue exportValue = object.value(QLatin1String("exportPayload"));
        if (exportValue.isObject()) {
            const QJsonObject exported = exportValue.toObject();
            message.title = stringMember(exported, "title");
            message.plainText = stringMember(exported, "plainText");
            message.html = stringMember(exported, "html");
            message.markdownText = stringMember(exported, "markdownText");
        }
        return message;
    }
    if (*type == QLatin1String("openURL")) {
        // The url is required here, unlike the export fields above, though an empty string passes
        // as one.
        const std::optional<QString> url = stringMember(object, "url");
        if (!url)
            return std::nullopt;
        return SummaryWorkspaceOpenURLMessage{*url};
    }
    // Type names match case-sensitively, so "openUrl" ends here as well.
    return std::nullopt;
}

}  // namespace ploxen
