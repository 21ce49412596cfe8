/*
 * Settles which provider and model the agent uses, prepares the starter file-system server entry,
 * and builds the rows of recommended tools. Provider text is first reduced to one of four
 * identifiers, and a model is then kept or replaced according to that identifier. The starter pack
 * merges the home folders into an existing server list. The status rows are worked out from the
 * loaded tool names and a few flags passed in by the caller. Nothing is stored between calls; each
 * function returns a new value and leaves its arguments unchanged.
 */
#include "records/ProModeRecommendedTools.h"

#include <QStringList>
#include <QUuid>

#include <algorithm>

namespace ploxen::ProModeRecommendedTools {

namespace {

// These strings are built during static initialisation, so the functions that use them should not
// be called from a static initialiser in another source file.
const QString kAnthropic = QStringLiteral("anthropic");
const QString kOpenAI = QStringLiteral("openai");
const QString kGoogle = QStringLiteral("google");
const QString kGroq = QStringLiteral("groq");

// The comparison is case-sensitive, so callers pass text that is already lower-cased.
bool startsWithAny(const QString& text, const QStringList& prefixes)
{
    for (const QString& prefix : prefixes) {
        if (text.startsWith(prefix))
            return true;
    }
    return false;
}

bool isOpenAIModelName(const QString& lower)
{
    // The "o" families carry no hyphen so that the bare name "o1" matches as well as "o1-mini".
    return startsWithAny(lower, {QStringLiteral("gpt-"), QStringLiteral("o1"), QStringLiteral("o3"), QStringLiteral("o4")});
}

bool isOpenModelName(const QString& lower)
{
    // Searches the whole name, because such models can carry a vendor path in front:
    // "openai/gpt-oss-120b" does not start with "gpt-" but is found here.
    return lower.contains(QStringLiteral("gpt-oss")) || lower.contains(QStringLiteral("llama"))
        || lower.contains(QStringLiteral("mixtral"));
}

// Claude generations the provider no longer serves, and identifiers it never served.
bool isRetiredClaudeModel(const QString& lower)
{
    // The last identifier is compared whole, not as a prefix, because the default Claude model
    // shares its beginning and must still pass.
    return startsWithAny(lower, {QStringLiteral("claude-instant"), QStringLiteral("claude-1"), QStringLiteral("claude-2"),
                                 QStringLiteral("claude-3-")})
        || lower == QStringLiteral("claude-sonnet-4-20250618");
}

}  // namespace

// Expects the output of normalizedProvider; any other text, even "OpenAI" with capitals, ends at
// the Claude model. Each default must also pass the checks in normalizedModel for its own
// provider, or a model that function hands out would be replaced on the next call.
QString defaultModel(const QString& normalizedProvider)
{
    if (normalizedProvider == kOpenAI)
        return QStringLiteral("gpt-5.4-mini");
    if (normalizedProvider == kGoogle)
        return QStringLiteral("gemini-2.0-flash");
    if (normalizedProvider == kGroq)
        return QStringLiteral("openai/gpt-oss-120b");
    return QStringLiteral("claude-sonnet-4-20250514");
}

// Tries exact identifiers before model names, so an already normalised value comes back unchanged
// and calling this twice is harmless. " GPT-4o " becomes "gpt-4o" and gives "openai"; "llama-3"
// gives "groq"; an empty string gives "anthropic".
QString normalizedProvider(const QString& provider)
{
    const QString p = provider.trimmed().toLower();
    if (p.isEmpty() || p == kAnthropic || p == QStringLiteral("claude"))
        return kAnthropic;
    if (p == kOpenAI || p == kGoogle || p == kGroq)
        return p;
    if (p.startsWith(QStringLiteral("claude-")))
        return kAnthropic;
    if (isOpenAIModelName(p))
        return kOpenAI;
    if (p.startsWith(QStringLiteral("gemini-")))
        return kGoogle;
    if (isOpenModelName(p))
        return kGroq;
    return kAnthropic;
}

QString normalizedModel(const QString& provider, const QString& currentModel)
{
    // Normalising here lets callers pass an alias or a model name as the provider.
    const QString p = normalizedProvider(provider);
    const QString model = currentModel.trimmed();
    const QString lower = model.toLower();
    const QString fallback = defaultModel(p);
    if (model.isEmpty())
        return fallback;
    bool suits = true;
    // Anthropic, OpenAI and Groq reject only names known to belong elsewhere, plus retired Claude
    // models for Anthropic, so an unfamiliar name such as "my-model" is kept. A new model of the
    // same provider therefore needs no change here.
    if (p == kAnthropic) {
        suits = !isOpenAIModelName(lower) && !lower.startsWith(QStringLiteral("gemini-")) && !isOpenModelName(lower)
            && !isRetiredClaudeModel(lower);
    } else if (p == kOpenAI) {
        suits = !lower.startsWith(QStringLiteral("claude-")) && !lower.startsWith(QStringLiteral("gemini-"))
            && !isOpenModelName(lower);
    } else if (p == kGoogle) {
        // Google works the other way round and accepts only Gemini names, so "my-model" becomes
        // "gemini-2.0-flash".
        suits = lower.startsWith(QStringLiteral("gemini-"));
    } else if (p == kGroq) {
        // Only "gpt-4" and "gpt-5" are refused, not all of "gpt-", because "gpt-oss-120b" suits
        // this provider.
        suits = !startsWithAny(lower, {QStringLiteral("claude-"), QStringLiteral("gpt-5"), QStringLiteral("gpt-4"),
                                       QStringLiteral("gemini-")});
    }
    // The kept model has its original capitals; the lower-cased copy serves the checks alone.
    return suits ? model : fallback;
}

QStringList ensureFilesystemDefaults(const QStringList& existingArgs, const QStringList& requiredDefaults)
{
    QStringList result = existingArgs;
    for (const QString& required : requiredDefaults) {
        const QString value = required.trimmed();
        if (value.isEmpty())
            continue;
        // Looks in the original arguments, not in the growing result, so the required list should
        // hold no repeats. With " /home/a " present and "/home/a" and "/home/a/Documents"
        // required, only the second is added, and the present argument keeps its spaces.
        const bool present = std::any_of(existingArgs.begin(), existingArgs.end(),
                                         [&value](const QString& existing) { return existing.trimmed() == value; });
        if (!present)
            result.append(value);
    }
    return result;
}

QList<MCPServerConfig> mergedStarterPack(const QList<MCPServerConfig>& existing, const QString& homeDirectory)
{
    const QString home = homeDirectory.trimmed();
    QStringList paths;
    // With a blank home the list stays empty; otherwise the suffixes alone would name folders at
    // the file system's root, such as "/Documents".
    if (!home.isEmpty()) {
        paths = {home, home + QStringLiteral("/Documents"), home + QStringLiteral("/Downloads"), home + QStringLiteral("/Desktop")};
        for (QString& path : paths)
            path = path.trimmed();
    }
    // No download: a package fetched unpinned at every start would run unchecked code with the
    // whole home folder as its root. The runtime's built-in file tools serve these folders; the
    // entry records them, and without a command it never goes live as a server of its own.
    MCPServerConfig starter;
    // A new identifier is made on every call, but it reaches the result only when the starter is
    // appended; a server already in the list keeps its own.
    starter.id = QUuid::createUuid();
    starter.name = QStringLiteral("Filesystem");
    starter.serverType = MCPServerType::stdio;
    starter.enabled = true;
    starter.args = paths;

    QList<MCPServerConfig> merged = existing;
    // Only the first server with the name is changed; later ones with the same name stay as they
    // are, even if disabled.
    for (MCPServerConfig& config : merged) {
        if (config.name.compare(starter.name, Qt::CaseInsensitive) != 0)
            continue;
        // Switches the server on even if it had been turned off, while its own arguments and a
        // non-empty command are kept.
        config.enabled = true;
        config.args = ensureFilesystemDefaults(config.args, paths);
        if (config.command.isEmpty())
            config.command = starter.command;
        return merged;
    }
    merged.append(starter);
    return merged;
}

namespace {

// Names are compared lower-cased; the fragments are lower case.
bool anyToolNameContains(const std::optional<QStringList>& loadedTools, const QStringList& fragments)
{
    // A missing tool report counts the same as a report with no tools.
    if (!loadedTools)
        return false;
    for (const QString& tool : *loadedTools) {
        const QString name = tool.toLower();
        for (const QString& fragment : fragments) {
            // Matching on part of the name also finds tools with a prefix, such as "fs_read_file",
            // so fragments should be specific enough not to hit unrelated tools.
            if (name.contains(fragment))
                return true;
        }
    }
    return false;
}

}  // namespace

bool isFetchToolLoaded(const std::optional<QStringList>& loadedTools)
{
    // Any tool name containing "web" counts, so "web_search" alone is enough.
    return anyToolNameContains(loadedTools, {QStringLiteral("fetch"), QStringLiteral("web")});
}

bool isFilesystemToolLoaded(const std::optional<QStringList>& loadedTools)
{
    return anyToolNameContains(loadedTools, {QStringLiteral("read_file"), QStringLiteral("list_directory"), QStringLiteral("search_files"),
                                             QStringLiteral("get_file_info"), QStringLiteral("read_text_file")});
}

bool isLocalFileSearchToolLoaded(const std::optional<QStringList>& loadedTools, bool agentReady)
{
    // A tool list does not count while the agent is not ready, unlike in the two checks above,
    // which look at the names alone.
    if (!agentReady || !loadedTools)
        return false;
    // Any file tool implies file search, but not the reverse: "find_files" alone gives true here
    // and false from isFilesystemToolLoaded.
    return isFilesystemToolLoaded(loadedTools)
        || anyToolNameContains(loadedTools, {QStringLiteral("local_file_search"), QStringLiteral("find_files"),
                                             QStringLiteral("open-dozuve-find-files"), QStringLiteral("open_dozuve_find_files")});
}

// Reduces the tool list to three flags, then derives each row's state and subtitle from them. The
// state is only ever ready or available here. In each chain of subtitles the first matching
// condition wins, so the more complete situations must stay above the weaker ones.
QList<ToolStatus> currentStatuses(const StatusInputs& in)
{
    using K = ToolStatus::Kind;
    using S = ToolStatus::State;
    const bool fetchLoaded = isFetchToolLoaded(in.loadedTools);
    const bool filesystemLoaded = isFilesystemToolLoaded(in.loadedTools);
    const bool fileSearchLoaded = isLocalFileSearchToolLoaded(in.loadedTools, in.agentReady);

    // Ready needs both page fetch and a search source. With fetch loaded but neither a Brave key
    // nor managed search, the row stays available while its subtitle says that browsing works.
    ToolStatus web{QStringLiteral("web-search"), QStringLiteral("Web search"), {}, K::builtIn,
                   fetchLoaded && (in.braveKeySet || in.managedSearchAvailable) ? S::ready : S::available};
    // Managed search is tested before the Brave key in each group, so with both present the
    // subtitle speaks of the managed one. The groups run from tools loaded, through an agent at
    // rest, to tools still loading.
    if (fetchLoaded && in.managedSearchAvailable)
        web.subtitle = QStringLiteral("The managed cloud includes private live web search.");
    else if (fetchLoaded && in.braveKeySet)
        web.subtitle = QStringLiteral("Live web search is ready for the agent.");
    else if (fetchLoaded)
        web.subtitle = QStringLiteral("Web browsing is ready. Add a Brave Search API key for live search results.");
    else if (in.agentRests && in.managedSearchAvailable)
        web.subtitle = QStringLiteral("Managed search is configured. Web tools load with the agent's next request.");
    else if (in.agentRests && in.braveKeySet)
        web.subtitle = QStringLiteral("Brave Search is configured. Web tools load with the agent's next request.");
    else if (in.agentRests)
        web.subtitle = QStringLiteral("Web tools load with the agent's next request. Add a Brave Search API key for live search results.");
    else if (in.managedSearchAvailable)
        web.subtitle = QStringLiteral("Managed search is configured. Ploxen is still loading web tools.");
    else if (in.braveKeySet)
        web.subtitle = QStringLiteral("Brave Search is configured. Ploxen is still loading web tools.");
    else
        web.subtitle = QStringLiteral("Web tools are still loading. Add a Brave Search API key for live search results.");

    // The state follows file search, which requires a ready agent, and not whether a server is
    // configured. File tools reported by an agent that is not ready leave the row available, and
    // the subtitle falls through to the configuration cases.
    ToolStatus files{QStringLiteral("filesystem"), QStringLiteral("Files on this computer"), {}, K::mcp,
                     fileSearchLoaded ? S::ready : S::available};
    if (fileSearchLoaded && filesystemLoaded)
        files.subtitle = QStringLiteral("Ready to find, inspect, and read files across Desktop, Downloads, and Documents.");
    else if (fileSearchLoaded)
        files.subtitle = QStringLiteral("File search is ready. Read/open file tools are still loading.");
    else if (in.filesystemConfigured && in.agentRests)
        files.subtitle = QStringLiteral("Configured. Local file search loads with the agent's next request.");
    else if (in.filesystemConfigured && in.agentReady)
        files.subtitle = QStringLiteral("Configured. Ploxen is still loading local file search.");
    else if (in.filesystemConfigured)
        files.subtitle = QStringLiteral("Configured. Start the assistant to load local file search.");
    else
        files.subtitle = QStringLiteral("Starter setup adds local file search for Desktop, Documents, and Downloads.");

    // The fields are filled by position, so reordering the members of ToolStatus would break these
    // initialisers.
    ToolStatus fetch{QStringLiteral("fetch"), QStringLiteral("Web browsing"),
                     fetchLoaded ? QStringLiteral("Built in and ready to open and read web pages.")
                                 : QStringLiteral("Built in. It comes online with the local assistant service and does not need a separate MCP server."),
                     K::builtIn, fetchLoaded ? S::ready : S::available};

    // Callers are promised this row order, with the connectors following in the order of the table
    // below.
    QList<ToolStatus> rows{web, files, fetch};
    const struct {
        const char* id;
        const char* title;
        AssistantConnectorProvider provider;
        const char* connected;
    } connectors[] = {
        {"google-calendar", "Google Calendar", AssistantConnectorProvider::googleCalendar, "Connected and ready for calendar actions."},
        {"outlook-calendar", "Outlook Calendar", AssistantConnectorProvider::outlookCalendar, "Connected and ready for calendar actions."},
        {"notion", "Notion", AssistantConnectorProvider::notion, "Connected and ready to create notes and pages."},
        {"slack", "Slack", AssistantConnectorProvider::slack, "Connected and ready for chat actions."},
    };
    for (const auto& connector : connectors) {
        const bool connected = in.connectedProviders.contains(connector.provider);
        // The table's text is read as Latin-1, so characters beyond that set would come out
        // garbled.
        rows.append(ToolStatus{QString::fromLatin1(connector.id), QString::fromLatin1(connector.title),
                               connected ? QString::fromLatin1(connector.connected) : QStringLiteral("Ready to connect in one browser step."),
                               K::connector, connected ? S::ready : S::available});
    }
    return rows;
}

}  // namespace ploxen::ProModeRecommendedTools
