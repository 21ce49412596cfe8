#include "agent/ToolRegistry.h"

#include "platform/RawValues.h"

#include <algorithm>

namespace ploxen {

namespace {

constexpr std::array<std::pair<ToolRequiredPermission, const char*>, 7> kToolRequiredPermissions{{
    {ToolRequiredPermission::none, "none"},
    {ToolRequiredPermission::fileSystemRead, "fileSystemRead"},
    {ToolRequiredPermission::fileSystemWrite, "fileSystemWrite"},
    {ToolRequiredPermission::accessibilityTextWrite, "accessibilityTextWrite"},
    {ToolRequiredPermission::userNotifications, "userNotifications"},
    {ToolRequiredPermission::shortcutsAutomation, "shortcutsAutomation"},
    {ToolRequiredPermission::externalURLLaunch, "externalURLLaunch"},
}};

constexpr std::array<std::pair<ToolVerificationMethod, const char*>, 12> kToolVerificationMethods{{
    {ToolVerificationMethod::resolvedPathsExist, "resolvedPathsExist"},
    {ToolVerificationMethod::openRequestAccepted, "openRequestAccepted"},
    {ToolVerificationMethod::urlLaunchRequested, "urlLaunchRequested"},
    {ToolVerificationMethod::textOutputGenerated, "textOutputGenerated"},
    {ToolVerificationMethod::textMutationConfirmed, "textMutationConfirmed"},
    {ToolVerificationMethod::sourceDestinationPairVerified, "sourceDestinationPairVerified"},
    {ToolVerificationMethod::organizedFilesVerified, "organizedFilesVerified"},
    {ToolVerificationMethod::notificationPendingRequest, "notificationPendingRequest"},
    {ToolVerificationMethod::noteFileExists, "noteFileExists"},
    {ToolVerificationMethod::shortcutLaunchRequested, "shortcutLaunchRequested"},
    {ToolVerificationMethod::outputFileExists, "outputFileExists"},
    {ToolVerificationMethod::copiedFileExists, "copiedFileExists"},
}};

using RegistryPolicy = ToolConfirmationPolicy;
using RegistryPermission = ToolRequiredPermission;
using RegistryCheck = ToolVerificationMethod;

QList<ToolDefinition> declaredTools()
{
    const auto tool = [](const char* name, const char* description, RiskLevel risk, bool readOnly, bool undoable, RegistryPolicy policy,
                         RegistryPermission permission, RegistryCheck method, QStringList failures, const char* hint) {
        return ToolDefinition{QString::fromUtf8(name), QString::fromUtf8(description), risk, readOnly, undoable, policy,
                              permission, method, std::move(failures), QString::fromUtf8(hint)};
    };
    const RiskLevel low = RiskLevel::low;
    const RiskLevel medium = RiskLevel::medium;
    const RegistryPolicy d = RegistryPolicy::riskLevelDefault;
    return {
        tool("find_files", "Find local files matching spoken names, folders, or file types.", low, true, false, d,
             RegistryPermission::fileSystemRead, RegistryCheck::resolvedPathsExist, {"No matching files found.", "Requested folder cannot be read."}, ""),
        tool("open_file", "Open the best matching local file in its default application.", low, true, false, d, RegistryPermission::fileSystemRead,
             RegistryCheck::openRequestAccepted, {"No matching file found.", "The desktop refused the open request."}, ""),
        tool("open_folder", "Reveal or open a local folder in the file manager.", low, true, false, d, RegistryPermission::fileSystemRead,
             RegistryCheck::openRequestAccepted, {"Folder not found.", "The file manager did not open the folder."}, ""),
        tool("open_url", "Open a web URL in the system default browser.", low, true, false, d, RegistryPermission::externalURLLaunch,
             RegistryCheck::urlLaunchRequested, {"URL is missing or invalid.", "The desktop refused to open the address."}, ""),
        tool("summarize_text", "Summarize already available text without changing files.", low, true, false, d, RegistryPermission::none,
             RegistryCheck::textOutputGenerated, {"No text was available to summarize.", "Summary generation returned empty output."}, ""),
        tool("rewrite_text", "Rewrite selected text and replace it in the active app.", medium, false, false, d,
             RegistryPermission::accessibilityTextWrite, RegistryCheck::textMutationConfirmed,
             {"No selected text found.", "Accessibility text replacement failed."}, "Rewrite selected text?"),
        tool("move_files", "Move local files into a requested folder after confirmation.", medium, false, true, d,
             RegistryPermission::fileSystemWrite, RegistryCheck::sourceDestinationPairVerified,
             {"Source file missing.", "Destination folder cannot be created.", "Moved file failed verification."}, "Move files?"),
        tool("rename_file", "Rename one local file after confirmation and verify the new path.", medium, false, true, d,
             RegistryPermission::fileSystemWrite, RegistryCheck::sourceDestinationPairVerified,
             {"Source file missing.", "Destination already exists.", "Renamed file failed verification."}, "Rename file?"),
        tool("undo_last_action", "Undo the most recent verified move or rename using stored path metadata.", medium, false, false,
             d, RegistryPermission::fileSystemWrite, RegistryCheck::sourceDestinationPairVerified,
             {"No undoable action found.", "Undo target missing.", "Original path is occupied."}, "Undo last file action?"),
        tool("organize_folder", "Group direct child files into typed subfolders after confirmation.", medium, false, true, d,
             RegistryPermission::fileSystemWrite, RegistryCheck::organizedFilesVerified,
             {"Folder has no files to organize.", "Subfolder cannot be created.", "Moved count failed verification."},
             "Organize folder?"),
        tool("create_reminder", "Create a local notification reminder from a spoken time.", medium, false, false,
             RegistryPolicy::runWithoutConfirmation, RegistryPermission::userNotifications, RegistryCheck::notificationPendingRequest,
             {"Reminder time could not be parsed.", "Notification permission denied.", "Pending notification verification failed."},
             "Create reminder?"),
        tool("create_note", "Create a Markdown note file and verify it exists on disk.", medium, false, false, d,
             RegistryPermission::fileSystemWrite, RegistryCheck::noteFileExists,
             {"Note title was empty.", "Notes folder cannot be created.", "Created note failed existence check."}, "Create note?"),
        tool("run_shortcut", "Launch a named Shortcut set up in shortcuts.json and report launch request status.", medium, false, false, d,
             RegistryPermission::shortcutsAutomation, RegistryCheck::shortcutLaunchRequested,
             {"Shortcut name was empty.", "The Shortcut's command could not be started."}, "Run Shortcut?"),
        tool("summarize_to_file", "Summarize source content and save the result as a new file.", medium, false, false, d,
             RegistryPermission::fileSystemWrite, RegistryCheck::outputFileExists,
             {"Source content unavailable.", "Output folder cannot be written.", "Saved summary failed existence check."},
             "Save the result as a new file?"),
        tool("copy_file", "Copy one local file and verify the copied file exists.", low, false, true, d, RegistryPermission::fileSystemWrite,
             RegistryCheck::copiedFileExists, {"Source file missing.", "Destination already exists.", "Copied file failed verification."}, ""),
        tool("edit_file", "Edit a local text file in place per the spoken instruction; keeps a backup.", medium, false, true, d,
             RegistryPermission::fileSystemWrite, RegistryCheck::outputFileExists,
             {"File could not be read as text.", "The model returned empty output.", "Edited file failed verification."},
             "Edit this file in place (a backup is kept)?"),
        // "create a folder called Taxes in Documents": asked first, verified on disk, undone while empty.
        tool("create_folder", "Create a new folder after confirmation and verify it exists.", medium, false, true, d,
             RegistryPermission::fileSystemWrite, RegistryCheck::outputFileExists,
             {"Folder name was empty.", "Parent folder not found.", "An item with that name already exists."}, "Create folder?"),
        tool("research_to_file", "Research a topic from web sources, write a document, and save it to a folder.", medium, false,
             false, d, RegistryPermission::fileSystemWrite, RegistryCheck::outputFileExists,
             {"No research topic could be extracted.", "No web sources were found.", "The model returned empty output.",
              "Output file failed verification."},
             "Research this and save a document?"),
    };
}

}  // namespace

std::optional<RiskLevel> riskLevelFromRawValue(int raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<RiskLevel>(raw);
}

QString toString(ToolRequiredPermission permission) { return rawValue(kToolRequiredPermissions, permission); }
std::optional<ToolRequiredPermission> toolRequiredPermissionFromString(const QString& raw)
{
    return caseForRawValue(kToolRequiredPermissions, raw);
}
QString toString(ToolVerificationMethod method) { return rawValue(kToolVerificationMethods, method); }
std::optional<ToolVerificationMethod> toolVerificationMethodFromString(const QString& raw)
{
    return caseForRawValue(kToolVerificationMethods, raw);
}

ToolRegistry::ToolRegistry()
{
    for (ToolDefinition& definition : declaredTools()) {
        Q_ASSERT(!table_.contains(definition.name));
        const QString name = definition.name;
        table_.insert(name, std::move(definition));
    }
    const std::array<std::pair<const char*, const char*>, 16> aliases{{
        {"find", "find_files"},
        {"find_open", "open_file"},
        {"reveal", "open_folder"},
        {"open", "open_file"},
        {"activate", "open_file"},
        {"move", "move_files"},
        {"batch_move_files", "move_files"},
        {"rename", "rename_file"},
        {"undo", "undo_last_action"},
        {"undo_file_operation", "undo_last_action"},
        {"organize", "organize_folder"},
        {"copy", "copy_file"},
        {"duplicate", "copy_file"},
        {"copy_to_folder", "copy_file"},
        {"edit", "edit_file"},
        {"research", "research_to_file"},
    }};
    for (const auto& [alias, tool] : aliases)
        operationAliases_.insert(QString::fromUtf8(alias), QString::fromUtf8(tool));
}

const ToolRegistry& ToolRegistry::shared()
{
    static const ToolRegistry registry;
    return registry;
}

std::optional<QString> ToolRegistry::canonicalName(const QString& name) const
{
    const QString key = name.trimmed().toLower();
    if (key.isEmpty())
        return std::nullopt;
    if (table_.contains(key))
        return key;
    if (const auto alias = operationAliases_.constFind(key); alias != operationAliases_.cend())
        return *alias;
    return std::nullopt;
}

std::optional<ToolDefinition> ToolRegistry::definition(const QString& name) const
{
    const auto key = canonicalName(name);
    if (!key)
        return std::nullopt;
    return table_.value(*key);
}

RiskLevel ToolRegistry::riskLevel(const QString& name) const
{
    const auto found = definition(name);
    return found ? found->riskLevel : RiskLevel::medium;
}

bool ToolRegistry::isNativeTool(const std::optional<QString>& name) const
{
    return name && canonicalName(*name).has_value();
}

QStringList ToolRegistry::allToolNames() const
{
    QStringList names = table_.keys();
    std::sort(names.begin(), names.end());
    return names;
}

RiskGateDecision RiskGate::evaluate(const QString& toolName, const std::optional<QString>& confirmationHintOverride)
{
    const auto definition = ToolRegistry::shared().definition(toolName);
    if (!definition)
        return {true, true, confirmationHintOverride.value_or(QStringLiteral("Proceed with ") + toolName + QStringLiteral("?"))};
    const auto asking = [&] {
        return RiskGateDecision{true, true, confirmationHintOverride.value_or(definition->confirmationHint)};
    };
    switch (definition->confirmationPolicy) {
    case ToolConfirmationPolicy::runWithoutConfirmation:
        return {true, false, std::nullopt};
    case ToolConfirmationPolicy::blocked:
        return {false, false, std::nullopt};
    case ToolConfirmationPolicy::requiresConfirmation:
        return asking();
    case ToolConfirmationPolicy::riskLevelDefault:
        break;
    }
    switch (definition->riskLevel) {
    case RiskLevel::low:
        return {true, false, std::nullopt};
    case RiskLevel::medium:
        if (definition->isReadOnly)
            return {true, false, std::nullopt};
        return asking();
    case RiskLevel::high:
        return {false, false, std::nullopt};
    }
    return {false, false, std::nullopt};
}

}  // namespace ploxen
