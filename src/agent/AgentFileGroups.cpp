/*
 * Turns what an agent run found and did into the groups, plans and receipts shown to the user.
 * Files arrive either as a structured payload, read entry by entry, or as flat results, which are
 * titled, grouped, sorted and cut to a display length. Groups can then be narrowed to the target
 * folder and made into a plan with one destination per group. The steps of a run take another
 * path: results that await confirmation become a proposed plan, while finished calls are paired
 * with their results and counted into a receipt. The functions keep no state between calls.
 */
#include "agent/AgentFileGroups.h"

#include "agent/AgentDisplayResult.h"
#include "agent/AgentFileResults.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <initializer_list>

namespace ploxen {

namespace {

// Limits the entries a built group lists, not the files it counts: 25 files give 10 entries, a
// total of 25 and a truncated count of 15.
constexpr qsizetype kEntriesPerGroup = 10;
// The number of example names a plan shows for one destination.
constexpr qsizetype kPlanSamples = 3;

// Finds the words anywhere in the text, case-sensitively; callers pass lowercased text.
bool fileGroupsContainsAny(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (text.contains(QLatin1String(word)))
            return true;
    return false;
}

// Compares the whole text, so "js" does not match "json".
bool fileGroupsIsOneOf(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (text == QLatin1String(word))
            return true;
    return false;
}

// The case is left to the callers: titles raise it, comparisons lower it.
QString fileGroupsExtension(const QString& path)
{
    return AgentResultPaths::fileNameExtension(AgentResultPaths::lastComponent(path));
}

// The extension "pdf" gives "PDF files"; files without an extension share one title.
QString fileGroupsExtensionTitle(const QString& path)
{
    const QString extension = fileGroupsExtension(path);
    return extension.isEmpty() ? QStringLiteral("Other files") : extension.toUpper() + QStringLiteral(" files");
}

// Shared by entries and group titles so that both order names alike. Numeric mode is left off, so
// "file10" sorts before "file2".
QCollator fileGroupsCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Missing sizes are added as 0, so a sum of 0 is reported as no size rather than as a size of
// zero.
std::optional<qint64> fileGroupsPositiveSum(qint64 sum)
{
    return sum == 0 ? std::nullopt : std::optional<qint64>(sum);
}

// The values are matched by position, so their order must follow the field order of the entry
// type.
AssistantAgentFileEntryPayload fileGroupsEntry(const AssistantAgentFileResultPayload& result)
{
    return {result.id, result.name, result.path, result.kind, result.size, result.modified};
}

// The folder every file of a look lies in, named as the user knows it ("Downloads"); none when
// they lie in several, when the look asked for a view or grouping of its own, or for a plan,
// whose groups are the folders it would make.
std::optional<QString> fileGroupsListedFolder(const QList<AssistantAgentFileResultPayload>& results,
                                              const std::optional<AssistantFileOperationContext>& fileOperation)
{
    if (fileOperation
        && (fileOperation->mode == AssistantFileOperationMode::plan || fileOperation->requestedSort
            || fileOperation->organizationStrategy == AssistantFileOrganizationStrategy::byType))
        return std::nullopt;
    std::optional<QString> folder;
    for (const AssistantAgentFileResultPayload& result : results) {
        // Folders have no say in the answer; results made up of folders alone give no listed
        // folder.
        if (result.kind == AssistantAgentFileEntryKind::folder)
            continue;
        // Expanded and cleaned first, so that different spellings of one folder compare equal:
        // "/a/b/../c" becomes "/a/c".
        const QString parent = QDir::cleanPath(AgentResultPaths::parentPath(AgentResultPaths::withHomeExpanded(result.path)));
        // One file without a usable parent, or with a second parent, is enough to give up the
        // common title.
        if (parent.isEmpty() || parent == QLatin1String(".") || (folder && *folder != parent))
            return std::nullopt;
        folder = parent;
    }
    if (!folder)
        return std::nullopt;
    // The home folder's own name would be the account name, so a fixed title stands in for it.
    if (*folder == QDir::cleanPath(QDir::homePath()))
        return QStringLiteral("Home");
    const QString name = AgentResultPaths::lastComponent(*folder);
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

// The title doubles as the grouping key in buildFileGroups: files given the same title share a
// group. Folders come first, then the common folder, the requested sort, the grouping by type and
// last the topic.
QString fileGroupsTitle(const AssistantAgentFileResultPayload& result, const std::optional<AssistantFileOperationContext>& fileOperation,
                        const std::optional<QString>& listedFolder)
{
    if (result.kind == AssistantAgentFileEntryKind::folder)
        return QStringLiteral("Folders");
    // A look at one folder is headed by that folder: a topic there ("Documents" over the PDFs of
    // Downloads) reads as a folder they are not in.
    if (listedFolder)
        return *listedFolder;
    if (!fileOperation)
        return AgentResultParser::topicalGroup(result);
    // Three of the sorts give one fixed title, which keeps the files together in a single sorted
    // group; sorting by file type makes a group per extension.
    if (fileOperation->requestedSort) {
        switch (*fileOperation->requestedSort) {
        case AssistantFileSortMode::alphabetical: return QStringLiteral("Alphabetical results");
        case AssistantFileSortMode::fileType: return fileGroupsExtensionTitle(result.path);
        case AssistantFileSortMode::size: return QStringLiteral("Sorted by size");
        case AssistantFileSortMode::dateModified: return QStringLiteral("Sorted by date");
        }
    }
    if (fileOperation->organizationStrategy == AssistantFileOrganizationStrategy::byType)
        return fileGroupsExtensionTitle(result.path);
    return AgentResultParser::topicalGroup(result);
}

// Paired steps of one tool: a call with the result that follows it, or a result alone.
struct FileGroupsToolRun {
    // Both pointers lead into the list of steps handed to buildExecutionReceipt, so they hold only
    // while that list lives unchanged. A call without a result leaves the second one null.
    const AgentStep* call = nullptr;
    const AgentStep* result = nullptr;
};

// A result that only proposes the change and waits for the user's confirmation ("status":
// "confirmation_required"): nothing was done yet.
bool fileGroupsOnlyProposes(const AgentStep& result)
{
    if (!result.toolResultContent)
        return false;
    // Text that is not a JSON object parses to an empty one, and each test below then yields
    // false.
    const QJsonObject object = QJsonDocument::fromJson(result.toolResultContent->toUtf8()).object();
    // Any one of the three signs is enough. The flags must be JSON booleans: the string "true"
    // reads as false.
    return object.value(QStringLiteral("requiresConfirmation")).toBool(false)
           || object.value(QStringLiteral("confirmationRequired")).toBool(false)
           || object.value(QStringLiteral("status")).toString().compare(QLatin1String("confirmation_required"), Qt::CaseInsensitive) == 0;
}

// Arguments win over the result's content when a step carries both; with neither, the text is
// empty.
QString fileGroupsStepText(const AgentStep& step)
{
    return step.toolArguments.value_or(step.toolResultContent.value_or(QString()));
}

// What a step says to the user: a result's own sentence ("error" or "message" of its JSON) rather
// than the JSON it came in; any other text as it is.
QString fileGroupsStepSentence(const AgentStep& step)
{
    const QString text = fileGroupsStepText(step);
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    // "error" is asked before "message". A value that is not a string reads as empty and is passed
    // over, as is one of spaces alone.
    for (const char* key : {"error", "message"}) {
        const QString said = object.value(QLatin1String(key)).toString().trimmed();
        if (!said.isEmpty())
            return said.left(240);
    }
    // Raw text is cut shorter than a proper sentence: 120 characters against 240.
    return text.left(120);
}

// The paths a step names: its JSON "path" whole (a name may hold spaces), else those its text
// holds.
QStringList fileGroupsNamedPaths(const QString& text)
{
    // {"path": "/data/My Files"} gives that one path whole. A relative "path", or text that is not
    // JSON, goes to the general path search instead.
    const QJsonValue path = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("path"));
    if (path.isString() && path.toString().startsWith(QLatin1Char('/')))
        return {path.toString()};
    return AgentResultParser::extractPaths(text);
}

// Ordered by plain character values, so upper case comes before lower case. The order in which the
// items were added is lost.
QStringList fileGroupsSortedUnique(QStringList list)
{
    list.removeDuplicates();
    std::sort(list.begin(), list.end());
    return list;
}

}  // namespace

// Reads the single files and folders of a file workflow; another workflow gives an empty list.
// Declared groups are left to structuredFileGroups.
QList<AssistantAgentFileResultPayload> AgentResultParser::structuredFileResults(const AssistantAgentStructuredPayload& payload)
{
    using Kind = AssistantAgentStructuredPrimaryResultKind;
    QList<AssistantAgentFileResultPayload> results;
    if (payload.workflow != AssistantAgentStructuredWorkflow::file)
        return results;
    for (const AssistantAgentStructuredPrimaryResultPayload& primary : payload.primaryResults) {
        // An entry without a path is dropped, since it could be neither opened nor placed in a
        // folder.
        if ((primary.kind != Kind::file && primary.kind != Kind::folder) || !primary.path || primary.path->isEmpty())
            continue;
        AssistantAgentFileResultPayload result;
        result.name = primary.title;
        result.path = *primary.path;
        result.kind = primary.kind == Kind::folder ? AssistantAgentFileEntryKind::folder : AssistantAgentFileEntryKind::file;
        result.size = primary.size;
        // A date in a form parsedDate does not take leaves the entry in the list, without a date.
        result.modified = parsedDate(primary.modifiedAt);
        results.append(result);
    }
    return results;
}

// Accepts two exact forms and gives nothing for any other text, so a doubtful date is left out
// rather than guessed.
std::optional<Date> AgentResultParser::parsedDate(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    // Qt's readers also take a date alone or a time without a zone: the forms are checked first.
    static const QRegularExpression kInternet(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(?:Z|[+-]\\d{2}:\\d{2})$"));
    // Exactly three decimals and an offset without a colon, as in "2024-05-01T10:20:30.123+0200";
    // a "Z" does not fit here.
    static const QRegularExpression kMilliseconds(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}[+-]\\d{4}$"));
    QDateTime parsed;
    // The text is matched untrimmed, so a leading space makes the date unknown.
    if (kInternet.match(*text).hasMatch())
        parsed = QDateTime::fromString(*text, Qt::ISODate);
    else if (kMilliseconds.match(*text).hasMatch())
        parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    // The patterns check digits, not the calendar: month 13 passes them and is stopped here.
    if (!parsed.isValid())
        return std::nullopt;
    return Date::fromDateTime(parsed);
}

// Takes the groups as the payload declares them: nothing is sorted again or cut to
// kEntriesPerGroup.
QList<AssistantAgentFileGroupPayload> AgentResultParser::structuredFileGroups(const AssistantAgentStructuredPayload& payload)
{
    QList<AssistantAgentFileGroupPayload> groups;
    if (payload.workflow != AssistantAgentStructuredWorkflow::file)
        return groups;
    for (const AssistantAgentStructuredPrimaryResultPayload& primary : payload.primaryResults) {
        if (primary.kind != AssistantAgentStructuredPrimaryResultKind::fileGroup)
            continue;
        AssistantAgentFileGroupPayload group;
        for (const AssistantAgentStructuredFileEntryPayload& declared : primary.items) {
            AssistantAgentFileEntryPayload entry;
            entry.name = declared.name;
            entry.path = declared.path;
            entry.kind = declared.kind;
            entry.size = declared.size;
            entry.modified = parsedDate(declared.modifiedAt);
            group.items.append(entry);
        }
        group.title = primary.title;
        group.subtitle = primary.subtitle;
        // A declared total may exceed the entries listed; without one, the listed entries are the
        // total.
        group.totalCount = primary.totalCount.value_or(group.items.size());
        group.combinedSize = primary.combinedSize;
        group.truncatedCount = primary.truncatedCount;
        groups.append(group);
    }
    return groups;
}

// The first match decides, so the order of the tests matters: "invoice.png" is Media and
// "bank.json" is Code because the extension is asked first, while "invoice.pdf" is Finance because
// the name is asked before the document extensions.
QString AgentResultParser::topicalGroup(const AssistantAgentFileResultPayload& result)
{
    const QString name = result.name.toLower();
    const QString extension = fileGroupsExtension(result.path).toLower();
    if (fileGroupsIsOneOf(extension, {"png", "jpg", "jpeg", "gif", "heic", "mp4", "mov", "mp3", "wav"}))
        return QStringLiteral("Media");
    if (fileGroupsIsOneOf(extension, {"swift", "ts", "tsx", "js", "jsx", "json", "md", "py", "go", "rb"}))
        return QStringLiteral("Code");
    if (fileGroupsContainsAny(name, {"invoice", "receipt", "tax", "bank"}))
        return QStringLiteral("Finance");
    if (fileGroupsContainsAny(name, {"flight", "hotel", "travel", "trip"}))
        return QStringLiteral("Travel");
    if (fileGroupsContainsAny(name, {"wedding", "family", "personal"}))
        return QStringLiteral("Personal");
    if (fileGroupsIsOneOf(extension, {"pdf", "doc", "docx", "txt", "rtf"}))
        return QStringLiteral("Documents");
    return QStringLiteral("Other");
}

// Works on its own copy of the list. The sorts are stable, so entries that compare equal keep the
// order they came in.
QList<AssistantAgentFileResultPayload> AgentResultParser::sortEntries(QList<AssistantAgentFileResultPayload> results,
                                                                      const std::optional<AssistantFileSortMode>& mode)
{
    const QCollator collator = fileGroupsCollator();
    using R = AssistantAgentFileResultPayload;
    // No requested mode means alphabetical.
    switch (mode.value_or(AssistantFileSortMode::alphabetical)) {
    case AssistantFileSortMode::alphabetical:
        std::stable_sort(results.begin(), results.end(), [&](const R& a, const R& b) { return collator.compare(a.name, b.name) < 0; });
        break;
    case AssistantFileSortMode::fileType:
        std::stable_sort(results.begin(), results.end(), [&](const R& a, const R& b) {
            const QString left = fileGroupsExtension(a.path).toLower();
            const QString right = fileGroupsExtension(b.path).toLower();
            // Files of one extension are ordered by name.
            if (left == right)
                return collator.compare(a.name, b.name) < 0;
            return left < right;
        });
        break;
    case AssistantFileSortMode::size:
        // Largest first; an unknown size counts as 0 and so ends up among the empty files at the
        // end.
        std::stable_sort(results.begin(), results.end(), [](const R& a, const R& b) { return a.size.value_or(0) > b.size.value_or(0); });
        break;
    case AssistantFileSortMode::dateModified:
        std::stable_sort(results.begin(), results.end(), [](const R& a, const R& b) {
            // Dated entries go before undated ones, and two undated ones count as equal, which
            // keeps the ordering consistent as std::stable_sort requires. Below this, the newest
            // comes first.
            if (!a.modified || !b.modified)
                return a.modified.has_value() && !b.modified.has_value();
            return *a.modified > *b.modified;
        });
        break;
    }
    return results;
}

// Gathers the files by title, sorts and cuts each group, then orders the groups themselves.
QList<AssistantAgentFileGroupPayload> AgentResultParser::buildFileGroups(const QList<AssistantAgentFileResultPayload>& results,
                                                                         const std::optional<AssistantFileOperationContext>& fileOperation)
{
    // Keeps the order of first appearance, which the map does not. The stable sort at the end
    // preserves it for titles the collator sees as equal.
    QStringList titles;
    QMap<QString, QList<AssistantAgentFileResultPayload>> byTitle;
    // Worked out once from the whole list, because a single file elsewhere changes the title of
    // the others.
    const std::optional<QString> listedFolder = fileGroupsListedFolder(results, fileOperation);
    for (const AssistantAgentFileResultPayload& result : results) {
        const QString title = fileGroupsTitle(result, fileOperation, listedFolder);
        if (!byTitle.contains(title))
            titles.append(title);
        byTitle[title].append(result);
    }
    const std::optional<AssistantFileSortMode> sort = fileOperation ? fileOperation->requestedSort : std::nullopt;
    QList<AssistantAgentFileGroupPayload> groups;
    for (const QString& title : titles) {
        // Sorting has to come before the cut below, so that the listed entries are the first ones
        // of the requested order, such as the ten largest.
        const QList<AssistantAgentFileResultPayload> members = sortEntries(byTitle.value(title), sort);
        AssistantAgentFileGroupPayload group;
        group.title = title;
        // Sums the sizes of the whole group, including the files that are not listed.
        qint64 size = 0;
        for (const AssistantAgentFileResultPayload& member : members)
            size += member.size.value_or(0);
        for (qsizetype i = 0; i < std::min(members.size(), kEntriesPerGroup); ++i)
            group.items.append(fileGroupsEntry(members.at(i)));
        group.totalCount = members.size();
        group.truncatedCount = std::max<qint64>(0, group.totalCount - group.items.size());
        group.combinedSize = fileGroupsPositiveSum(size);
        // The first fitting case wins: in a plan, even the "Folders" group is described as a
        // destination.
        if (fileOperation) {
            if (fileOperation->mode == AssistantFileOperationMode::plan)
                group.subtitle = QStringLiteral("Planned destination group");
            else if (fileOperation->requestedSort)
                group.subtitle = QStringLiteral("Requested view");
            else if (title == QLatin1String("Folders"))
                group.subtitle = QStringLiteral("Subfolders in the target location");
        }
        groups.append(group);
    }
    // "Folders" is always the first group; the others follow by title, without regard to case.
    const QCollator collator = fileGroupsCollator();
    std::stable_sort(groups.begin(), groups.end(), [&](const AssistantAgentFileGroupPayload& a, const AssistantAgentFileGroupPayload& b) {
        const bool aFolders = a.title == QLatin1String("Folders");
        const bool bFolders = b.title == QLatin1String("Folders");
        if (aFolders != bFolders)
            return aFolders;
        return collator.compare(a.title, b.title) < 0;
    });
    return groups;
}

// Without a target folder there is nothing to test against, and the groups come back unchanged.
QList<AssistantAgentFileGroupPayload> AgentResultParser::filterFileGroups(const QList<AssistantAgentFileGroupPayload>& groups,
                                                                          const std::optional<AssistantFileOperationContext>& fileOperation)
{
    if (!fileOperation || !fileOperation->targetRootPath || fileOperation->targetRootPath->trimmed().isEmpty())
        return groups;
    AssistantFileOperationContext scope = *fileOperation;
    QList<AssistantAgentFileGroupPayload> kept;
    for (const AssistantAgentFileGroupPayload& group : groups) {
        // The entries go through the same containment test as the flat results.
        QList<AssistantAgentFileResultPayload> entries;
        for (const AssistantAgentFileEntryPayload& entry : group.items)
            entries.append(AssistantAgentFileResultPayload::from(entry));
        const QList<AssistantAgentFileResultPayload> inside = filterFileResults(entries, scope);
        // Also drops a group that listed no entries to begin with.
        if (inside.isEmpty())
            continue;
        AssistantAgentFileGroupPayload filtered = group;
        filtered.items.clear();
        qint64 size = 0;
        for (const AssistantAgentFileResultPayload& entry : inside) {
            filtered.items.append(fileGroupsEntry(entry));
            size += entry.size.value_or(0);
        }
        // Nothing fell out, so the group's own totals stay, including the files it counts but does
        // not list. A size of 0 becomes no size, as in built groups.
        if (inside.size() == entries.size()) {
            if (filtered.combinedSize == 0)
                filtered.combinedSize.reset();
        } else {
            // Once an entry has fallen out, the unlisted files can no longer be vouched for, so
            // the totals cover just the entries kept. With 25 files, 10 listed and 4 of those
            // outside, the total becomes 6, with nothing truncated.
            filtered.totalCount = inside.size();
            filtered.truncatedCount = 0;
            filtered.combinedSize = fileGroupsPositiveSum(size);
        }
        kept.append(filtered);
    }
    return kept;
}

// Proposes one destination folder per group under the target folder. It needs plan mode, a target
// folder and at least one group.
std::optional<AssistantAgentFilePlanPayload> AgentResultParser::buildFilePlan(const QList<AssistantAgentFileGroupPayload>& groups,
                                                                              const std::optional<AssistantFileOperationContext>& fileOperation)
{
    if (!fileOperation || fileOperation->mode != AssistantFileOperationMode::plan || !fileOperation->targetRootPath || groups.isEmpty())
        return std::nullopt;
    AssistantAgentFilePlanPayload plan;
    plan.targetRootPath = *fileOperation->targetRootPath;
    plan.strategy = fileOperation->organizationStrategy.value_or(AssistantFileOrganizationStrategy::hybridTopicType);
    // Adds the separator only where it is missing, so "/data" and "/data/" lead to the same
    // destinations.
    const QString root = plan.targetRootPath.endsWith(QLatin1Char('/')) ? plan.targetRootPath : plan.targetRootPath + QLatin1Char('/');
    for (const AssistantAgentFileGroupPayload& group : groups) {
        AssistantAgentFilePlanDestinationPayload destination;
        destination.title = group.title;
        QString folder = group.title;
        // A slash in a title would create a deeper folder. "A/B: C" becomes the single name "A-B-
        // C", while the title shown keeps its own spelling.
        folder.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
        destination.destinationPath = root + folder.trimmed();
        // Counts the whole group, so the plan's total can exceed the entries listed: a group of 25
        // adds 25 and shows three names.
        destination.itemCount = group.totalCount;
        for (qsizetype i = 0; i < std::min(group.items.size(), kPlanSamples); ++i)
            destination.sampleItems.append(group.items.at(i).name);
        plan.itemCount += group.totalCount;
        plan.destinations.append(destination);
    }
    return plan;
}

// Builds the plan from moves the run has proposed, grouped by the folder they lead to. Two
// proposals into "/data/Photos" and one into "/data/Texts" give two destinations, with 2 and 1
// items, and a total of 3.
std::optional<AssistantAgentFilePlanPayload> AgentResultParser::buildProposedFilePlan(
    const QList<AgentStep>& steps, const std::optional<AssistantFileOperationContext>& fileOperation)
{
    if (!fileOperation || fileOperation->mode != AssistantFileOperationMode::plan || !fileOperation->targetRootPath)
        return std::nullopt;
    AssistantAgentFilePlanPayload plan;
    plan.targetRootPath = *fileOperation->targetRootPath;
    plan.strategy = fileOperation->organizationStrategy.value_or(AssistantFileOrganizationStrategy::hybridTopicType);
    for (const AgentStep& step : steps) {
        // A result that passes the last test has content, which the next line relies on when it
        // dereferences it.
        if (step.kind != AgentStepKind::toolResult || step.toolResultIsError.value_or(false) || !fileGroupsOnlyProposes(step))
            continue;
        const QJsonObject object = QJsonDocument::fromJson(step.toolResultContent->toUtf8()).object();
        const QString source = object.value(QStringLiteral("sourcePath")).toString().trimmed();
        const QString destination = object.value(QStringLiteral("destinationPath")).toString().trimmed();
        if (source.isEmpty() || destination.isEmpty())
            continue;
        // The parent is taken from the text of the path, so the folder need not exist yet:
        // "/data/Photos/a.png" gives "/data/Photos".
        const QString folder = QFileInfo(destination).path();
        auto into = std::find_if(plan.destinations.begin(), plan.destinations.end(),
                                 [&](const AssistantAgentFilePlanDestinationPayload& d) { return d.destinationPath == folder; });
        if (into == plan.destinations.end()) {
            AssistantAgentFilePlanDestinationPayload added;
            added.title = AgentResultPaths::lastComponent(folder);
            added.destinationPath = folder;
            plan.destinations.append(added);
            // Appending can move the list's storage and invalidate iterators, so the position is
            // taken anew.
            into = plan.destinations.end() - 1;
        }
        into->itemCount += 1;
        if (into->sampleItems.size() < kPlanSamples)
            into->sampleItems.append(AgentResultPaths::lastComponent(source));
        plan.itemCount += 1;
    }
    // No usable proposal means no plan, rather than an empty one.
    if (plan.itemCount == 0)
        return std::nullopt;
    return plan;
}

// Works in two passes: steps are first paired into runs, then each run adds its notes and, if it
// succeeded, its changes. Lists are tidied at the end.
std::optional<AssistantAgentFileExecutionReceiptPayload> AgentResultParser::buildExecutionReceipt(
    const QList<AgentStep>& steps, const std::optional<AssistantFileOperationContext>& fileOperation)
{
    if (!fileOperation || fileOperation->mode != AssistantFileOperationMode::execute)
        return std::nullopt;
    QList<FileGroupsToolRun> runs;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const AgentStep& step = steps.at(i);
        if (step.kind == AgentStepKind::toolCall) {
            FileGroupsToolRun run{&step, nullptr};
            // Only the step directly after a call can be its result, and advancing the index keeps
            // it from being counted again. In call, call, result the first call stays alone and
            // the second gets the result.
            if (i + 1 < steps.size() && steps.at(i + 1).kind == AgentStepKind::toolResult)
                run.result = &steps.at(++i);
            runs.append(run);
        } else if (step.kind == AgentStepKind::toolResult) {
            runs.append(FileGroupsToolRun{nullptr, &step});
        }
    }

    AssistantAgentFileExecutionReceiptPayload receipt;
    bool undidWithoutMoving = false;
    qint64 renamed = 0;
    receipt.targetRootPath = fileOperation->targetRootPath.value_or(QStringLiteral("selected folder"));
    receipt.strategy = fileOperation->organizationStrategy;
    for (const FileGroupsToolRun& run : runs) {
        // Notes are taken from both steps before success is checked, so a failed run can still
        // report a conflict or a skipped item. The tests are independent: one step may add to
        // several lists.
        for (const AgentStep* step : {run.call, run.result}) {
            if (!step)
                continue;
            const QString text = fileGroupsStepText(*step);
            const QString lowered = text.toLower();
            if (fileGroupsContainsAny(lowered, {"renamed", "already exists", "conflict"})) {
                const QStringList paths = AgentResultParser::extractPaths(text);
                // The last path in the text names the item; without a path, the start of the text
                // stands in.
                receipt.renamedItems.append(paths.isEmpty() ? text.left(80) : AgentResultPaths::lastComponent(paths.constLast()));
            }
            if (fileGroupsContainsAny(lowered, {"skipped", "hidden", "locked", "in use"}))
                receipt.skippedItems.append(fileGroupsStepSentence(*step));
            if (step->kind == AgentStepKind::toolResult && step->toolResultIsError.value_or(false))
                receipt.needsAttention.append(fileGroupsStepSentence(*step));
        }
        // A change counts once per call, and only when its result reports no error: a call
        // without a result, or a failed one, changed nothing that can be shown as done.
        if (!run.result || run.result->toolResultIsError.value_or(false) || fileGroupsOnlyProposes(*run.result))
            continue;
        // The call is preferred because its arguments name what was asked for; a result on its own
        // has to speak for itself.
        const AgentStep& named = run.call ? *run.call : *run.result;
        const QString name = named.toolName.value_or(run.result->toolName.value_or(QString())).toLower();
        // For a move, two paths make one: four paths count as two moves, and fewer than two still
        // count as one.
        const QStringList paths = AgentResultParser::extractPaths(fileGroupsStepText(named));
        // The runtime's own tool for a new folder is named for what it makes.
        if (fileGroupsContainsAny(name, {"mkdir", "create_dir", "create_directory", "make_directory", "create_folder"})) {
            // Call and result often name the same folder; the repeated name is removed when the
            // lists are tidied.
            QStringList folders;
            for (const AgentStep* step : {run.call, run.result})
                if (step)
                    folders.append(fileGroupsNamedPaths(fileGroupsStepText(*step)));
            for (const QString& path : folders)
                receipt.createdFolders.append(AgentResultPaths::lastComponent(path));
        }
        // A move within its folder is a rename, counted as one.
        if (name.contains(QLatin1String("move")) && (AgentResultParser::isRenameStep(*run.result) || AgentResultParser::isRenameStep(named)))
            renamed += 1;
        else if (name.contains(QLatin1String("move")))
            receipt.movedCount += paths.size() >= 2 ? paths.size() / 2 : 1;
        // An undo moved back what its result says it put back, each item once; a rename taken
        // back is a rename again.
        else if (name.contains(QLatin1String("undo")) && run.result->toolResultContent) {
            // Content that is not JSON, or has no "restored" list, gives an empty array and is
            // treated as an undo that moved nothing.
            const QJsonArray restored = QJsonDocument::fromJson(run.result->toolResultContent->toUtf8())
                                            .object()
                                            .value(QStringLiteral("restored"))
                                            .toArray();
            for (const QJsonValue& back : restored) {
                const QJsonObject move = back.toObject();
                // Three restored items, one of them within its own folder, add one rename and two
                // moves.
                if (AgentResultPaths::renamesInPlace(move.value(QStringLiteral("sourcePath")).toString(),
                                                     move.value(QStringLiteral("destinationPath")).toString()))
                    renamed += 1;
                else
                    receipt.movedCount += 1;
            }
            // Once set it stays set, but it matters only if the whole receipt turns out empty.
            undidWithoutMoving = undidWithoutMoving || restored.isEmpty();
        }
    }
    // Left unset at zero, which the test below reads as no renames.
    if (renamed > 0)
        receipt.renamedCount = renamed;
    // An undo that only took folders away changed something no receipt line tells ("no files
    // moved" would be untrue): its answer, the application's own sentence, says what it did.
    if (undidWithoutMoving && receipt.movedCount == 0 && !receipt.renamedCount && receipt.createdFolders.isEmpty() && receipt.renamedItems.isEmpty()
        && receipt.skippedItems.isEmpty() && receipt.needsAttention.isEmpty())
        return std::nullopt;
    // Tidied by bare name, so two new folders with the same name in different places appear once.
    receipt.createdFolders = fileGroupsSortedUnique(receipt.createdFolders);
    receipt.renamedItems = fileGroupsSortedUnique(receipt.renamedItems);
    receipt.skippedItems = fileGroupsSortedUnique(receipt.skippedItems);
    receipt.needsAttention = fileGroupsSortedUnique(receipt.needsAttention);
    return receipt;
}

}  // namespace ploxen
