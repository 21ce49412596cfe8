#include "agent/AgentVoiceControlPlanner.h"

#include "agent/FileCommandTable.h"
#include "agent/TuskelFolderResolver.h"
#include "platform/Regex.h"
#include "text/CommandPaddingNormalizer.h"
#include "text/Diacritics.h"
#include "text/TextTools.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <array>
#include <initializer_list>
#include <vector>

namespace ploxen::AgentVoiceControlPlanner {

namespace {

// The first words of a request that carry no meaning of their own taken off (defined below).
QString withoutLeadingCourtesy(const QString& n);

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
        {"organizeDesktop", {"desktopAutomation"}, {"organize", "organise", "clean up", "tidy", "sort"},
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
         {"Draft a one page launch brief for Ploxen."}},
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
    if (hasAnyWord(n, {"organize", "organise", "sort"}) || n.contains(u"organisiere"))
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

// Each pattern's matches become one space, in order; then white space collapses and the ends lose
// spaces and punctuation, so only the words that name the file remain.
QString cleanedWith(const QList<Regex>& patterns, const QString& command)
{
    QString text = command;
    for (const Regex& pattern : patterns)
        text = pattern.replace(text, QStringLiteral(" "));
    return trimmedSpaceAndPunctuation(text.simplified());
}

// A file asked for by what it is about ("the document about the boat trip", "my notes on the
// kitchen", "files regarding the claim"): the name words are the topic. The words that join the
// kind to it go, and so do a pointer or a kind no file name holds ("that", "notes"); a file type
// ("pdf", "document") stays, as the search reads its extensions from it.
QString withoutTopicConnector(const QString& query)
{
    static const Regex connector(QStringLiteral(
        R"((?i)^(.*?)\s*\b(?:about|regarding|concerning|re|on|(?:related|relating)\s+to|(?:having\s+)?to\s+do\s+with|on\s+the\s+subject\s+of)\s+(\S.*)$)"));
    static const Regex pointers(QStringLiteral(
        R"((?i)\b(?:that|this|those|these|a|an|any|some|all|my|the|our|one|ones|note|notes|stuff|things?|anything|something|everything|info|information|details)\b)"));
    const std::optional<RegexMatch> match = connector.firstMatch(query);
    // Only where the words before it name the kind of thing asked for, or nothing at all: "the
    // lecture on Friday" keeps its "on".
    if (!match)
        return query;
    const QString kind = match->captured(1);
    static const Regex kindWords(QStringLiteral(
        R"((?i)^(?:(?:that|this|those|these|a|an|any|some|all|my|the|one|ones|note|notes|stuff|things?|anything|something|everything|info|information|details|files?|folders?|documents?|docs?|pdfs?|spreadsheets?|presentations?|slides|photos?|pictures?|images?|screenshots?|recordings?|emails?|letters?|reports?)\s*)*$)"));
    if (!kindWords.matches(kind))
        return query;
    const QString kept = pointers.replace(kind, QStringLiteral(" ")).simplified();
    return trimmedSpaceAndPunctuation((kept + QLatin1Char(' ') + match->captured(2)).simplified());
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
    static const QStringList apps{"finder",   "safari",   "chrome",   "firefox",  "xcode",    "terminal", "notion",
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

namespace {

// The videos folder of the XDG user folders (~/Videos unless user-dirs.dirs names another),
// written from the home as the other roots are.
QString videosRoot()
{
    const QString home = QDir::homePath();
    const QString videos = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    if (videos.isEmpty() || videos == home)
        return QStringLiteral("~/Videos");
    return videos.startsWith(home + QLatin1Char('/')) ? QStringLiteral("~/") + videos.mid(home.size() + 1) : videos;
}

}  // namespace

QStringList inferredTargetRoots(const QString& command)
{
    const QString n = normalized(command);
    if (containsAny(n, {"whole mac", "entire mac", "macintosh hd"}))
        return {QStringLiteral("/")};
    if (containsAny(n, {"applications", "apps folder", "programme"}))
        return {QStringLiteral("/usr/share/applications"), QStringLiteral("~/.local/share/applications")};
    if (containsAny(n, {"desktop", "desdesktop", "schreibtisch"}))
        return {QStringLiteral("~/Desktop")};
    if (containsAny(n, {"downloads", "download folder"}))
        return {QStringLiteral("~/Downloads")};
    if (containsAny(n, {"documents", "dokumente"}))
        return {QStringLiteral("~/Documents")};
    if (containsAny(n, {"pictures", "photos library", "bilder"}))
        return {QStringLiteral("~/Pictures")};
    if (containsAny(n, {"movies", "videos", "filme"}))
        return {videosRoot()};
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
    return withoutTopicConnector(cleanedWith(patterns, command));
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
    return withoutTopicConnector(cleanedWith(patterns, command));
}

bool isExplicitSelectedFinderItemReference(const QString& n)
{
    return containsAny(n, {"this file", "that file", "this folder", "that folder", "selected file", "selected folder",
                           "selected item", "this item", "that item"})
           && hasAnyWord(n, {"open", "reveal", "move", "copy", "delete", "rename", "edit"});
}

bool asksAfterACopy(const QString& n)
{
    // "did I copy", "have I just copied", "I've copied", "what I copied", "the files you copied".
    static const Regex asked(QStringLiteral(
        R"(\b(?:did|have|had|do)\s+(?:i|we|you)\s+(?:just\s+|already\s+|recently\s+|last\s+)?cop(?:y|ied)\b)"
        R"(|\b(?:i|we|you)\s+(?:ve\s+|have\s+|had\s+|d\s+)?(?:just\s+|already\s+|recently\s+|last\s+)?copied\b)"));
    return asked.matches(n.left(kPatternTextLimit));
}

bool namesTheFileManager(const QString& n)
{
    for (const char* name : {"file manager", "files app", "file browser", "file explorer", "thunar", "nautilus", "dolphin", "nemo", "caja",
                             "pcmanfm"}) {
        if (mentions(QString::fromLatin1(name), n))
            return true;
    }
    return false;
}

bool asksWhatIsOpen(const QString& n)
{
    // "what page is open in firefox", "which tab do I have open", "what's open in chromium",
    // "summarize the page I have open": open as a state, not a verb.
    static const Regex asked(QStringLiteral(
        R"(^(?:what|which|whats|tell me|show me)\b.*\b(?:is|are|s|was|were)\s+(?:[a-z]+\s+){0,2}?open\b)"
        R"(|\b(?:i|you|we)\s+(?:still\s+)?(?:have|ve|got|ve got|had|left|keep)\s+(?:[a-z]+\s+){0,2}?open\b)"
        R"(|^(?:is|are)\s+(?:[a-z]+\s+){1,3}?open\b)"));
    return asked.matches(n.left(kPatternTextLimit));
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

namespace {

std::optional<AgentVoiceControlPlan> findAndOpenPlan(const QString& untrimmed, bool ofAnyThing);

}  // namespace

std::optional<AgentVoiceControlPlan> findAndOpenLocalFilePlan(const QString& untrimmed)
{
    return findAndOpenPlan(untrimmed, false);
}

std::optional<AgentVoiceControlPlan> findAndOpenNamedThingPlan(const QString& command)
{
    return findAndOpenPlan(command, true);
}

namespace {

std::optional<AgentVoiceControlPlan> findAndOpenPlan(const QString& untrimmed, bool ofAnyThing)
{
    const QString command = untrimmed.trimmed();
    const QString n = normalized(command);
    // Read by the files' table in either language ("öffne die Bootspapiere", "kannst du den
    // Mietvertrag aufmachen?"), else by the open verb anywhere ("find and open …").
    const std::optional<FileCommandTable::Command> said = FileCommandTable::read(command);
    const bool tableReads = said && !said->afterAClause && said->meaning == FileCommandTable::open;
    const bool openVerb = tableReads || containsWord(QStringLiteral("open"), n) || containsAny(n, {"oeffne", "offne", "öffne"});
    if (!openVerb)
        return std::nullopt;
    const bool searchVerb = hasAnyWord(n, {"find", "search", "locate"}) || containsAny(n, {"suche", "finde"});
    // A whole word is also a substring, so the substring test alone decides.
    const bool fileWord = containsAny(n, {"file", "files", "folder", "folders", "pdf", "doc", "docx", "md", "markdown",
                                          "document", "skript", "script", "datei", "ordner"});
    if (!fileWord && !searchVerb && !ofAnyThing)
        return std::nullopt;

    const QString query = cleanedLocalFileSearchQuery(tableReads ? said->files : command);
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

}  // namespace

std::optional<AgentVoiceControlPlan> bareLocalFileSearchPlan(const QString& untrimmed)
{
    const QString command = untrimmed.trimmed();
    const QString n = normalized(command);
    if (n.isEmpty())
        return std::nullopt;
    // An open said ("open the holiday photo list") asks for no list of files: whether what it
    // names is there decides.
    if (const std::optional<FileCommandTable::Command> said = FileCommandTable::read(command);
        said && said->meaning == FileCommandTable::open)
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
    // A question, or a command to list or show a folder ("list the files in my Documents"), is
    // not the name of a file: searching for its words would find nothing the user asked for.
    for (const char* question : {"what ", "why ", "how ", "was ", "warum ", "wie ", "list ", "show "}) {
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
    // A copy asked after ("what files did I copy") is no copy to make: its copy words are read as
    // no verb.
    QString n = normalized(command);
    if (asksAfterACopy(n)) {
        static const Regex copyWords(QStringLiteral(R"(\bcop(?:y|ied)\b)"));
        n = copyWords.replace(n, QStringLiteral(" ")).simplified();
    }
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
        // "tidy my downloads and move the pdfs to Documents" is a tidy that sends one kind
        // elsewhere, not a move: the request opens with what it is.
        static const Regex tidyFirst(QStringLiteral(R"(^(?:organi[sz]e|sort|tidy|clean up)\b)"));
        if (rule.intent == QLatin1String("organizeDesktop") && tidyFirst.matches(withoutLeadingCourtesy(n))
            && !TuskelFolderResolver::kindDestinations(command).isEmpty())
            plan.operation = QStringLiteral("organize_folder");
        return plan;
    }
    return std::nullopt;
}

namespace {

// A plan whose hint lists stay empty: the native tool it names resolves its own target.
AgentVoiceControlPlan fixedPlan(const char* intent, QStringList capabilities, QString userGoal, QStringList actionPlan,
                                QStringList safetyChecks, QStringList exampleUtterances, const char* operation)
{
    AgentVoiceControlPlan plan;
    plan.intent = QString::fromLatin1(intent);
    plan.capabilities = std::move(capabilities);
    plan.userGoal = std::move(userGoal);
    plan.actionPlan = std::move(actionPlan);
    plan.safetyChecks = std::move(safetyChecks);
    plan.exampleUtterances = std::move(exampleUtterances);
    plan.operation = QString::fromLatin1(operation);
    return plan;
}

bool mentionsAnyOf(const QString& n, std::initializer_list<const char*> entries)
{
    for (const char* entry : entries) {
        if (mentions(QString::fromUtf8(entry), n))
            return true;
    }
    return false;
}

bool startsWithAny(const QString& n, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes) {
        if (n.startsWith(QString::fromUtf8(prefix)))
            return true;
    }
    return false;
}

const QString kConfirmationRequired = QStringLiteral("confirmation required");

// The command without the "please"s said to us; one that is the user's words stays ("remind me to
// say please to Tom").
QString withoutAskingPlease(const QString& command)
{
    static const Regex please(QStringLiteral(R"((?i)\bplease\b)"));
    return TextTools::replaceEachMatch(please, command, [&command](const RegexMatch& match) -> std::optional<QString> {
        if (CommandPaddingNormalizer::carriesCourtesy(command, match.start()))
            return std::nullopt;
        return QStringLiteral(" ");
    });
}

// The title of a reminder or note: a quoted name, else what is left once the command words and the
// "please"s said to us are taken out.
std::optional<QString> titleAfterRemoving(const QString& command, const QList<Regex>& commandWords)
{
    const QStringList quoted = extractedQuotedEntities(command);
    if (!quoted.isEmpty() && !quoted.first().trimmed().isEmpty())
        return quoted.first().trimmed();
    const QString title = cleanedWith(commandWords, withoutAskingPlease(command));
    return title.isEmpty() ? std::nullopt : std::optional<QString>(title);
}

// "Bring Safari to the front" also asks to focus.
bool bringsToFront(const QString& n)
{
    return containsWord(QStringLiteral("bring"), n) && hasAnyWord(n, {"front", "forward"});
}

bool hasFileWord(const QString& n)
{
    return hasAnyWord(n, {"file", "datei", "document", "dokument"});
}

}  // namespace

bool looksLikeShortcutRunIntent(const QString& n)
{
    return hasAnyWord(n, {"run", "start", "execute", "trigger", "launch", "perform", "ausfuhren", "ausfuehren", "starte"});
}

bool looksLikeShortcutListIntent(const QString& n)
{
    return mentionsAnyOf(n, {"list", "show", "which", "what", "available", "installed", "zeige", "liste", "can you run"});
}

std::optional<QString> runShortcutName(const QString& command)
{
    const QStringList quoted = extractedQuotedEntities(command);
    if (!quoted.isEmpty() && !normalized(quoted.first()).contains(u"shortcut")) {
        const QString name = trimmedSpaceAndPunctuation(quoted.first());
        if (!name.isEmpty())
            return name;
    }
    static const QList<Regex> named = compiled({
        R"re((?i)\b(?:run|start|execute|trigger|launch|perform|starte)\s+(?:the\s+)?(?:macos\s+|apple\s+)?shortcut\s+(?:called|named|namens)?\s*["“]?([^"”\n\r.!?]+?)["”]?(?:[.!?]|\s*$))re",
        R"re((?i)\b(?:run|start|execute|trigger|launch|perform|starte)\s+(?:the\s+)?kurzbefehl\s+(?:namens)?\s*["“]?([^"”\n\r.!?]+?)["”]?(?:[.!?]|\s*$))re",
    });
    static const Regex please(QStringLiteral(R"((?i)\bplease\b)"));
    for (const Regex& pattern : named) {
        const std::optional<RegexMatch> match = pattern.firstMatch(command.left(kPatternTextLimit));
        if (!match)
            continue;
        const QString name = trimmedSpaceAndPunctuation(please.replace(match->captured(1), QString()));
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

std::optional<QString> reminderTitle(const QString& command)
{
    static const QList<Regex> words = compiled({
        R"((?i)\bremind me(?:\s+to)?\b)", R"((?i)\bset (?:a )?reminder(?:\s+to)?\b)",
        R"((?i)\bcreate (?:a )?reminder(?:\s+to)?\b)", R"((?i)\bremember to\b)",
        R"((?i)\bin\s+\d+\s*(?:second|seconds|minute|minutes|min|hour|hours|hr|hrs)\b)",
    });
    return titleAfterRemoving(command, words);
}

std::optional<QString> noteTitle(const QString& command)
{
    static const QList<Regex> words = compiled({
        R"((?i)\b(create|make|new|write|save)\s+(?:a\s+)?note(?:\s+(?:called|named|about|for))?\b)",
    });
    return titleAfterRemoving(command, words);
}

std::optional<QString> extractedURLHint(const QString& command)
{
    static const QList<Regex> candidates = compiled({
        R"re((?i)\bhttps?://[^\s)>"'`]+)re",
        R"re((?i)\b(?:[a-z0-9-]+\.)+[a-z]{2,}(?:/[^\s)>"'`]*)?)re",
    });
    static const Regex fileName(QStringLiteral(R"((?i)\.(?:app|txt|md|pdf|docx?|xlsx?|pptx?|png|jpe?g|gif|zip|dmg)$)"));
    for (const Regex& pattern : candidates) {
        const std::optional<RegexMatch> match = pattern.firstMatch(command.left(kPatternTextLimit));
        if (!match)
            continue;
        QString address = trimmedSpaceAndPunctuation(match->captured(0));
        if (address.isEmpty() || fileName.matches(address))
            continue;
        const QString lower = address.toLower();
        if (!lower.startsWith(u"http://") && !lower.startsWith(u"https://"))
            address.prepend(QStringLiteral("https://"));
        const QUrl url(address, QUrl::StrictMode);
        if (url.isValid() && url.scheme().startsWith(u"http"))
            return address;
    }
    return std::nullopt;
}

std::optional<AgentVoiceControlPlan> undoPlan(const QString& command)
{
    // The German word is also read as the normalisation leaves it ("rückgängig" loses its umlauts).
    static const Regex undo(QStringLiteral(
        R"(\b(undo|undo\s+(that|it|this|last|previous|the\s+(move|rename|file action|file operation|change))|rueckgaengig|rückgängig|ruckgangig)\b)"));
    // Said right after a move: "move them back", "put it all back", "return it to where it was",
    // "put everything back where it came from". Back with what was just moved, wherever it came
    // from: that is the last file action undone.
    static const Regex back(QStringLiteral(
        R"(\b(?:move|put|bring|send|take|get|return|drag|shift)\s+(?:(?:it|them|that|this|those|these|everything|it all|them all|all of them|all of it|things)(?:\s+(?:files?|pdfs?|photos?|pictures?|images?|documents?|ones|items))?|(?:the|my)\s+(?:files?|pdfs?|photos?|pictures?|images?|documents?))\s+(?:all\s+)?back\b|\breturn\s+(?:it|them|that|this|those|these|everything|the files?)\s+to\s+(?:where|its|their|the original|the previous|the old)\b|\b(?:put|move|return)\s+(?:it|them|that|this|those|these|everything|things)\s+(?:back\s+)?where\s+(?:it|they|things|everything)\s+(?:was|were|came from|belongs?)\b)"));
    // Said right after a copy: "take that copy back off my desktop", "get rid of the copy you just
    // made". The copy said is the one just made ("that copy", "the copy you made"), never a file
    // named as one ("the copy of the invoice"); and "revert that", "reverse the last change".
    static const Regex copyBack(QStringLiteral(
        R"(\b(?:take|get|bring)\s+(?:that|this|those|these|the)\s+(?:cop(?:y|ies)|duplicates?)\s+(?:back|off|away)\b)"
        R"(|\b(?:take\s+back|take\s+away|remove|get\s+rid\s+of|throw\s+away|scrap|ditch|lose)\s+)"
        R"((?:(?:that|this|those|these)\s+(?:cop(?:y|ies)|duplicates?))"
        R"(|the\s+(?:cop(?:y|ies)|duplicates?)\s+(?:(?:you|i|we)\s+(?:just\s+)?made|again))\b)"
        R"(|\b(?:revert|reverse)\s+(?:that|it|this|the\s+(?:last|previous)\s+(?:change|thing|action|file action)|what\s+you\s+(?:just\s+)?did)\b)"));
    // A file named and sent back, said right after its change: "put the boat papers back". The
    // undo tool takes back the change of that file ("leg den Mietvertrag wieder zurück" is the
    // files' table's).
    // "Back" ends what is asked: "move the meeting back an hour" moves no file.
    static const Regex namedBack(QStringLiteral(
        R"(\b(?:put|move|bring|send|take|get)\s+(?:\S+\s+){1,6}?back)"
        R"((?:\s+(?:again|please|now|where\s+(?:it|they|that|those)\s+(?:was|were|came\s+from|belongs?)))?$)"));
    const QString n = normalized(command);
    // The files' table reads an undo that names its change in either language ("undo the copy of
    // the tax bill", "mach das Verschieben der Rechnung rückgängig"); the rules the shapes it
    // holds not ("undo that", "take that copy back off my desktop").
    const std::optional<FileCommandTable::Command> said = FileCommandTable::read(command);
    const bool readAsUndo = said && !said->afterAClause && said->meaning == FileCommandTable::undo;
    if (!readAsUndo && !undo.matches(n) && !back.matches(n) && !copyBack.matches(n) && !namedBack.matches(n))
        return std::nullopt;
    return fixedPlan("manageFiles", {"desktopAutomation"}, QStringLiteral("Undo the previous reversible file action."),
                     {"Load the newest unconsumed undo metadata.", "Move verified target paths back to their original source paths.",
                      "Verify the restored paths before reporting success."},
                     {"Do not delete files.", "Do not overwrite an occupied original path.", "Fail if no verified undo metadata exists."},
                     {"Undo that."}, "undo_last_action");
}

std::optional<AgentVoiceControlPlan> shortcutPlan(const QString& command)
{
    const QString n = normalized(command);
    if (mentionsAnyOf(n, {"keyboard shortcut", "key binding", "hotkey", "tastenkuerzel", "tastenkurzel"}))
        return std::nullopt;
    if (!mentionsAnyOf(n, {"shortcut", "shortcuts", "macos shortcut", "apple shortcut", "kurzbefehl", "kurzbefehle"}))
        return std::nullopt;
    if (looksLikeShortcutRunIntent(n)) {
        AgentVoiceControlPlan plan = fixedPlan(
            "macOSAutomation", {"desktopAutomation"}, QStringLiteral("Run a named Shortcut after explicit confirmation."),
            {"Resolve the requested Shortcut name.", "Prepare a confirmation-gated run_shortcut action.",
             "Run the Shortcut only after confirmation."},
            {"Use the run_shortcut tool, not shell command fallback.", "Do not claim success until the Shortcuts tool reports success.",
             "Stop if the named Shortcut is missing."},
            {"Run shortcut Morning Brief.", "Start the Shortcut named Clean Downloads."}, "run_shortcut");
        if (const std::optional<QString> name = runShortcutName(command)) {
            plan.entities = {*name};
        } else {
            plan.clarification = QStringLiteral("Which Shortcut should I run?");
            plan.entities = extractedQuotedEntities(command);
        }
        plan.constraints = {kConfirmationRequired};
        return plan;
    }
    if (looksLikeShortcutListIntent(n)) {
        return fixedPlan("macOSAutomation", {"desktopAutomation"}, QStringLiteral("List the Shortcuts that are set up."),
                         {"Read available Shortcuts through the Shortcuts tool.", "Return the Shortcut names.",
                          "Do not run or modify any Shortcut."},
                         {"Use the list_shortcuts tool, not shell command fallback.", "Do not run Shortcuts for a list-only request.",
                          "Fail honestly if Shortcuts cannot be read."},
                         {"Show my Shortcuts.", "List available Shortcuts."}, "list_shortcuts");
    }
    return std::nullopt;
}

std::optional<AgentVoiceControlPlan> reminderPlan(const QString& command)
{
    const QString n = normalized(command);
    if (!mentionsAnyOf(n, {"remind me", "set reminder", "create reminder", "remember to"}))
        return std::nullopt;
    // "remind me what's on tomorrow", "remind me when the dentist is": a question, as the
    // reminder reader takes it; a time or "to ..." between makes the question what is reminded of.
    static const Regex asks(QStringLiteral(
        R"((?:^|\s)remind\s+(?:me|us)(?:\s+again)?(?:\s+(?:of|about))?\s+(?:what|whats|what s|when|where|who|whom|whose|how|which)\b)"));
    if (asks.matches(n))
        return std::nullopt;
    AgentVoiceControlPlan plan = fixedPlan(
        "macOSAutomation", {"desktopAutomation"}, QStringLiteral("Create a local reminder notification."),
        {"Parse the reminder title and spoken time.", "Request notification permission if needed.",
         "Schedule and verify the pending reminder."},
        {"Use the create_reminder tool, not a fake assistant card.", "Confirm before scheduling.",
         "Do not claim success until the reminder is pending."},
        {"Remind me to call Anna in 5 minutes.", "Create reminder to check the oven in 30 seconds."}, "create_reminder");
    if (const std::optional<QString> title = reminderTitle(command))
        plan.entities = {*title};
    plan.constraints = {kConfirmationRequired};
    return plan;
}

std::optional<AgentVoiceControlPlan> notePlan(const QString& command)
{
    if (!mentionsAnyOf(normalized(command), {"create note", "make note", "new note", "write note", "save note"}))
        return std::nullopt;
    AgentVoiceControlPlan plan = fixedPlan(
        "draftDocument", {"documentProcessing"}, QStringLiteral("Create a local Markdown note."),
        {"Parse the note title.", "Create a Markdown note file.", "Verify the file exists before reporting success."},
        {"Use the create_note tool, not a fake assistant card.", "Confirm before writing.",
         "Do not claim success until the note file exists."},
        {"Create note Project Ideas.", "Make note called Packing List."}, "create_note");
    if (const std::optional<QString> title = noteTitle(command))
        plan.entities = {*title};
    plan.constraints = {kConfirmationRequired};
    return plan;
}

std::optional<AgentVoiceControlPlan> selectedTextPlan(const QString& command)
{
    const QString n = normalized(command);
    // The German phrases are also listed as the normalisation leaves them.
    const bool selection = mentionsAnyOf(n, {"selected text", "highlighted text", "current selection", "what i selected",
                                             "what did i select", "text i selected", "text is selected", "markierter text",
                                             "ausgewählter text", "ausgewahlter text"});
    const bool asks = startsWithAny(n, {"what ", "which ", "read ", "show ", "tell me ", "was ", "lies ", "zeig "});
    if (!selection || !asks)
        return std::nullopt;
    if (hasAnyWord(n, {"translate", "summarize", "rewrite", "rephrase", "edit", "replace", "write", "copy", "paste", "delete"}))
        return std::nullopt;
    return fixedPlan("selectedText", {"desktopAutomation"}, QStringLiteral("Read the currently selected text."),
                     {"Read the active external app selection through Accessibility.",
                      "Return only the selected text and source metadata.",
                      "Do not use clipboard, screenshots, OCR, or full document fallback."},
                     {"Use the get_selected_text tool, not shell command fallback.",
                      "Do not read clipboard, screenshots, OCR, or full document text.",
                      "If no selected text is available, fail honestly."},
                     {"What text is selected?", "Read selected text.", "Show me the current selection."}, "get_selected_text");
}

std::optional<AgentVoiceControlPlan> clipboardPlan(const QString& command)
{
    const QString n = normalized(command);
    const bool asksWhatWasCopied = mentionsAnyOf(n, {"what did i copy", "what have i copied"});
    // What was copied in the file manager is its files ("what did I copy in Thunar"), not text.
    if (asksWhatWasCopied && namesTheFileManager(n) && !hasAnyWord(n, {"clipboard", "pasteboard", "zwischenablage"}))
        return std::nullopt;
    const bool clipboardWord = hasAnyWord(n, {"clipboard", "pasteboard", "zwischenablage"}) || asksWhatWasCopied;
    const bool question = startsWithAny(n, {"what ", "which ", "read ", "show ", "tell me ", "was ", "lies ", "zeig "});
    if (!clipboardWord || !(question || hasAnyWord(n, {"contents", "inhalt"})))
        return std::nullopt;
    if (hasAnyWord(n, {"set", "put"}) || (containsWord(QStringLiteral("copy"), n) && !asksWhatWasCopied)
        || hasAnyWord(n, {"paste", "replace", "write", "delete", "clear", "change", "update", "translate", "summarize", "rewrite",
                          "rephrase"}))
        return std::nullopt;
    return fixedPlan("clipboard", {"desktopAutomation"}, QStringLiteral("Read the current clipboard text."),
                     {"Read plain text from the clipboard through Ploxen's local API.",
                      "Return only the clipboard text and lightweight source metadata.", "Do not mutate the clipboard."},
                     {"Use the get_clipboard_text tool, not shell command fallback.",
                      "Do not use selected text, screenshots, OCR, or document text.",
                      "If no clipboard text is available, fail honestly."},
                     {"What is on my clipboard?", "Read clipboard.", "Show clipboard contents."}, "get_clipboard_text");
}

std::optional<AgentVoiceControlPlan> activeApplicationPlan(const QString& command)
{
    const QString n = normalized(command);
    const bool applicationPhrase =
        mentionsAnyOf(n, {"active app", "current app", "frontmost app", "foreground app", "which app", "what app", "active window",
                          "current window", "which window", "what window", "welche app", "welches fenster"});
    if (!applicationPhrase
        || !startsWithAny(n, {"what ", "which ", "where ", "tell me ", "show me ", "was ", "welche ", "welches "}))
        return std::nullopt;
    if (hasAnyWord(n, {"open", "launch", "switch", "activate", "focus"}))
        return std::nullopt;
    return fixedPlan("activeApplication", {"desktopAutomation"}, QStringLiteral("Report the active application and window."),
                     {"Read the current external app metadata.", "Return the app name and window title if available.",
                      "Do not capture screenshots, selected text, or document text."},
                     {"Use the get_active_application tool, not shell command fallback.",
                      "Do not read clipboard, screenshots, or document contents.",
                      "If Ploxen is frontmost and no external app is known, fail honestly."},
                     {"What app am I in?", "Which app is active?", "What window is frontmost?"}, "get_active_application");
}

std::optional<AgentVoiceControlPlan> openLocalApplicationPlan(const QString& command)
{
    const QString n = normalized(command);
    // "what page is open in firefox" asks what the application shows; it opens nothing.
    if (asksWhatIsOpen(n))
        return std::nullopt;
    const bool focusVerb = hasAnyWord(n, {"focus", "activate", "switch"}) || bringsToFront(n);
    const bool launchVerb = focusVerb || hasAnyWord(n, {"open", "launch", "start"}) || containsAny(n, {"öffne", "oeffne", "offne"});
    const char* goal = "Open a local application.";
    const char* step = "Open the installed app.";
    const char* operation = "open";
    QStringList apps;
    if (hasAnyWord(n, {"reveal", "show"}) && containsWord(QStringLiteral("finder"), n)) {
        apps = extractedAppHints(n);
        apps.removeAll(QStringLiteral("finder"));
        goal = "Show a local application in the file manager.";
        step = "Show the installed application in the file manager.";
        operation = "reveal";
    } else if (launchVerb) {
        apps = extractedAppHints(n);
        if (focusVerb) {
            goal = "Focus a local application.";
            step = "Bring the installed app to the front.";
            operation = "activate";
        }
    }
    if (apps.isEmpty())
        return std::nullopt;
    AgentVoiceControlPlan plan = fixedPlan(
        "openApplication", {"desktopAutomation"}, QString::fromLatin1(goal),
        {"Resolve the requested app by name.", QString::fromLatin1(step), "Report the verified app action."},
        {"Use the open_application tool, not shell command fallback.", "Do not edit, move, rename, or delete files.",
         "Do not write to external services."},
        {"Open Firefox.", "Switch to Firefox.", "Launch the terminal."}, operation);
    plan.apps = apps;
    return plan;
}

std::optional<AgentVoiceControlPlan> openURLPlan(const QString& command)
{
    const QString n = normalized(command);
    const bool opens = hasAnyWord(n, {"open", "launch", "visit"})
                       || (containsWord(QStringLiteral("go"), n) && containsWord(QStringLiteral("to"), n));
    if (!opens || hasAnyWord(n, {"fetch", "download", "read", "summarize", "summarise"}))
        return std::nullopt;
    const std::optional<QString> url = extractedURLHint(command);
    if (!url)
        return std::nullopt;
    AgentVoiceControlPlan plan = fixedPlan(
        "openURL", {"desktopAutomation", "informationRetrieval"}, QStringLiteral("Open a web URL in the default browser."),
        {"Validate the requested URL.", "Open it with the open_url tool.", "Report the verified URL action."},
        {"Use the open_url tool, not shell command fallback.",
         "Do not fetch, summarize, or download page contents for an open-only request.",
         "Do not edit, move, rename, or delete files."},
        {"Open https://www.apple.com.", "Visit example.com.", "Go to https://news.ycombinator.com."}, "open_url");
    plan.entities = {*url};
    return plan;
}

std::optional<AgentVoiceControlPlan> researchToFilePlan(const QString& command)
{
    const QString n = normalized(command);
    if (!(containsWord(QStringLiteral("research"), n) || n.contains(u"recherch")))
        return std::nullopt;
    if (!(hasAnyWord(n, {"write", "essay", "draft", "save", "report", "document"}) || containsAny(n, {"schreib", "speicher"})))
        return std::nullopt;
    return fixedPlan("searchWeb", {"informationRetrieval", "documentProcessing", "desktopAutomation"}, command,
                     {"Extract the research topic.", "Fetch real web sources for the topic.", "Write a document from the findings.",
                      "Save it to the requested folder."},
                     {"Confirm before web research and writing a file.", "Only create a new file; never overwrite existing files."},
                     {"Research the latest papers on dog training and write an essay, save it to my desktop.",
                      "Research electric cars and save a report in Documents."},
                     "research_to_file");
}

std::optional<AgentVoiceControlPlan> editSelectedFilePlan(const QString& command)
{
    const QString n = normalized(command);
    if (!hasFileWord(n) || !(containsWord(QStringLiteral("edit"), n) || containsAny(n, {"bearbeite", "ändere", "aendere"})))
        return std::nullopt;
    return fixedPlan("editFile", {"documentProcessing", "desktopAutomation"}, command,
                     {"Read the selected file's text.", "Apply the requested edit with the model.",
                      "Back up the original, then overwrite the file with the edited content."},
                     {"Confirm before overwriting.", "Keep a backup so the edit can be undone."},
                     {"Edit this file and make the tone more formal.", "Edit this document: fix typos and tighten the intro."},
                     "edit_file");
}

std::optional<AgentVoiceControlPlan> fileContentTransformPlan(const QString& command)
{
    const QString n = normalized(command);
    const bool transform = hasAnyWord(n, {"summarize", "extract", "analyze", "analyse", "read"})
                           || containsAny(n, {"zusammenfass", "action point", "action item", "rewrite", "outline"});
    const bool newFile = containsWord(QStringLiteral("save"), n) || containsAny(n, {"speicher", "new file", "neue datei"});
    if (!hasFileWord(n) || !transform || !newFile)
        return std::nullopt;
    return fixedPlan("analyzeDocument", {"documentProcessing", "desktopAutomation"}, command,
                     {"Read the selected file's text.", "Apply the requested transformation with the model.",
                      "Save the result as a new file in the same folder."},
                     {"Confirm before writing.", "Read-only on the source; only create a new file."},
                     {"Read this file and summarize it with the top 5 action points and save it as a new file.",
                      "Summarize this document and save it as a new file."},
                     "summarize_to_file");
}

std::optional<AgentVoiceControlPlan> copySelectedItemPlan(const QString& command)
{
    const QString n = normalized(command);
    // "which file did I copy" asks what was copied: nothing is to be copied.
    if (containsAny(n, {"clipboard", "zwischenablage"}) || asksAfterACopy(n))
        return std::nullopt;
    const bool duplicate = mentions(QStringLiteral("make a copy"), n) || containsWord(QStringLiteral("duplicate"), n)
                           || containsAny(n, {"dupliziere", "kopiere"});
    const bool copiesAnItem = containsWord(QStringLiteral("copy"), n)
                              && (hasAnyWord(n, {"file", "folder", "datei", "ordner"}) || containsAny(n, {"this", "selected", "das hier"}));
    if (!duplicate && !copiesAnItem)
        return std::nullopt;
    return fixedPlan("manageFiles", {"desktopAutomation"}, QStringLiteral("Duplicate the selected file or folder."),
                     {"Resolve the item selected in the file manager.", "Copy it into the same folder.", "Verify the copy exists."},
                     {"Non-destructive: never overwrite the original.", "Do not move, rename, edit, or delete files."},
                     {"Make a copy of this.", "Duplicate this file.", "Copy this folder."}, "copy_file");
}

std::optional<AgentVoiceControlPlan> renameSelectedItemPlan(const QString& command)
{
    const QString n = normalized(command);
    // The new name travels with the plan: as the files' table reads it in either language
    // ("benenne den Mietvertrag in Mietvertrag alt um"), else the words after the last "to" or
    // "into".
    const std::optional<FileCommandTable::Command> said = FileCommandTable::read(command);
    const bool tableReads = said && !said->afterAClause && said->meaning == FileCommandTable::rename;
    if (!tableReads && !(containsWord(QStringLiteral("rename"), n) || containsAny(n, {"umbenenn", "benenne"})))
        return std::nullopt;
    const std::optional<QString> newName = tableReads                  ? std::optional<QString>(said->destination)
                                           : hasAnyWord(n, {"to", "into"}) ? TuskelFolderResolver::extractDestinationName(command)
                                                                           : std::nullopt;
    const QString name = newName ? trimmedSpaceAndPunctuation(*newName) : QString();
    if (name.isEmpty()) {
        AgentVoiceControlPlan plan = fixedPlan("manageFiles", {"desktopAutomation"}, QStringLiteral("Rename the selected item."),
                                               {"Ask what to rename it to."}, {"Do not move, edit, or delete files."},
                                               {"Rename this to plan backup."}, "rename");
        plan.clarification = QStringLiteral("What should I rename it to?");
        return plan;
    }
    AgentVoiceControlPlan plan =
        fixedPlan("manageFiles", {"desktopAutomation", "documentProcessing"}, QStringLiteral("Rename the selected file or folder."),
                  {"Resolve the item selected in the file manager.", "Rename it to the requested name.", "Verify the new name exists."},
                  {"Confirm before renaming.", "Do not move, edit, or delete other files."},
                  {"Rename this to plan backup.", "Rename this file to Q3 report.", "Rename this folder to research content."},
                  "rename");
    plan.entities = {name};
    return plan;
}

namespace {

// The first words of a request that carry no meaning of their own.
QString withoutLeadingCourtesy(const QString& n)
{
    static const Regex courtesy(QStringLiteral(
        R"(^(?:(?:please|hey|ok|okay|so|now|and|then|can you|could you|would you|will you|i want you to|i d like you to|i need you to|help me|go ahead and|just)\s+)+)"));
    return courtesy.replace(n, QString());
}

bool startsWithWordOf(const QString& n, std::initializer_list<const char*> words)
{
    const QString first = n.section(u' ', 0, 0);
    for (const char* word : words) {
        if (first == QLatin1String(word))
            return true;
    }
    return false;
}

// The folders people name by their usual names, in either language, as the well-known roots of
// a plan.
std::optional<QString> wellKnownRoot(const QString& spokenName)
{
    const std::optional<QString> known = TuskelFolderResolver::wellKnownFolder(spokenName);
    if (!known)
        return std::nullopt;
    return QStringLiteral("~/") + *known;
}

// The request names files or a folder to act on, not a meeting or a message: by a kind, a file
// word or the folder they come from. Where they go says nothing of what they are ("relocate my
// harbour notes to the Desktop" names one item by its own words, which the agent finds), so the
// destination's words do not count.
bool namesFilesOrFolders(const QString& n, const TuskelFolderResolver::SpokenTransfer& transfer)
{
    QString subject = n;
    if (transfer.destination)
        subject.replace(transfer.destination->toLower(), QStringLiteral(" "));
    if (!fileTypeHints(subject).isEmpty()
        || hasAnyWord(subject, {"file", "files", "folder", "folders", "document", "documents", "pdf", "pdfs", "everything", "invoice",
                                "invoices", "receipt", "receipts", "report", "reports", "download", "downloads", "desktop", "pictures",
                                "spreadsheet", "spreadsheets", "txt", "text"}))
        return true;
    // A file named by its own name and extension ("packing-list.txt").
    for (const QString& name : TuskelFolderResolver::spokenFileNames(transfer.subject))
        if (!TuskelFolderResolver::pathExtension(name).isEmpty())
            return true;
    return transfer.source && wellKnownRoot(*transfer.source);
}

}  // namespace

std::optional<AgentVoiceControlPlan> fileTransferPlan(const QString& command)
{
    const QString n = withoutLeadingCourtesy(normalized(command));
    if (containsAny(n, {"clipboard", "zwischenablage"}))
        return std::nullopt;
    // Read by the files' table in either language ("verschiebe meine Steuererklärung auf den
    // Schreibtisch", "put a copy of the invoice on my desktop"), which holds only a move or a
    // copy into a folder; else by the rules, in the English shapes the table does not hold. A
    // move after another command ("organize my downloads; move the pdfs to …") is that one's.
    const std::optional<FileCommandTable::Command> said = FileCommandTable::read(command);
    const bool tableReads =
        said && !said->afterAClause && (said->meaning == FileCommandTable::move || said->meaning == FileCommandTable::copy);
    bool copies = tableReads && said->meaning == FileCommandTable::copy;
    TuskelFolderResolver::SpokenTransfer transfer;
    if (tableReads) {
        transfer = FileCommandTable::transfer(command);
    } else {
        // "put a copy of the invoice on my desktop" copies, as "copy the invoice to my desktop"
        // does: the resolver reads it as the native tool will.
        copies = startsWithWordOf(n, {"copy", "duplicate"}) || TuskelFolderResolver::saysCopy(command);
        const bool moves = startsWithWordOf(n, {"move", "put", "send", "drag", "drop", "transfer", "shift", "place", "stick",
                                                "relocate", "file"});
        // "get the receipt out of Downloads and into Documents": a verb that only moves when it
        // says both where from and where to ("get me the weather" does neither).
        const bool fetches = startsWithWordOf(n, {"get", "take", "grab", "pull", "bring", "carry", "pop"});
        if (!copies && !moves && !fetches)
            return std::nullopt;
        transfer = TuskelFolderResolver::spokenTransfer(command);
        if (!transfer.destination || (fetches && !copies && !transfer.source))
            return std::nullopt;
        // A thing named by its own words put into a folder ("make a copy of the lease in my
        // documents", "put the boat papers on the desktop") is the native tool's to find and move
        // or copy, as a find of the same words finds it; a meeting moved to Friday names no folder.
        const bool takesANamedThing = !TuskelFolderResolver::spokenFileNames(transfer.subject).isEmpty()
                                      && (wellKnownRoot(*transfer.destination) || hasAnyWord(n, {"folder", "directory"}));
        if (!namesFilesOrFolders(n, transfer) && !takesANamedThing)
            return std::nullopt;
    }
    if (!transfer.destination)
        return std::nullopt;
    AgentVoiceControlPlan plan;
    plan.intent = QStringLiteral("manageFiles");
    plan.capabilities = {QStringLiteral("desktopAutomation")};
    plan.userGoal = copies ? QStringLiteral("Copy local files into a folder.") : QStringLiteral("Move local files into a folder.");
    plan.actionPlan = {QStringLiteral("Resolve the source files and the destination folder."),
                       copies ? QStringLiteral("Copy the files after confirmation.") : QStringLiteral("Move the files after confirmation."),
                       QStringLiteral("Verify every file at its destination.")};
    plan.safetyChecks = {QStringLiteral("Confirm before changing files."), QStringLiteral("Never replace an existing file."),
                         QStringLiteral("Do not delete files.")};
    plan.exampleUtterances = {QStringLiteral("Move the PDFs in my Downloads to Documents."),
                              QStringLiteral("Put the images from Downloads in Pictures.")};
    if (transfer.source)
        plan.paths = {wellKnownRoot(*transfer.source).value_or(*transfer.source)};
    plan.targetRoots = {wellKnownRoot(*transfer.destination).value_or(*transfer.destination)};
    plan.entities = {*transfer.destination};
    plan.fileTypes = fileTypeHints(n);
    // The files by their own names, when the request names them ("the invoice pdf"): only those go.
    plan.nameHints = TuskelFolderResolver::spokenFileNames(transfer.subject);
    plan.constraints = {kConfirmationRequired};
    plan.operation = copies ? QStringLiteral("copy_to_folder") : QStringLiteral("move");
    return plan;
}

namespace {

// The name of a new folder and the folder it goes in, as said: "create a folder called Boat
// Papers in Documents", "make a new folder in my documents called boat papers", "make a Receipts
// folder on the desktop", "new folder Taxes under Downloads". Either may be empty.
struct SpokenNewFolder {
    QString name;
    QString parent;
};

SpokenNewFolder spokenNewFolder(const QString& command)
{
    const QStringList words = command.split(u' ', Qt::SkipEmptyParts);
    QStringList keys;
    for (const QString& word : words)
        keys << trimmedSpaceAndPunctuation(word).toLower();
    static const QSet<QString> places{"in", "on", "inside", "under", "within", "at", "to", "into", "onto"};
    static const QSet<QString> markers{"called", "named", "titled"};
    static const QSet<QString> folderWords{"folder", "directory", "subfolder"};
    const auto joined = [&words](qsizetype from, qsizetype to) {
        return trimmedSpaceAndPunctuation(words.mid(from, to - from).join(u' '));
    };
    const auto phraseEnd = [&](qsizetype from, const QSet<QString>& stops) {
        qsizetype end = from;
        while (end < keys.size() && !stops.contains(keys.at(end)))
            ++end;
        return end;
    };
    QSet<QString> placeOrMarker = places;
    placeOrMarker.unite(markers);
    SpokenNewFolder found;
    qsizetype folder = -1;
    for (qsizetype i = 0; i < keys.size() && folder < 0; ++i)
        if (folderWords.contains(keys.at(i)))
            folder = i;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (markers.contains(keys.at(i)) && found.name.isEmpty())
            found.name = joined(i + 1, phraseEnd(i + 1, places));
        else if (places.contains(keys.at(i)) && found.parent.isEmpty() && i > folder)
            found.parent = TuskelFolderResolver::spokenFolderName(joined(i + 1, phraseEnd(i + 1, placeOrMarker)));
    }
    if (found.name.isEmpty() && folder >= 0) {
        // "a Receipts folder": the words between the article (or "new") and the folder word.
        static const QSet<QString> leading{"make", "create", "add", "set", "up", "start", "me", "a", "an", "new", "empty", "another",
                                           "please", "can", "could", "you", "would", "will", "just"};
        qsizetype from = 0;
        while (from < folder && leading.contains(keys.at(from)))
            ++from;
        found.name = joined(from, folder);
        // "a folder Receipts in Downloads", "a folder for the taxes".
        if (found.name.isEmpty()) {
            qsizetype after = folder + 1;
            if (after < keys.size() && (keys.at(after) == QLatin1String("for") || keys.at(after) == QLatin1String("with")))
                ++after;
            found.name = joined(after, phraseEnd(after, placeOrMarker));
        }
    }
    return found;
}

}  // namespace

std::optional<AgentVoiceControlPlan> createFolderPlan(const QString& command)
{
    const QString n = withoutLeadingCourtesy(normalized(command));
    static const Regex asks(QStringLiteral(
        R"(^(?:make|create|add|set up|start)\s+(?:me\s+)?(?:(?:a|an|another)\s+)?(?:new\s+)?(?:empty\s+)?(?:(?!(?:in|on|inside|under|to|into|at|called|named)\b)\S+\s+){0,3}?(?:folder|directory|subfolder)\b|^new\s+(?:folder|directory|subfolder)\b)"));
    if (!asks.matches(n))
        return std::nullopt;
    // The name: quoted, else as said around the folder word.
    const SpokenNewFolder said = spokenNewFolder(command.left(kPatternTextLimit));
    QString name;
    const QStringList quoted = extractedQuotedEntities(command);
    if (!quoted.isEmpty())
        name = trimmedSpaceAndPunctuation(quoted.first());
    if (name.isEmpty())
        name = said.name;
    static const QSet<QString> notNames{QStringLiteral("please"), QStringLiteral("here"), QStringLiteral("for me"), QStringLiteral("new"),
                                        QStringLiteral("me")};
    if (notNames.contains(name.toLower()))
        name.clear();
    AgentVoiceControlPlan plan;
    plan.intent = QStringLiteral("manageFiles");
    plan.capabilities = {QStringLiteral("desktopAutomation")};
    plan.userGoal = QStringLiteral("Create a new folder.");
    plan.actionPlan = {QStringLiteral("Resolve the parent folder."), QStringLiteral("Create the folder after confirmation."),
                       QStringLiteral("Verify the folder exists.")};
    plan.safetyChecks = {QStringLiteral("Confirm before creating the folder."), QStringLiteral("Never replace an existing item.")};
    plan.exampleUtterances = {QStringLiteral("Make a folder named Receipts on the Desktop."),
                              QStringLiteral("Create a new folder called Taxes in Documents.")};
    if (!said.parent.isEmpty())
        plan.targetRoots = {wellKnownRoot(said.parent).value_or(said.parent)};
    plan.paths = plan.targetRoots;
    plan.constraints = {kConfirmationRequired};
    plan.operation = QStringLiteral("create_folder");
    if (name.isEmpty())
        plan.clarification = QStringLiteral("What should the new folder be called?");
    else
        plan.entities = {name};
    return plan;
}

namespace {

std::optional<AgentVoiceControlPlan> findPlan(const QString& command, bool ofAnyThing);

}  // namespace

std::optional<AgentVoiceControlPlan> findLocalFilePlan(const QString& command)
{
    return findPlan(command, false);
}

std::optional<AgentVoiceControlPlan> findNamedThingPlan(const QString& command)
{
    return findPlan(command, true);
}

namespace {

std::optional<AgentVoiceControlPlan> findPlan(const QString& command, bool ofAnyThing)
{
    const QString n = withoutLeadingCourtesy(normalized(command));
    // "where did I put the …" and "I can't find the …" speak of something the user keeps: a file,
    // on the agent's chord, unless it is a thing in the world (below).
    static const Regex placed(QStringLiteral(
        R"(^(?:where did i|where have i|where d i)\s+(?:put|save|saved|store|stored|file|filed|stick|keep|kept|leave|left|download|downloaded|move|moved|copy|copied)\s+(.+)$|^(?:i can t find|i cant find|i cannot find|i can not find|i m looking for|im looking for|i am looking for|i need to find|help me find|have you seen|do you know where|track down|dig up)\s+(.+)$)"));
    static const Regex asks(QStringLiteral(
        R"(^(?:find|locate|look for|look up|search for|search|where is|where s|wheres|where are|show me where)\s+(.+)$)"));
    // Read by the files' table in either language ("where did I put the boat papers", "wo habe
    // ich die Bootspapiere hingelegt", "kannst du meine Steuererklärung finden?"); else by the
    // rules, in the English shapes it does not hold ("I can't find …").
    const std::optional<FileCommandTable::Command> said = FileCommandTable::read(command);
    const bool tableReads = said && !said->afterAClause && said->meaning == FileCommandTable::find;
    std::optional<RegexMatch> match;
    bool keptByTheUser = tableReads && said->kept;
    if (!tableReads) {
        match = placed.firstMatch(n.left(kPatternTextLimit));
        keptByTheUser = match.has_value();
        if (!match)
            match = asks.firstMatch(n.left(kPatternTextLimit));
    }
    if ((!tableReads && !match) || hasAnyWord(n, {"open", "oeffne", "offne"}))
        return std::nullopt;
    // Web and world questions are not a search of the user's files: only what is theirs ("my
    // notes") or plainly a file ("the budget spreadsheet") is.
    if (mentionsAnyOf(n, {"web", "online", "internet", "news", "latest", "google", "website", "price", "prices", "pricing",
                          "weather", "restaurant", "restaurants", "flight", "flights", "hotel", "hotels", "near me", "nearby"}))
        return std::nullopt;
    const QString target = tableReads ? normalized(said->files) : match->hasGroup(1) ? match->captured(1) : match->captured(2);
    const bool theirs = keptByTheUser || startsWithAny(target, {"my ", "all my ", "our ", "mein ", "meine ", "meinen ", "meinem ",
                                                               "meiner ", "unser ", "unsere ", "unseren "});
    // Kind words as whole words: the hint table's substrings would read "keys" as a Keynote file.
    // The papers people keep as files count as well ("find the tax return").
    const bool fileKind =
        !TuskelFolderResolver::inferFileExtensions(n).isEmpty()
        || hasAnyWord(n, {"file", "files", "folder", "folders", "document", "documents", "note", "notes", "pdf", "pdfs", "spreadsheet",
                          "spreadsheets", "report", "reports", "invoice", "invoices", "receipt", "receipts", "contract", "contracts", "lease",
                          "letter", "letters", "scan", "scans", "download", "downloads", "desktop", "statement", "statements", "payslip",
                          "payslips", "certificate", "certificates", "passport", "cv", "resume", "ticket", "tickets", "booking",
                          "itinerary", "manual", "presentation", "slides", "deck", "photo", "photos", "picture", "pictures",
                          "screenshot", "screenshots", "draft", "drafts", "essay", "thesis", "minutes", "agenda", "budget", "quote",
                          "estimate", "bill", "bills", "form", "forms", "recording", "recordings", "backup", "backups", "zip"})
        || mentionsAnyOf(n, {"tax return", "tax returns", "bank statement", "pay slip", "boarding pass"}) || (tableReads && said->namesAKind);
    if (!theirs && !fileKind && !ofAnyThing)
        return std::nullopt;
    // The assistant's own records and things in the world are not files either ("where is my next
    // meeting", "where did I leave my keys"), unless a file is named with them.
    if (!fileKind
        && mentionsAnyOf(n, {"reminder", "reminders", "meeting", "meetings", "calendar", "appointment", "appointments", "event",
                             "events", "timer", "timers", "task", "tasks", "todo", "to do", "dictation", "dictations", "clipboard",
                             "phone", "keys", "car", "wallet", "glasses", "package", "parcel", "order", "erinnerung", "termin",
                             "termine", "besprechung", "kalender", "aufgabe", "aufgaben", "handy", "schlussel", "auto", "geldborse",
                             "brille", "paket", "bestellung"}))
        return std::nullopt;
    static const QList<Regex> fillers = compiled({
        R"((?i)^\s*(?:please|hey|ok|okay|can you|could you|would you|help me)\b)", R"((?i)\b(?:find|locate|look for|search for|search)\b)",
        R"((?i)\bwhere (?:did|have|d) i (?:put|save|saved|store|stored|file|filed|stick|keep|kept|leave|left|download|downloaded|move|moved|copy|copied)\b)",
        R"((?i)\bi(?: can'?t| cannot| can not|'?m looking for| am looking for| need to find)(?: find)?\b)", R"((?i)\bhelp me find\b)",
        R"((?i)\bhave you seen\b)", R"((?i)\bdo you know where\b)", R"((?i)\b(?:track down|dig up|look up)\b)",
        R"((?i)\b(?:is|are)\s*[?.!]*$)",
        R"((?i)\bwhere(?:\s+is|\s+are|'s|s)?\b)", R"((?i)\bshow me\b)",
        R"((?i)\b(?:all\s+)?my\b)", R"((?i)\bthe\b)", R"((?i)\bour\b)", R"((?i)\bfor me\b)", R"((?i)\bplease\b)", R"((?i)\bfiles?\b)",
        R"((?i)\b(?:on|in|from)\s+(?:my\s+|the\s+)?(?:desktop|downloads|documents|computer|laptop|mac)(?:\s+folder)?\b)",
        R"((?i)\b(?:mein|meine|meinen|meinem|meiner|unser|unsere|unseren|der|die|das|den|dem|des)\b)",
    });
    const QString query = withoutTopicConnector(cleanedWith(fillers, tableReads ? said->files : command));
    if (query.isEmpty())
        return std::nullopt;
    AgentVoiceControlPlan plan = localFileSearchPlan();
    plan.userGoal = QStringLiteral("Find local files by name.");
    plan.actionPlan = {QStringLiteral("Search local files by the spoken name hint."), QStringLiteral("Rank exact and near matches first."),
                       QStringLiteral("Return matching files without changing anything.")};
    plan.safetyChecks = {QStringLiteral("Read-only local search."), QStringLiteral("Do not move, rename, edit, or delete files.")};
    plan.exampleUtterances = {QStringLiteral("Find my notes about the boat."), QStringLiteral("Where is my tax return?")};
    QStringList roots = inferredTargetRoots(command);
    if (roots.isEmpty())
        roots = {QStringLiteral("~/")};
    plan.paths = roots;
    plan.targetRoots = roots;
    plan.constraints = extractedConstraintHints(n);
    plan.fileTypes = fileTypeHints(n);
    plan.nameHints = nameHints(query);
    plan.operation = QStringLiteral("find");
    plan.fileSearchQuery = QStringLiteral("Find ") + query + QStringLiteral(" in ~/");
    return plan;
}

}  // namespace

std::optional<AgentVoiceControlPlan> plan(const QString& text)
{
    const QString command = text.trimmed();
    if (command.isEmpty())
        return std::nullopt;
    using Builder = std::optional<AgentVoiceControlPlan> (*)(const QString&);
    // Moves, copies into a folder, new folders and plain searches are read before the plans on
    // the selected item: "copy the invoices to Documents" is no duplicate of the selection.
    static constexpr std::array<Builder, 18> builders{
        &undoPlan,         &shortcutPlan,        &reminderPlan,         &notePlan,
        &selectedTextPlan, &clipboardPlan,       &activeApplicationPlan, &openLocalApplicationPlan,
        &openURLPlan,      &researchToFilePlan,  &editSelectedFilePlan, &fileContentTransformPlan,
        &fileTransferPlan, &createFolderPlan,    &copySelectedItemPlan, &renameSelectedItemPlan,
        &findAndOpenLocalFilePlan, &findLocalFilePlan,
    };
    for (const Builder builder : builders) {
        if (std::optional<AgentVoiceControlPlan> found = builder(command))
            return found;
    }
    std::optional<AgentVoiceControlPlan> bare = bareLocalFileSearchPlan(command);
    std::optional<AgentVoiceControlPlan> taxonomy = taxonomyPlan(command);
    if (!taxonomy)
        return bare;
    // Only the vague "manage" reading yields to a plain file search.
    if (bare && taxonomy->intent == QLatin1String("manageFiles") && taxonomy->operation == QLatin1String("manage"))
        return bare;
    return taxonomy;
}

}  // namespace ploxen::AgentVoiceControlPlanner
