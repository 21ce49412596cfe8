// The file-search answers of a run and the readable sentences built from its tool results.

#include "agent/AgentOutcomeChecks.h"

#include "agent/AgentExecutionContext.h"
#include "platform/Regex.h"
#include "text/Diacritics.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <initializer_list>

namespace ploxen::AgentOutcomeChecks {

namespace {

using AgentExecutionChecks::boolValue;
using AgentExecutionChecks::stringValue;

std::optional<QJsonObject> answerObject(const std::optional<QString>& content)
{
    if (!content)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(content->toUtf8());
    return document.isObject() ? std::optional<QJsonObject>(document.object()) : std::nullopt;
}

std::optional<QString> firstStringValue(const QJsonObject& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (std::optional<QString> value = stringValue(object.value(QLatin1String(key))))
            return value;
    }
    return std::nullopt;
}

bool hasAnyPart(const QString& text, std::initializer_list<const char*> parts)
{
    return std::any_of(parts.begin(), parts.end(), [&](const char* part) { return text.contains(QString::fromUtf8(part)); });
}

// A list whose every element is an object; none for anything else.
std::optional<QJsonArray> objectList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    if (!std::all_of(array.begin(), array.end(), [](const QJsonValue& element) { return element.isObject(); }))
        return std::nullopt;
    return array;
}

