#include "agent/AgentVoiceControlPlanner.h"

#include "platform/Regex.h"
#include "text/Diacritics.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <initializer_list>
#include <vector>

namespace ploxen::AgentVoiceControlPlanner {

namespace {

struct TaxonomyRule {
    QString intent;
    QStringList capabilities;
    QStringList requiredAny;
    QStringList hintsAny;
    QString userGoal;
    QStringList actionPlan;
    QStringList safetyChecks;
    QStringList exampleUtterances;
};

// The order decides which rule wins: "find" reaches file management before web search, "extract"
// code before documents, "check" documentation before integrations, "update" files before sync.
const std::vector<TaxonomyRule>& taxonomyRules()
{
    static const QStringList integrations{"notion", "calendar", "slack", "google calendar", "outlook"};
    static const std::vector<TaxonomyRule> rules{
        {"refactorCode", {"codeExecutionAndFileEditing"}, {"refactor", "clean up", "extract", "rename"},
         {"code", "swift", "swiftui", "typescript", "javascript", "component", "view", "class", "function", "method"},
         "Plan and apply a safe code refactor.",
         {"Inspect the target code first.", "Make the smallest behavior-preserving edit.", "Run focused validation if available."},
         {"Do not rewrite unrelated code.", "Preserve existing behavior unless asked otherwise."},
         {"Refactor the login view to extract smaller SwiftUI subviews."}},
        {"editFile", {"codeExecutionAndFileEditing"}, {"edit", "change", "update", "modify", "fix"},
         {"file", "swift", "typescript", "javascript", "json", "yaml", "markdown", "readme", "config", "copy", "text"},
         "Edit a specific file or text artifact.",
         {"Identify the target file.", "Apply the requested edit.", "Check the changed file for obvious breakage."},
         {"Keep edits scoped to the named file.", "Do not touch unrelated files."},
         {"Edit AssistantActionRouter to add the new planner tests."}},
        {"runCommand", {"codeExecutionAndFileEditing"}, {"run", "execute", "start", "build", "test"},
         {"command", "script", "terminal", "npm", "xcodebuild", "swift", "bash", "tests"},
         "Run a local command or developer task.",
         {"Identify the command and working directory.", "Run the command.", "Report the result and important output."},
         {"Avoid destructive commands without explicit confirmation.", "Preserve exact command text."},
         {"Run npm test in the tuskel-agent folder."}},
        {"organizeDesktop", {"desktopAutomation"}, {"organize", "clean up", "tidy", "sort"},
         {"desktop", "downloads", "folder", "files", "screenshots"},
         "Organize visible local files into a clearer structure.",
         {"Inspect the target folder.", "Group files by the requested strategy.", "Move only files that match the plan."},
         {"Prefer a preview or reversible grouping for broad moves.", "Do not delete files."},
         {"Organize my desktop by file type."}},
        {"manageFiles", {"desktopAutomation", "documentProcessing"}, {"move", "copy", "rename", "delete", "archive", "find"},
         {"file", "files", "folder", "folders", "pdf", "pdfs", "doc", "docs", "document", "documents", "image", "images",
          "photo", "photos", "screenshot", "screenshots", "desktop", "downloads", "invoice", "those", "these", "them"},
         "Manage local files or folders.",
         {"Find the target files.", "Apply the requested file operation.", "Report what changed."},
         {"Confirm destructive file changes before execution.", "Avoid changing unrelated files."},
         {"Move the invoices into a finance folder."}},
        {"searchWeb", {"informationRetrieval"}, {"search", "look up", "find", "google"},
         {"web", "online", "latest", "news", "pricing", "website", "internet"},
         "Search the web for current information.",
         {"Search current web sources.", "Compare relevant results.", "Summarize with source context."},
         {"Prefer current and primary sources.", "Separate sourced facts from inference."},
         {"Search the web for latest OpenAI API pricing."}},
        {"readDocs", {"informationRetrieval"}, {"read", "check", "look up", "open"},
         {"docs", "documentation", "api reference", "guide", "manual", "developer docs"},
         "Read product or developer documentation.",
         {"Locate the relevant docs.", "Read the matching section.", "Explain the useful steps."},
         {"Use official documentation when available.", "Do not guess unstable API behavior."},
         {"Read the Stripe docs for checkout sessions."}},
        {"analyzeDocument", {"documentProcessing"}, {"analyze", "summarize", "review", "extract"},
         {"document", "pdf", "report", "contract", "spreadsheet", "deck", "paper"},
         "Analyze an existing document.",
         {"Open or read the document.", "Extract the requested information.", "Summarize findings and risks."},
         {"Do not modify the source document unless asked.", "Call out missing or unreadable content."},
         {"Analyze the quarterly report PDF and summarize risks."}},
        {"draftDocument", {"documentProcessing"}, {"draft", "write", "create"},
         {"document", "brief", "memo", "proposal", "report", "email", "outline", "article"},
         "Draft a new document or written artifact.",
         {"Identify the requested format.", "Draft the content.", "Keep tone and constraints from the utterance."},
         {"Do not overwrite existing documents unless asked.", "Mark assumptions clearly."},
         {"Draft a one page launch brief for Tuskel."}},
        {"queryIntegration", {"appIntegrations"}, {"ask", "query", "check", "look up", "show"}, integrations,
         "Read information from a connected app or service.",
         {"Identify the requested service.", "Query the relevant connected data.", "Summarize the result."},
         {"Respect connector availability.", "Do not write to external services for read-only requests."},
         {"Ask Notion for my roadmap tasks."}},
        {"syncExternalApp", {"appIntegrations"}, {"sync", "update", "push", "send", "export"}, integrations,
         "Write or synchronize data with a connected app.",
         {"Identify the source and destination services.", "Prepare the sync operation.",
          "Confirm or perform the external write based on risk."},
         {"Confirm broad external writes before execution.", "Report exactly what was synced."},
         {"Add this meeting summary to my calendar notes."}},
    };
    return rules;
}

QString defaultOperation(const QString& intent)
{
    static const QHash<QString, QString> operations{
        {"refactorCode", "refactor"},           {"editFile", "edit"},
        {"runCommand", "run_command"},          {"organizeDesktop", "organize_folder"},
        {"manageFiles", "manage"},              {"searchWeb", "search_web"},
        {"readDocs", "read_docs"},              {"analyzeDocument", "analyze_document"},
        {"draftDocument", "draft_document"},    {"queryIntegration", "query_integration"},
        {"syncExternalApp", "sync_external_app"},
    };
    return operations.value(intent);
}

bool mentionsAny(const QStringList& entries, const QString& n)
{
    for (const QString& entry : entries) {
        if (mentions(entry, n))
            return true;
    }
    return false;
}

bool containsAny(const QString& n, std::initializer_list<const char*> parts)
{
    for (const char* part : parts) {
        if (n.contains(QLatin1String(part)))
            return true;
    }
    return false;
}

bool hasAnyWord(const QString& n, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (containsWord(QLatin1String(word), n))
            return true;
    }
    return false;
}

QString operationFor(const QString& n, const QString& intent)
{
    if (containsWord(QStringLiteral("move"), n) || n.contains(u"verschiebe"))
        return QStringLiteral("move");
    if (containsWord(QStringLiteral("rename"), n) || containsAny(n, {"benenne", "umbenennen"}))
        return QStringLiteral("rename");
    if (containsWord(QStringLiteral("copy"), n) || n.contains(u"kopiere"))
        return QStringLiteral("copy");
    if (containsWord(QStringLiteral("edit"), n) || n.contains(u"bearbeite"))
        return QStringLiteral("edit");
    if (hasAnyWord(n, {"organize", "sort"}) || n.contains(u"organisiere"))
        return QStringLiteral("organize_folder");
    return defaultOperation(intent);
}

QStringList wordsFoundInOrder(const QString& n, const QStringList& words)
{
    QStringList found;
    for (const QString& word : words) {
        if (containsWord(word, n))
            found << word;
    }
    return found;
}

QString trimmedPunctuationAtEnd(QString text)
{
    while (!text.isEmpty() && text.back().isPunct())
        text.chop(1);
    return text;
}

QString trimmedSpaceAndPunctuation(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto trims = [](QChar c) { return c.isSpace() || c.isPunct(); };
    while (begin < end && trims(text[begin]))
        ++begin;
    while (end > begin && trims(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Each pattern's matches become one space, in order; then white space collapses and the ends lose
// spaces and punctuation, so only the words that name the file remain.
QString cleanedWith(const QList<Regex>& patterns, const QString& command)
{
    QString text = command;
    for (const Regex& pattern : patterns)
        text = pattern.replace(text, QStringLiteral(" "));
    return trimmedSpaceAndPunctuation(text.simplified());
}

QList<Regex> compiled(std::initializer_list<const char*> patterns)
{
    QList<Regex> result;
    for (const char* pattern : patterns)
        result << Regex(QString::fromUtf8(pattern));
    return result;
}

const Regex& fileExtensionPattern()
{
    static const Regex pattern(
        QStringLiteral("\\.(md|markdown|txt|pdf|docx?|csv|json|yaml|yml|hive|swift|xlsx|pptx?|mp4|mov|mp3|wav)$"),
        Regex::CaseInsensitive);
    return pattern;
}

QString withoutFileExtension(const QString& piece)
{
    return trimmedSpaceAndPunctuation(fileExtensionPattern().replace(piece, QString()));
}

}  // namespace

QString normalized(const QString& text)
{
    const QString folded = withoutDiacritics(text.toLower());
    QString kept;
    kept.reserve(folded.size());
    for (const QChar c : folded) {
        const char16_t u = c.unicode();
        const bool keep = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'ä' || u == u'ö'
                          || u == u'ü' || u == u'ß' || c.isSpace();
        kept.append(keep ? c : QChar(u' '));
    }
    return kept.simplified();
}

bool containsWord(const QString& word, const QString& text)
{
    if (word.isEmpty())
        return false;
    for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(word, at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + word.size();
        if ((at == 0 || text[at - 1].isSpace()) && (after == text.size() || text[after].isSpace()))
            return true;
    }
    return false;
}

bool mentions(const QString& entry, const QString& normalizedText)
{
    if (entry.contains(u' '))
        return normalizedText.contains(entry);
    return containsWord(entry, normalizedText);
}

QStringList extractedQuotedEntities(const QString& command)
{
    static const Regex pattern(QStringLiteral(R"re("([^"]+)"|'([^']+)')re"));
    QStringList entities;
    for (const RegexMatch& match : pattern.allMatches(command.left(kPatternTextLimit)))
        entities << match.captured(match.hasGroup(1) ? 1 : 2);
    return entities;
}

QStringList extractedPathHints(const QString& command)
{
    static const Regex pattern(
        QStringLiteral(R"re((?i)(~/[^\s]+|/[^\s]+|[\w.-]+\.(?:swift|ts|js|md|json|yml|yaml|pdf|docx?)))re"));
    QStringList paths;
    for (const RegexMatch& match : pattern.allMatches(command.left(kPatternTextLimit)))
        paths << trimmedPunctuationAtEnd(match.captured(0));
    return paths;
}

QStringList extractedAppHints(const QString& normalizedText)
{
    static const QStringList apps{"finder",   "safari",   "chrome",   "xcode",    "terminal", "notion",
                                  "linear",   "slack",    "github",   "gmail",    "calendar", "notes",
                                  "reminders", "mail",    "messages", "music",    "maps",     "photos",
                                  "preview",  "pages",    "numbers",  "keynote",  "shortcuts", "contacts",
                                  "facetime", "weather",  "stocks",   "podcasts", "freeform"};
    return wordsFoundInOrder(normalizedText, apps);
}

QStringList extractedServiceHints(const QString& normalizedText)
{
    static const QStringList services{"notion", "linear", "gmail", "calendar", "slack",
                                      "stripe", "github", "drive", "openai"};
    return wordsFoundInOrder(normalizedText, services);
}

QStringList extractedConstraintHints(const QString& normalizedText)
{
    static const QStringList constraints{"do not change anything", "read only", "without deleting", "no delete",
                                         "latest", "by file type", "by topic"};
    QStringList found;
    for (const QString& constraint : constraints) {
        if (normalizedText.contains(constraint))
            found << constraint;
    }
    return found;
}

QStringList inferredTargetRoots(const QString& command)
{
    const QString n = normalized(command);
    if (containsAny(n, {"whole mac", "entire mac", "macintosh hd"}))
        return {QStringLiteral("/")};
    if (containsAny(n, {"applications", "apps folder", "programme"}))
        return {QStringLiteral("/Applications")};
    if (containsAny(n, {"desktop", "desdesktop", "schreibtisch"}))
        return {QStringLiteral("~/Desktop")};
    if (containsAny(n, {"downloads", "download folder"}))
        return {QStringLiteral("~/Downloads")};
    if (containsAny(n, {"documents", "dokumente"}))
        return {QStringLiteral("~/Documents")};
    if (containsAny(n, {"pictures", "photos library", "bilder"}))
        return {QStringLiteral("~/Pictures")};
    if (containsAny(n, {"movies", "videos", "filme"}))
        return {QStringLiteral("~/Movies")};
    if (containsAny(n, {"music", "musik"}))
        return {QStringLiteral("~/Music")};
    if (hasAnyWord(n, {"mac", "macbook"}))
        return {QStringLiteral("~/")};
    return {};
}

QStringList fileTypeHints(const QString& n)
{
    QStringList labels;
    const auto add = [&labels](const char* label) {
        if (!labels.contains(QLatin1String(label)))
            labels << QString::fromLatin1(label);
    };
    if (containsWord(QStringLiteral("md"), n) || n.contains(u"markdown"))
        add("markdown");
    if (n.contains(u"pdf"))
        add("pdf");
    if (hasAnyWord(n, {"doc", "docx"}))
        add("document");
    if (containsAny(n, {"screenshot", "screenshots"})) {
        add("screenshot");
        add("image");
    }
    if (containsAny(n, {"image", "images", "photo", "photos", "bild", "bilder"}))
        add("image");
    if (n.contains(u"swift"))
        add("swift");
    if (n.contains(u"json"))
        add("json");
    if (n.contains(u"csv"))
        add("csv");
    if (containsAny(n, {"xlsx", "spreadsheet", "excel"}))
        add("spreadsheet");
    if (containsAny(n, {"ppt", "pptx", "presentation", "deck"}))
        add("presentation");
    if (n.contains(u"pages"))
        add("pages");
    if (n.contains(u"numbers"))
        add("numbers");
    if (containsAny(n, {"keynote", "key"}))
        add("keynote");
    if (hasAnyWord(n, {"mp4", "mov", "video"}))
        add("video");
    if (containsAny(n, {"mp3", "wav", "audio"}))
        add("audio");
    if (containsAny(n, {"app bundle", ".app"}))
        add("app");
    if (containsAny(n, {"zip", "archive"}))
        add("archive");
    return labels;
}

QStringList nameHints(const QString& cleanedQuery)
{
    static const QSet<QString> ignored{
        "md",     "markdown", "pdf",        "doc",        "docx",   "txt",   "csv",     "json",   "yaml",
        "yml",    "hive",     "swift",      "xlsx",       "spreadsheet", "excel", "ppt", "pptx", "presentation",
        "deck",   "pages",    "numbers",    "keynote",    "mp4",    "mov",   "video",   "mp3",    "wav",
        "audio",  "app",      "screenshot", "screenshots", "image", "images", "photo",  "photos", "file",
        "files",  "on",       "in",         "at",         "my",     "the",   "desktop", "desdesktop",
        "downloads", "documents", "mac",    "macbook",    "auf",    "im",    "dem",     "der",    "meinem",
        "meiner", "mein",     "meine",      "schreibtisch", "dokumente"};
    QStringList fragments;
    for (const QString& piece : cleanedQuery.split(u' ', Qt::SkipEmptyParts)) {
        const QString fragment = withoutFileExtension(piece);
        const QString key = fragment.toLower();
        if (key.size() >= 2 && !ignored.contains(key))
            fragments << fragment;
    }
    return fragments;
}

QString cleanedLocalFileSearchQuery(const QString& command)
{
    static const QList<Regex> patterns = compiled({
        R"((?i)\bfind\s+and\s+open\b)", R"((?i)\bsearch\s+and\s+open\b)", R"((?i)\blocate\s+and\s+open\b)",
        R"((?i)\bfind\b)", R"((?i)\bsearch\s+for\b)", R"((?i)\bsearch\b)", R"((?i)\blocate\b)", R"((?i)\bopen\b)",
        R"((?i)\bthe\b)", R"((?i)\bmy\b)", R"((?i)\bder\b)", R"((?i)\bdie\b)", R"((?i)\bdas\b)", R"((?i)\bden\b)",
        R"((?i)\beine\b)", R"((?i)\beinen\b)", R"((?i)\bfile\b)", R"((?i)\bfiles\b)", R"((?i)\bfolder\b)",
        R"((?i)\bfolders\b)", R"((?i)\bdocuments?\b)", R"((?i)\bdatei\b)", R"((?i)\bdateien\b)",
        R"((?i)\bdokumente?\b)", R"((?i)\bordner\b)", R"((?i)\böffne\b)", R"((?i)\boeffne\b)", R"((?i)\boffne\b)",
        R"((?i)\bsuche\b)", R"((?i)\bfinde\b)", R"((?i)\bmir\b)", R"((?i)\bmal\b)", R"((?i)\bbitte\b)",
        R"((?i)\bund\b)", R"((?i)\bes\b)", R"((?i)\bihn\b)", R"((?i)\bein\b)", R"((?i)\band\b)", R"((?i)\bit\b)",
        R"((?i)\bplease\b)", R"((?i)\bfor\s+me\b)", R"((?i)\b(?:on|in)\s+(?:my\s+)?desdesktop\b)",
        R"((?i)\bdesdesktop\b)",
    });
    return cleanedWith(patterns, command);
}

QString cleanedPassiveLocalFileSearchQuery(const QString& command)
{
    static const QList<Regex> patterns = compiled({
        R"((?i)\bfind\b)", R"((?i)\bsearch(?:\s+for)?\b)", R"((?i)\ball\b)", R"((?i)\bfiles?\b)",
        R"((?i)\bdateien?\b)", R"((?i)\bon\b)", R"((?i)\bin\b)", R"((?i)\bmy\b)", R"((?i)\bdesktop\b)",
        R"((?i)\bschreibtisch\b)", R"((?i)\bdownloads?\b)", R"((?i)\bdocuments?\b)", R"((?i)\bdokumente\b)",
        R"((?i)\bmac(?:book)?\b)", R"((?i)\birgendwie\b)", R"((?i)\bsowas\b)", R"((?i)\bsowas wie\b)",
        R"((?i)\bsomething like\b)", R"((?i)\bplease\b)", R"((?i)\bbitte\b)",
        R"((?i)\b(?:on|in)\s+(?:my\s+)?desdesktop\b)", R"((?i)\bdesdesktop\b)",
    });
    return cleanedWith(patterns, command);
}

bool isExplicitSelectedFinderItemReference(const QString& n)
{
    return containsAny(n, {"this file", "that file", "this folder", "that folder", "selected file", "selected folder",
                           "selected item", "this item", "that item"})
           && hasAnyWord(n, {"open", "reveal", "move", "copy", "delete", "rename", "edit"});
}

bool isBlockedAmbiguousCommand(const QString& n)
{
    return !isExplicitSelectedFinderItemReference(n) && n.split(u' ', Qt::SkipEmptyParts).size() < 5
           && hasAnyWord(n, {"move", "copy", "delete", "rename", "edit", "run", "sync", "update"})
           && containsAny(n, {" it", " this", " that", " them", " the file", " the folder"});
}

namespace {

const QString kNamedPdfRequest = QStringLiteral("Find and open the Quarterly Report PDF.");

AgentVoiceControlPlan localFileSearchPlan()
{
    AgentVoiceControlPlan plan;
    plan.intent = QStringLiteral("manageFiles");
    plan.capabilities = {QStringLiteral("desktopAutomation"), QStringLiteral("documentProcessing")};
    return plan;
}

}  // namespace

std::optional<AgentVoiceControlPlan> findAndOpenLocalFilePlan(const QString& untrimmed)
{
    const QString command = untrimmed.trimmed();
    const QString n = normalized(command);
    const bool openVerb = containsWord(QStringLiteral("open"), n) || containsAny(n, {"oeffne", "offne", "öffne"});
    if (!openVerb)
        return std::nullopt;
    const bool searchVerb = hasAnyWord(n, {"find", "search", "locate"}) || containsAny(n, {"suche", "finde"});
    // A whole word is also a substring, so the substring test alone decides.
    const bool fileWord = containsAny(n, {"file", "files", "folder", "folders", "pdf", "doc", "docx", "md", "markdown",
                                          "document", "skript", "script", "datei", "ordner"});
    if (!fileWord && !searchVerb)
        return std::nullopt;

    const QString query = cleanedLocalFileSearchQuery(command);
    AgentVoiceControlPlan plan = localFileSearchPlan();
    if (query.isEmpty()) {
        plan.userGoal = QStringLiteral("Open a local file.");
        plan.actionPlan = {QStringLiteral("Ask which file to open.")};
        plan.safetyChecks = {QStringLiteral("Do not create, move, rename, or delete files.")};
        plan.clarification = QStringLiteral("Which file should I open?");
        plan.exampleUtterances = {kNamedPdfRequest};
        return plan;
    }
    plan.userGoal = QStringLiteral("Find and open the best matching local file.");
    plan.actionPlan = {QStringLiteral("Search local files by name and type."),
                       QStringLiteral("Rank exact name and extension matches first."),
                       QStringLiteral("Open the top real file match with the system default app.")};
    plan.safetyChecks = {QStringLiteral("Read-only search only."), QStringLiteral("Open an existing local file URL only."),
                         QStringLiteral("Do not move, rename, edit, or delete anything.")};
    plan.exampleUtterances = {kNamedPdfRequest, QStringLiteral("Open the latest invoice PDF."),
                              QStringLiteral("Find the project brief document.")};
    plan.paths = inferredTargetRoots(command);
    plan.constraints = extractedConstraintHints(n);
    plan.targetRoots = plan.paths;
    plan.fileTypes = fileTypeHints(n);
    plan.nameHints = nameHints(query);
    plan.operation = QStringLiteral("find_open");
    plan.fileSearchQuery = QStringLiteral("Find ") + query + QStringLiteral(" in ~/");
    plan.shouldOpenTopLocalFileMatch = true;
    return plan;
}

std::optional<AgentVoiceControlPlan> bareLocalFileSearchPlan(const QString& untrimmed)
{
    const QString command = untrimmed.trimmed();
    const QString n = normalized(command);
    if (n.isEmpty())
        return std::nullopt;
    const bool kindWord = hasAnyWord(n, {"md", "markdown", "pdf", "pdfs", "doc", "docs", "docx", "document", "documents",
                                         "txt", "csv", "json", "yaml", "yml", "hive", "swift", "screenshot", "screenshots",
                                         "image", "images", "photo", "photos", "bild", "bilder"});
    if (!kindWord)
        return std::nullopt;
    const QString query = cleanedPassiveLocalFileSearchQuery(command);
    bool specific = withoutDiacritics(query.toLower()).split(u' ', Qt::SkipEmptyParts).size() >= 2;
    // A place names enough of the request when it asks for all of a kind, or for its files.
    if (containsAny(n, {"desktop", "desdesktop", "downloads", "documents", "dokumente", "mac", "home", "pictures",
                        "bilder", "movies", "applications", "apps"})) {
        specific = containsWord(QStringLiteral("all"), n) || specific || containsWord(QStringLiteral("files"), n);
    }
    for (const char* question : {"what ", "why ", "how ", "was ", "warum ", "wie "}) {
        if (n.startsWith(QLatin1String(question)))
            return std::nullopt;
    }
    if (!specific || query.isEmpty())
        return std::nullopt;

    QStringList roots = inferredTargetRoots(command);
    if (roots.isEmpty())
        roots = {QStringLiteral("~/")};
    AgentVoiceControlPlan plan = localFileSearchPlan();
    plan.userGoal = QStringLiteral("Find likely local files by name.");
    plan.actionPlan = {QStringLiteral("Search local files by the spoken name hint."),
                       QStringLiteral("Rank exact and near matches first."),
                       QStringLiteral("Return matching files without changing anything.")};
    plan.safetyChecks = {QStringLiteral("Read-only local search."), QStringLiteral("Do not move, rename, edit, or delete files.")};
    plan.exampleUtterances = {QStringLiteral("next steps feature plan md irgendwie sowas"),
                              QStringLiteral("feature plan markdown file"), QStringLiteral("Quarterly Report pdf"),
                              QStringLiteral("Find all screenshot files on my desktop")};
    plan.paths = roots;
    plan.constraints = extractedConstraintHints(n);
    plan.targetRoots = roots;
    plan.fileTypes = fileTypeHints(n);
    plan.nameHints = nameHints(query);
    plan.operation = QStringLiteral("find");
    plan.fileSearchQuery = QStringLiteral("Find ") + query + QStringLiteral(" in ~/");
    return plan;
}

std::optional<AgentVoiceControlPlan> taxonomyPlan(const QString& untrimmed)
{
    const QString command = untrimmed.trimmed();
    const QString n = normalized(command);
    AgentVoiceControlPlan plan;
    if (isBlockedAmbiguousCommand(n)) {
        plan.intent = QStringLiteral("manageFiles");
        plan.capabilities = {QStringLiteral("desktopAutomation")};
        plan.userGoal = QStringLiteral("Clarify an ambiguous voice command.");
        plan.actionPlan = {QStringLiteral("Ask for the missing target before acting.")};
        plan.safetyChecks = {QStringLiteral("Do not act on unclear references.")};
        plan.clarification = QStringLiteral("What should I act on?");
        plan.exampleUtterances = {command};
        plan.targetRoots = inferredTargetRoots(command);
        plan.operation = QStringLiteral("clarify");
        return plan;
    }
    for (const TaxonomyRule& rule : taxonomyRules()) {
        if (!mentionsAny(rule.requiredAny, n) || !mentionsAny(rule.hintsAny, n))
            continue;
        plan.intent = rule.intent;
        plan.capabilities = rule.capabilities;
        plan.userGoal = rule.userGoal;
        plan.actionPlan = rule.actionPlan;
        plan.safetyChecks = rule.safetyChecks;
        plan.exampleUtterances = rule.exampleUtterances;
        plan.entities = extractedQuotedEntities(command);
        plan.paths = extractedPathHints(command);
        plan.apps = extractedAppHints(n);
        plan.services = extractedServiceHints(n);
        plan.constraints = extractedConstraintHints(n);
        plan.targetRoots = inferredTargetRoots(command);
        plan.fileTypes = fileTypeHints(n);
        plan.nameHints = plan.entities + nameHints(cleanedPassiveLocalFileSearchQuery(command));
        plan.operation = operationFor(n, rule.intent);
        return plan;
    }
    return std::nullopt;
}

}  // namespace ploxen::AgentVoiceControlPlanner