QString lastPathComponent(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

// The text after the last dot of the last component, empty without one.
QString pathExtension(const QString& path)
{
    const QString name = lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString parentPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

int statusRank(LocalFileSearchStatus status)
{
    switch (status) {
    case LocalFileSearchStatus::success: return 0;
    case LocalFileSearchStatus::noMatches: return 1;
    case LocalFileSearchStatus::unsupportedContentSearch: return 2;
    case LocalFileSearchStatus::unavailable: return 3;
    }
    return 3;
}

QString matchCountSentence(qsizetype count)
{
    return count == 1 ? QStringLiteral("I found 1 matching item.")
                      : QStringLiteral("I found ") + QString::number(count) + QStringLiteral(" matching items.");
}

}  // namespace

// --- File-search answers -----------------------------------------------------------------------

std::optional<LocalFileSearchResponse> localFileSearchResponse(const QList<AgentStep>& steps)
{
    std::optional<LocalFileSearchResponse> best;
    for (const AgentStep& step : steps) {
        if (step.kind != AgentStepKind::toolResult || !step.toolResultContent || step.toolResultContent->isEmpty())
            continue;
        const QString name = step.toolName.value_or(QString()).toLower();
        std::optional<LocalFileSearchResponse> response;
        if (name.contains(u"local_file_search"))
            response = LocalFileSearchResponseDecoder::decode(step.toolResultContent);
        else if (hasAnyPart(name, {"find_files", "open-dozuve-find-files", "open_dozuve_find_files", "list_directory",
                                   "open-dozuve-list-directory", "open_dozuve_list_directory"}))
            response = openDozuveFileSearchResponse(step.toolResultContent);
        if (response && (!best || statusRank(response->status) < statusRank(best->status)))
            best = std::move(response);
    }
    return best;
}

std::optional<LocalFileSearchResponse> openDozuveFileSearchResponse(const std::optional<QString>& output)
{
    const std::optional<QJsonObject> object = answerObject(output);
    if (!object)
        return std::nullopt;
    const std::optional<QString> root = firstStringValue(*object, {"path", "directory", "root"});
    const QString query = firstStringValue(*object, {"query", "searchQuery", "term"}).value_or(QString());
    const std::optional<QString> executable = firstStringValue(*object, {"executablePath"});
    const QJsonArray hits =
        objectList(object->value(QLatin1String("matches"))).value_or(objectList(object->value(QLatin1String("entries"))).value_or(QJsonArray()));
    const std::optional<bool> success = boolValue(object->value(QLatin1String("success")));

    QList<LocalFileSearchItem> items;
    for (const QJsonValue& value : hits) {
        const QJsonObject hit = value.toObject();
        const std::optional<QString> path = firstStringValue(hit, {"path", "url"});
        if (!path)
            continue;
        LocalFileSearchItem item;
        item.path = *path;
        item.displayName = firstStringValue(hit, {"name"}).value_or(lastPathComponent(*path));
        const QString kind = firstStringValue(hit, {"kind", "type"}).value_or(QString()).toLower();
        const std::optional<bool> directoryFlag = boolValue(hit.value(QLatin1String("isDirectory")));
        item.isDirectory = directoryFlag == true || (!directoryFlag && kind.contains(u"folder")) || kind.contains(u"directory");
        item.fileType = kind.isEmpty() ? (item.isDirectory ? QStringLiteral("folder") : QStringLiteral("file")) : kind;
        item.fileExtension = pathExtension(*path);
        item.matchedRoot = firstStringValue(hit, {"matchedRoot"}).value_or(root.value_or(parentPath(*path)));
        item.modifiedAt = firstStringValue(hit, {"modifiedAt", "lastModified"});
        items.append(std::move(item));
    }
    items = filteredOpenDozuveFileSearchItems(items, root, query);

    LocalFileSearchResponse response;
    if (success == false) {
        response.status = LocalFileSearchStatus::unavailable;
        response.message = firstStringValue(*object, {"error", "message"}).value_or(QStringLiteral("Local file search is unavailable."));
    } else if (!items.isEmpty()) {
        response.status = LocalFileSearchStatus::success;
        response.message = matchCountSentence(items.size());
    } else {
        response.status = LocalFileSearchStatus::noMatches;
        response.message = root ? QStringLiteral("I searched ") + *root + QStringLiteral(". No matching file found.")
                                : QStringLiteral("No matching file found.");
    }
    response.query = query;
    if (root)
        response.searchedRoots = {*root};
    response.items = std::move(items);
    response.supportsContentSearch = false;
    response.executablePath = executable;
    return response;
}

QList<LocalFileSearchItem> filteredOpenDozuveFileSearchItems(const QList<LocalFileSearchItem>& items,
                                                             const std::optional<QString>& root, const QString& query)
{
    const QString folded = withoutDiacritics(query.toLower());
    const bool wantsFolders = hasAnyPart(folded, {"folder", "folders", "ordner", "verzeichnis"});
    const QSet<QString> extensions = openDozuveRequestedExtensions(folded);
    const bool wantsFiles = hasAnyPart(folded, {"file", "files", "datei", "dateien"}) || !extensions.isEmpty();
    const std::optional<QString> rootPath = root ? std::optional<QString>(QDir::cleanPath(*root)) : std::nullopt;

    QList<LocalFileSearchItem> kept;
    for (const LocalFileSearchItem& item : items) {
        // The searched folder itself is no hit.
        if (wantsFiles && rootPath && QDir::cleanPath(item.path) == *rootPath)
            continue;
        if (wantsFolders) {
            if (item.isDirectory)
                kept.append(item);
            continue;
        }
        if (item.isDirectory && wantsFiles)
            continue;
        if (!extensions.isEmpty() && !extensions.contains(item.fileExtension.toLower()))
            continue;
        kept.append(item);
    }
    return kept;
}

QSet<QString> openDozuveRequestedExtensions(const QString& foldedQuery)
{
    static const Regex markdown(QStringLiteral(R"((?i)(?:^|\s)\.?md(?:\s|$))"));
    static const Regex word(QStringLiteral(R"((?i)(?:^|\s)\.?doc(?:\s|$))"));
    const QString text = foldedQuery.left(2000);
    QSet<QString> extensions;
    if (markdown.matches(text) || foldedQuery.contains(u"markdown"))
        extensions << QStringLiteral("md") << QStringLiteral("markdown");
    if (foldedQuery.contains(u"pdf"))
        extensions << QStringLiteral("pdf");
    if (foldedQuery.contains(u"docx"))
        extensions << QStringLiteral("docx");
    if (word.matches(text))
        extensions << QStringLiteral("doc");
    if (foldedQuery.contains(u"txt") || foldedQuery.contains(u"text"))
        extensions << QStringLiteral("txt");
    if (foldedQuery.contains(u"json"))
        extensions << QStringLiteral("json");
    if (foldedQuery.contains(u"yaml") || foldedQuery.contains(u"yml"))
        extensions << QStringLiteral("yaml") << QStringLiteral("yml");
    if (foldedQuery.contains(u"swift"))
        extensions << QStringLiteral("swift");
    return extensions;
}

// --- Readable answers --------------------------------------------------------------------------

std::optional<QString> fallbackReadableAnswer(const QString& request, const QList<AgentStep>& steps,
                                              const std::optional<AssistantFileOperationContext>& fileOperation)
{
    QList<AgentStep> successful;
    std::copy_if(steps.cbegin(), steps.cend(), std::back_inserter(successful),
                 [](const AgentStep& step) { return step.kind == AgentStepKind::toolResult && step.toolResultIsError != true; });
    if (successful.isEmpty())
        return std::nullopt;
    if (const auto search = localFileSearchResponse(successful)) {
        if (search->status == LocalFileSearchStatus::unavailable)
            return std::nullopt;
        return search->message;
    }
    if (std::optional<QString> shortcuts = macOSAutomationReadableAnswer(successful))
        return shortcuts;
    QStringList paths;
    for (const AgentStep& step : successful) {
        if (step.toolResultContent)
            paths << extractPathsFromToolOutput(*step.toolResultContent);
    }
    if (!fileOperation) {
        if (!paths.isEmpty())
            return matchCountSentence(QSet<QString>(paths.cbegin(), paths.cend()).size());
        if (hasAnyPart(request.toLower(), {"price", "pricing", "latest", "news", "look up", "search"}))
            return QStringLiteral("I checked live sources for “") + request + QStringLiteral("”. I’m showing the result details below.");
        return std::nullopt;
    }
    // Each sentence speaks of files the tools named: without any, it would claim work not seen.
    if (paths.isEmpty())
        return std::nullopt;
    switch (fileOperation->mode) {
    case AssistantFileOperationMode::inspect: return QStringLiteral("I scanned the folder and grouped the results below.");
    case AssistantFileOperationMode::plan: return QStringLiteral("I inspected the folder and prepared an organization plan below.");
    case AssistantFileOperationMode::execute:
        return QStringLiteral("I carried out the approved file organization. The receipt is shown below.");
    }
    return std::nullopt;
}

std::optional<QString> macOSAutomationReadableAnswer(const QList<AgentStep>& steps)
{
    for (const AgentStep& step : steps) {
        const QString name = step.toolName.value_or(QString()).toLower();
        const std::optional<QJsonObject> object = answerObject(step.toolResultContent);
        if (!object || !hasAnyPart(name, {"list_shortcuts", "list-shortcuts"}) || boolValue(object->value(QLatin1String("success"))) != true)
            continue;
        QStringList names;
        const QJsonValue list = object->value(QLatin1String("shortcuts"));
        if (list.isArray()) {
            const QJsonArray array = list.toArray();
            if (std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isString(); }))
                for (const QJsonValue& value : array)
                    names << value.toString();
        }
        names = names.mid(0, 80);
        if (names.isEmpty())
            return QStringLiteral("No Shortcuts are currently available.");
        return QStringLiteral("Available Shortcuts:\n\n- ") + names.join(QStringLiteral("\n- "));
    }
    for (const AgentStep& step : steps) {
        const QString name = step.toolName.value_or(QString()).toLower();
        const std::optional<QJsonObject> object = answerObject(step.toolResultContent);
        if (!object || !hasAnyPart(name, {"run_shortcut", "run-shortcut"}))
            continue;
        const QString shortcut = stringValue(object->value(QLatin1String("name"))).value_or(QStringLiteral("the shortcut"));
        if (boolValue(object->value(QLatin1String("confirmationRequired"))) == true)
            return QStringLiteral("Shortcut \"") + shortcut
                 + QStringLiteral("\" is ready to run. I did not change anything. Confirm before I run it.");
        if (boolValue(object->value(QLatin1String("success"))) == true)
            return QStringLiteral("Ran Shortcut \"") + shortcut + QStringLiteral("\" after explicit confirmation.");
    }
    return std::nullopt;
}

bool containsLikelyWebEvidence(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return false;
    const QString n = text->toLower();
    if (hasAnyPart(n, {"http://", "https://", "www.", "source:", "sources:", "\"source\"", "published", "article", "search result"}))
        return true;
    return n.contains(u'[') && n.contains(QLatin1String("]("));
}

}  // namespace ploxen::AgentOutcomeChecks
