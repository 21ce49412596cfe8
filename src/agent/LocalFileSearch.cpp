#include "agent/LocalFileSearch.h"

#include "agent/FilesNamedInWords.h"
#include "text/Diacritics.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>
#include <array>

namespace ploxen {

namespace {

constexpr std::array<std::pair<LocalFileSearchStatus, const char*>, 4> kStatusNames{{
    {LocalFileSearchStatus::success, "success"},
    {LocalFileSearchStatus::noMatches, "no_matches"},
    {LocalFileSearchStatus::unsupportedContentSearch, "unsupported_content_search"},
    {LocalFileSearchStatus::unavailable, "unavailable"},
}};

const QString kReadyMessage = QStringLiteral("Ready to find files by name, type, folder, and recency.");
const QString kMissingMessage = QStringLiteral("The bundled local file search helper is missing.");

// Lower case without diacritics: "Öffne" and "offne" compare equal.
QString normalized(const QString& text)
{
    return withoutDiacritics(text.toLower());
}

bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&text](const char* word) { return text.contains(QString::fromUtf8(word)); });
}

bool within(const QString& path, const QString& root)
{
    return path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

// Both resolved (links followed) where they exist, then compared as paths.
bool resolvedWithin(const QString& path, const QString& root)
{
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    return within(QDir::cleanPath(canonicalPath.isEmpty() ? path : canonicalPath),
                  QDir::cleanPath(canonicalRoot.isEmpty() ? root : canonicalRoot));
}

QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && dot < name.size() - 1 ? name.mid(dot + 1) : QString();
}

QStringList extensionHintsOf(const QString& text)
{
    QStringList hints;
    const auto add = [&hints](std::initializer_list<const char*> extensions) {
        for (const char* extension : extensions)
            hints.append(QString::fromLatin1(extension));
    };
    if (text.contains(QLatin1String("pdf")))
        add({"pdf"});
    if (text.contains(QLatin1String("md")) || text.contains(QLatin1String("markdown")))
        add({"md"});
    if (text.contains(QLatin1String("docx")))
        add({"docx"});
    if (text.contains(QLatin1String("doc ")) || text.endsWith(QLatin1String(" doc")) || text.contains(QLatin1String("docs")))
        add({"doc", "docx"});
    if (text.contains(QLatin1String("document")) || text.contains(QLatin1String("dokument")))
        add({"pdf", "doc", "docx", "pages", "rtf", "txt", "md"});
    if (containsAny(text, {"image", "photo", "picture"}))
        add({"png", "jpg", "jpeg", "heic", "gif", "webp", "tiff"});
    if (containsAny(text, {"spreadsheet", "csv", "excel"}))
        add({"csv", "xls", "xlsx", "numbers"});
    return hints;
}

QStringList filenameTokensOf(QString text, const std::optional<QString>& explicitPath, bool hasHints)
{
    const QString asGiven = text;
    if (explicitPath)
        text.replace(explicitPath->toLower(), QStringLiteral(" "));
    for (const char* filler : {
        "on my desktop", "in my desktop", "on desktop", "in desktop", "on my desdesktop", "in my desdesktop", "on desdesktop",
        "in desdesktop", "desdesktop", "auf dem desktop", "auf meinem desktop", "im desktop", "auf dem schreibtisch",
        "auf meinem schreibtisch", "im schreibtisch", "on my documents", "in my documents", "on documents", "in documents",
        "in meinen dokumenten", "in dokumente", "in den dokumenten", "on my downloads", "in my downloads", "on downloads",
        "in downloads", "im download ordner", "im downloads ordner", "on my mac", "on this mac", "on my computer",
        "in my files", "auf meinem mac", "auf dem mac", "auf diesem mac", "search for", "look for", "find me", "show me",
        "can you", "please"}) {
        // Whole words only: "find me" is no part of "find meine Steuererklärung".
        const QString phrase = QString::fromUtf8(filler);
        for (qsizetype at = text.indexOf(phrase); at >= 0; at = text.indexOf(phrase, at + 1)) {
            const qsizetype end = at + phrase.size();
            if ((at == 0 || !text.at(at - 1).isLetterOrNumber()) && (end == text.size() || !text.at(end).isLetterOrNumber()))
                text.replace(at, phrase.size(), QStringLiteral(" "));
        }
    }
    static const QList<QRegularExpression> kTypeWords = [] {
        QList<QRegularExpression> words;
        for (const char* word : {"md", "markdown", "pdf", "pdfs", "doc", "docs", "docx", "document", "documents", "dokument",
                                 "dokumente", "image", "images", "photo", "photos", "picture", "pictures", "bild", "bilder",
                                 "foto", "fotos", "spreadsheet", "spreadsheets", "csv", "folder", "folders", "file", "files",
                                 "datei", "dateien", "ordner", "verzeichnis", "verzeichnisse"})
            words.append(QRegularExpression(QStringLiteral("(?i)\\b") + QString::fromLatin1(word) + QStringLiteral("\\b")));
        return words;
    }();
    for (const QRegularExpression& word : kTypeWords)
        text.replace(word, QStringLiteral(" "));
    static const QSet<QString> kStopWords = [] {
        QSet<QString> words;
        for (const char* word :
             {"find",   "search", "look",   "for",     "me",      "my",     "all",  "the",   "a",    "an",    "latest", "newest",
              "recent", "most",   "on",     "in",      "from",    "with",   "without", "open", "read", "show", "list",   "scan",
              "locate", "called", "named",  "into",    "to",      "one",    "single", "same", "target", "destination", "this",
              "that",   "these",  "those",  "inside",  "containing", "contains", "finde", "suche", "such", "finden", "zeig",
              "zeige",  "offne",  "oeffne", "öffne",   "den",     "die",    "das",  "der",   "dem",  "des",   "ein",   "eine",
              "einen",  "mein",   "meine",  "meinen",  "meinem",  "mir",    "bitte", "auf",  "im",   "am",    "vom",    "von",
              "nach"})
            words.insert(QString::fromUtf8(word));
        return words;
    }();
    QStringList tokens;
    QString current;
    const auto flush = [&] {
        const QString token = current.trimmed();
        current.clear();
        // Read as every road reads a file named in words: "the scan of my passport" names it by
        // "passport", "my latest invoice" by "invoice", "the holiday photo list" by "holiday" and
        // "list".
        const bool theirs = !tokens.isEmpty() && token == u"list";
        if (token.size() >= 2 && (theirs || (!kStopWords.contains(token) && !FilesNamedInWords::namesNoFile(token))))
            tokens.append(token);
    };
    for (const QChar c : text) {
        if (c.isLetterOrNumber() || c.isMark())
            current.append(c);
        else
            flush();
    }
    flush();
    static const std::array<const char*, 16> kOperationWords{"move", "moving", "moved", "organize", "organise", "sort",
                                                             "archive", "copy", "rename", "verschiebe", "verschieben",
                                                             "organisiere", "sortiere", "kopiere", "benenne", "umbenennen"};
    if (hasHints && std::any_of(kOperationWords.begin(), kOperationWords.end(),
                                [&asGiven](const char* word) { return asGiven.contains(QString::fromUtf8(word)); })) {
        static const QSet<QString> kDropped{QStringLiteral("move"),       QStringLiteral("moving"),      QStringLiteral("moved"),
                                            QStringLiteral("organize"),   QStringLiteral("organise"),    QStringLiteral("sort"),
                                            QStringLiteral("archive"),    QStringLiteral("copy"),        QStringLiteral("copied"),
                                            QStringLiteral("rename"),     QStringLiteral("renamed"),     QStringLiteral("verschiebe"),
                                            QStringLiteral("verschieben"), QStringLiteral("organisiere"), QStringLiteral("sortiere"),
                                            QStringLiteral("kopiere"),    QStringLiteral("benenne"),     QStringLiteral("umbenennen")};
        tokens.erase(std::remove_if(tokens.begin(), tokens.end(), [](const QString& t) { return kDropped.contains(t); }),
                     tokens.end());
    }
    tokens.removeDuplicates();
    return tokens;
}

QString fileTypeOf(const QString& extension, bool isDirectory)
{
    if (isDirectory)
        return QStringLiteral("Folder");
    static const QHash<QString, QString> kTypes{
        {QStringLiteral("pdf"), QStringLiteral("PDF")},           {QStringLiteral("png"), QStringLiteral("Image")},
        {QStringLiteral("jpg"), QStringLiteral("Image")},         {QStringLiteral("jpeg"), QStringLiteral("Image")},
        {QStringLiteral("heic"), QStringLiteral("Image")},        {QStringLiteral("gif"), QStringLiteral("Image")},
        {QStringLiteral("webp"), QStringLiteral("Image")},        {QStringLiteral("tiff"), QStringLiteral("Image")},
        {QStringLiteral("doc"), QStringLiteral("Document")},      {QStringLiteral("docx"), QStringLiteral("Document")},
        {QStringLiteral("pages"), QStringLiteral("Document")},    {QStringLiteral("rtf"), QStringLiteral("Document")},
        {QStringLiteral("csv"), QStringLiteral("Spreadsheet")},   {QStringLiteral("xls"), QStringLiteral("Spreadsheet")},
        {QStringLiteral("xlsx"), QStringLiteral("Spreadsheet")},  {QStringLiteral("numbers"), QStringLiteral("Spreadsheet")}};
    if (extension.isEmpty())
        return QStringLiteral("File");
    return kTypes.value(extension, extension.toUpper());
}

QString noMatchMessage(const QStringList& labels)
{
    if (labels.isEmpty())
        return QStringLiteral("I couldn't find any matching local files.");
    if (labels.size() == 1)
        return QStringLiteral("I couldn't find a match in ") + labels.first() + QLatin1Char('.');
    return QStringLiteral("I couldn't find a match in ") + labels.mid(0, labels.size() - 1).join(QStringLiteral(", "))
           + QStringLiteral(" and ") + labels.last() + QLatin1Char('.');
}

}  // namespace

QString toString(LocalFileSearchStatus status)
{
    for (const auto& [value, name] : kStatusNames)
        if (value == status)
            return QString::fromLatin1(name);
    return {};
}

std::optional<LocalFileSearchStatus> localFileSearchStatus(const QString& raw)
{
    for (const auto& [value, name] : kStatusNames)
        if (raw == QLatin1String(name))
            return value;
    return std::nullopt;
}

QJsonObject LocalFileSearchItem::toJson() const
{
    QJsonObject object{{QStringLiteral("path"), path},
                       {QStringLiteral("displayName"), displayName},
                       {QStringLiteral("matchedRoot"), matchedRoot},
                       {QStringLiteral("fileType"), fileType},
                       {QStringLiteral("fileExtension"), fileExtension},
                       {QStringLiteral("isDirectory"), isDirectory}};
    if (modifiedAt)
        object.insert(QStringLiteral("modifiedAt"), *modifiedAt);
    return object;
}

QJsonObject LocalFileSearchResponse::toJson() const
{
    QJsonArray itemArray;
    for (const LocalFileSearchItem& item : items)
        itemArray.append(item.toJson());
    QJsonObject object{{QStringLiteral("status"), toString(status)},
                       {QStringLiteral("message"), message},
                       {QStringLiteral("query"), query},
                       {QStringLiteral("searchedRoots"), QJsonArray::fromStringList(searchedRoots)},
                       {QStringLiteral("items"), itemArray},
                       {QStringLiteral("supportsContentSearch"), supportsContentSearch}};
    if (executablePath)
        object.insert(QStringLiteral("executablePath"), *executablePath);
    return object;
}

std::optional<LocalFileSearchResponse> LocalFileSearchResponseDecoder::decode(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto optionalString = [](const QJsonValue& value, std::optional<QString>& out) {
        if (value.isUndefined() || value.isNull())
            return true;
        if (!value.isString())
            return false;
        out = value.toString();
        return true;
    };
    const auto isStringArray = [](const QJsonValue& value) {
        if (!value.isArray())
            return false;
        const QJsonArray array = value.toArray();
        return std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isString(); });
    };
    LocalFileSearchResponse response;
    const std::optional<LocalFileSearchStatus> status = localFileSearchStatus(object.value(QStringLiteral("status")).toString());
    if (!status || !object.value(QStringLiteral("message")).isString() || !object.value(QStringLiteral("query")).isString()
        || !isStringArray(object.value(QStringLiteral("searchedRoots"))) || !object.value(QStringLiteral("items")).isArray()
        || !object.value(QStringLiteral("supportsContentSearch")).isBool()
        || !optionalString(object.value(QStringLiteral("executablePath")), response.executablePath))
        return std::nullopt;
    response.status = *status;
    response.message = object.value(QStringLiteral("message")).toString();
    response.query = object.value(QStringLiteral("query")).toString();
    for (const QJsonValue& root : object.value(QStringLiteral("searchedRoots")).toArray())
        response.searchedRoots.append(root.toString());
    response.supportsContentSearch = object.value(QStringLiteral("supportsContentSearch")).toBool();
    for (const QJsonValue& value : object.value(QStringLiteral("items")).toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject entry = value.toObject();
        LocalFileSearchItem item;
        for (const auto& [key, field] : {std::pair{"path", &item.path}, std::pair{"displayName", &item.displayName},
                                         std::pair{"matchedRoot", &item.matchedRoot}, std::pair{"fileType", &item.fileType},
                                         std::pair{"fileExtension", &item.fileExtension}}) {
            const QJsonValue v = entry.value(QLatin1String(key));
            if (!v.isString())
                return std::nullopt;
            *field = v.toString();
        }
        if (!entry.value(QStringLiteral("isDirectory")).isBool() || !optionalString(entry.value(QStringLiteral("modifiedAt")), item.modifiedAt))
            return std::nullopt;
        item.isDirectory = entry.value(QStringLiteral("isDirectory")).toBool();
        response.items.append(item);
    }
    return response;
}

std::optional<QString> ExplicitLocalPathParser::extract(const QString& text, const QString& home)
{
    // The home, removable and mount folders of this platform count as well as the others.
    static const QRegularExpression kPath(QStringLiteral(
        "(?:~|/(?:Users|Volumes|Applications|Library|tmp|var|System|home|media|mnt))/[^\\s\"'`,;:>\\]})]*"));
    const QRegularExpressionMatch match = kPath.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QString candidate = match.captured(0);
    if (candidate.startsWith(QLatin1Char('~')))
        candidate = home + candidate.mid(1);
    while (!candidate.isEmpty()
           && (candidate.endsWith(QLatin1Char('.')) || candidate.endsWith(QLatin1Char(',')) || candidate.endsWith(QLatin1Char(')'))
               || candidate.endsWith(QLatin1Char(']'))))
        candidate.chop(1);
    if (candidate.isEmpty())
        return std::nullopt;
    return candidate;
}

LocalFileSearchService::LocalFileSearchService(QString home, ExecutableResolver resolver, CommandRunner runner)
    : home_(QDir::cleanPath(home)),
      resolver_(resolver ? std::move(resolver) : ExecutableResolver(&LocalFileSearchService::defaultExecutable)),
      runner_(runner ? std::move(runner) : CommandRunner(&LocalFileSearchService::runCommand))
{
}

std::optional<QString> LocalFileSearchService::defaultExecutable()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ploxen-searchfs"));
    const QFileInfo info(beside);
    if (info.isFile() && info.isExecutable())
        return beside;
    return std::nullopt;
}

Result<QString, QString> LocalFileSearchService::runCommand(const QString& executable, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return failure(process.errorString());
    // Both pipes are drained while it runs, so a long list never blocks the helper.
    QByteArray out;
    QByteArray err;
    while (!process.waitForFinished(50)) {
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
        if (process.state() == QProcess::NotRunning)
            break;
    }
    out += process.readAllStandardOutput();
    err += process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString::fromUtf8(out);
    const QString message = QString::fromUtf8(err).trimmed();
    return failure(message.isEmpty() ? QStringLiteral("The local file search helper could not run.") : message);
}

LocalFileSearchReadiness LocalFileSearchService::readiness() const
{
    const std::optional<QString> executable = resolver_();
    if (executable)
        return {true, kReadyMessage, executable};
    return {false, kMissingMessage, std::nullopt};
}

int LocalFileSearchService::matchBudget(int limit, const ParsedQuery& parsed)
{
    int multiplier = parsed.wantsRecentFirst ? 10 : 6;
    if (parsed.filenameTokens.isEmpty() && !parsed.extensionHints.isEmpty())
        multiplier += 2;
    const qint64 budget = qint64(std::max(limit, 1)) * multiplier;
    const int floor = parsed.wantsRecentFirst ? 40 : 24;
    return int(std::clamp<qint64>(budget, floor, 1000000));
}

bool LocalFileSearchService::searchesContents(const QString& query)
{
    return containsAny(normalized(query), {"search inside", "inside the pdf", "inside the document", "inside the file", "text inside",
                                           "contain the text", "contains the text", "containing the text", "with the phrase",
                                           "with the words", "mentions", "mentioning", "full text"});
}

LocalFileSearchService::ParsedQuery LocalFileSearchService::parseQuery(const QString& query) const
{
    ParsedQuery parsed;
    parsed.originalQuery = query;
    const QString text = normalized(query);
    const std::optional<QString> explicitPath = ExplicitLocalPathParser::extract(query, QDir::homePath());
    QString keywords = text;
    if (explicitPath)
        keywords.replace(normalized(*explicitPath), QStringLiteral(" "));

    if (explicitPath) {
        const QString platformHome = QDir::cleanPath(QDir::homePath());
        const QString& path = *explicitPath;
        QString folder;
        if (path == QLatin1String("~") || path == QLatin1String("~/") || path == platformHome || path == platformHome + QLatin1Char('/'))
            folder = home_;
        else if (path.startsWith(QLatin1String("~/")))
            folder = home_ + QLatin1Char('/') + path.mid(2);
        else if (path.startsWith(platformHome + QLatin1Char('/')))
            folder = home_ + QLatin1Char('/') + path.mid(platformHome.size() + 1);
        else
            folder = path;
        folder = QDir::cleanPath(folder);
        if (within(folder, home_)) {
            const QString label = QFileInfo(folder).fileName();
            parsed.searchRoots.append({folder, label.isEmpty() ? folder : label});
        }
    } else {
        if (text.contains(QLatin1String("desktop")) || text.contains(QLatin1String("schreibtisch")))
            parsed.searchRoots.append({home_ + QStringLiteral("/Desktop"), QStringLiteral("Desktop")});
        if (containsAny(text, {"documents", "document folder", "dokumente"}))
            parsed.searchRoots.append({home_ + QStringLiteral("/Documents"), QStringLiteral("Documents")});
        if (containsAny(text, {"downloads", "download folder", "download ordner"}))
            parsed.searchRoots.append({home_ + QStringLiteral("/Downloads"), QStringLiteral("Downloads")});
        if (parsed.searchRoots.isEmpty())
            parsed.searchRoots = {{home_ + QStringLiteral("/Desktop"), QStringLiteral("Desktop")},
                                  {home_ + QStringLiteral("/Documents"), QStringLiteral("Documents")},
                                  {home_ + QStringLiteral("/Downloads"), QStringLiteral("Downloads")}};
    }
    parsed.requestsContentSearch = searchesContents(keywords);
    for (const QString& hint : extensionHintsOf(keywords))
        parsed.extensionHints.insert(hint);
    parsed.wantsRecentFirst = containsAny(text, {"latest", "newest", "recent", "neuste", "neueste", "aktuellste"});
    const bool namesFolders = containsAny(keywords, {"folder", "directory", "ordner", "verzeichnis"});
    parsed.directoriesOnly = namesFolders && parsed.extensionHints.isEmpty();
    parsed.filesOnly = !parsed.directoriesOnly;
    parsed.filenameTokens = filenameTokensOf(text, explicitPath, !parsed.extensionHints.isEmpty());
    for (const QString& token : parsed.filenameTokens)
        if (!parsed.searchToken || token.size() > parsed.searchToken->size())
            parsed.searchToken = token;
    if (!parsed.searchToken && !parsed.extensionHints.isEmpty()) {
        QStringList hints(parsed.extensionHints.begin(), parsed.extensionHints.end());
        hints.sort();
        parsed.searchToken = hints.first();
    }
    return parsed;
}

QStringList LocalFileSearchService::nameWords(const ParsedQuery& parsed)
{
    // The tokens are folded: a word said with umlauts is looked for, and held, as said.
    QStringList words = parsed.filenameTokens;
    for (const QString& said : FilesNamedInWords::namingWords(parsed.originalQuery))
        if (const qsizetype at = words.indexOf(normalized(said)); at >= 0)
            words[at] = said;
    return words;
}

QStringList LocalFileSearchService::answering(const ParsedQuery& parsed, const QStringList& paths)
{
    // The names that answer the words best, as every road reads a file named in words: most of
    // the words in any order, the most of them; equally good ones all. A name that holds the
    // kind's word said with them is named by all of them ("the holiday photo list" is
    // holiday-photo-list.txt), whatever its type; else the files of the type asked for.
    return FilesNamedInWords::bestOfKind(paths, nameWords(parsed), FilesNamedInWords::kindWords(parsed.originalQuery),
                                         [&parsed](const QString& path) {
                                             return parsed.extensionHints.isEmpty()
                                                    || parsed.extensionHints.contains(extensionOf(QFileInfo(path).fileName()).toLower());
                                         });
}

LocalFileSearchResponse LocalFileSearchService::search(const QString& query, int limit) const
{
    ParsedQuery parsed = parseQuery(query.trimmed());
    parsed.originalQuery = query;
    return search(parsed, limit);
}

LocalFileSearchResponse LocalFileSearchService::search(const ParsedQuery& parsed, int limit) const
{
    const QString& query = parsed.originalQuery;
    const int effectiveLimit = std::max(limit, 1);
    const LocalFileSearchReadiness ready = readiness();
    LocalFileSearchResponse response;
    response.query = query;
    for (const SearchRoot& root : parsed.searchRoots)
        response.searchedRoots.append(root.label);
    response.executablePath = ready.executablePath;
    const auto answer = [&response](LocalFileSearchStatus status, QString message) {
        response.status = status;
        response.message = std::move(message);
        return response;
    };
    if (parsed.requestsContentSearch)
        return answer(LocalFileSearchStatus::unsupportedContentSearch,
                      QStringLiteral("I can find local files by name, type, folder, and recency right now, but I can't search "
                                     "inside document contents yet."));
    if (!ready.isAvailable)
        return answer(LocalFileSearchStatus::unavailable, ready.message);
    const std::optional<QString> executable = resolver_();
    if (!executable)
        return answer(LocalFileSearchStatus::unavailable, ready.message);
    response.executablePath = executable;
    if (query.trimmed().isEmpty())
        return answer(LocalFileSearchStatus::noMatches, QStringLiteral("Tell me a file name, type, or folder hint and I'll search for it."));
    if (parsed.searchRoots.isEmpty())
        return answer(LocalFileSearchStatus::unavailable, QStringLiteral("That search path is outside the current local file search scope."));
    if (!parsed.searchToken || parsed.searchToken->isEmpty())
        return answer(LocalFileSearchStatus::noMatches, QStringLiteral("I need at least a file name hint or file type to search with."));

    // One run per volume; the helper walks only the roots it is given, so every match it counts
    // towards its budget lies in them.
    QList<QPair<QString, QList<SearchRoot>>> volumes;
    for (const SearchRoot& root : parsed.searchRoots) {
        const QStorageInfo storage(root.path);
        const QString volume = storage.isValid() ? storage.rootPath() : QStringLiteral("/");
        auto group = std::find_if(volumes.begin(), volumes.end(), [&volume](const auto& v) { return v.first == volume; });
        if (group == volumes.end())
            volumes.append({volume, {root}});
        else
            group->second.append(root);
    }
    // The words the names are looked for by: each name word in its shortest forms, so that a file
    // holding some of the words, in any order, is among the hits; without name words, the type.
    QStringList searchWords;
    const auto lookFor = [&searchWords](const QString& word) {
        for (const QString& form : FilesNamedInWords::searchForms(word))
            if (!searchWords.contains(form))
                searchWords.append(form);
    };
    for (const QString& word : nameWords(parsed))
        lookFor(word);
    if (searchWords.isEmpty())
        searchWords = {*parsed.searchToken};
    QSet<QString> seen;
    QStringList hits;
    for (const auto& [volume, roots] : volumes) {
        for (const QString& word : std::as_const(searchWords)) {
            QStringList arguments{QStringLiteral("-v"), volume, QStringLiteral("-i"), QStringLiteral("-p"), QStringLiteral("-m"),
                                  QString::number(matchBudget(effectiveLimit, parsed)),
                                  parsed.directoriesOnly ? QStringLiteral("-d") : QStringLiteral("-f"), word};
            for (const SearchRoot& root : roots)
                arguments.append(root.path);
            const Result<QString, QString> output = runner_(*executable, arguments);
            if (!output)
                return answer(LocalFileSearchStatus::unavailable, output.error());
            for (const QString& line : output.value().split(QLatin1Char('\n'))) {
                const QString path = QDir::cleanPath(line.trimmed());
                if (line.trimmed().isEmpty() || seen.contains(path))
                    continue;
                const bool inRoots =
                    std::any_of(roots.begin(), roots.end(), [&path](const SearchRoot& r) { return resolvedWithin(path, r.path); });
                const QFileInfo info(path);
                if (!inRoots || !(info.exists() || info.isSymLink()))
                    continue;
                seen.insert(path);
                hits.append(path);
            }
        }
    }
    hits = answering(parsed, hits);

    QList<SearchRoot> longestFirst = parsed.searchRoots;
    std::stable_sort(longestFirst.begin(), longestFirst.end(), [](const SearchRoot& a, const SearchRoot& b) { return a.path.size() > b.path.size(); });
    QList<LocalFileSearchItem> items;
    for (const QString& path : hits) {
        const auto root = std::find_if(longestFirst.begin(), longestFirst.end(), [&path](const SearchRoot& r) { return resolvedWithin(path, r.path); });
        if (root == longestFirst.end())
            continue;
        const QFileInfo info(path);
        LocalFileSearchItem item;
        item.path = path;
        item.displayName = info.fileName();
        item.matchedRoot = root->label;
        item.isDirectory = info.isDir();
        if (info.lastModified().isValid())
            item.modifiedAt = info.lastModified().toUTC().toString(Qt::ISODate);
        item.fileExtension = item.isDirectory ? QString() : extensionOf(item.displayName).toLower();
        item.fileType = fileTypeOf(item.fileExtension, item.isDirectory);
        items.append(item);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto byName = [&collator](const LocalFileSearchItem& a, const LocalFileSearchItem& b) {
        return collator.compare(a.displayName, b.displayName) < 0;
    };
    if (parsed.wantsRecentFirst)
        std::stable_sort(items.begin(), items.end(), [&byName](const LocalFileSearchItem& a, const LocalFileSearchItem& b) {
            if (a.modifiedAt.has_value() != b.modifiedAt.has_value())
                return a.modifiedAt.has_value();
            if (a.modifiedAt != b.modifiedAt)
                return *a.modifiedAt > *b.modifiedAt;
            return byName(a, b);
        });
    else
        std::stable_sort(items.begin(), items.end(), byName);
    if (items.isEmpty())
        return answer(LocalFileSearchStatus::noMatches, noMatchMessage(response.searchedRoots));
    response.items = items.mid(0, effectiveLimit);
    return answer(LocalFileSearchStatus::success, response.items.size() == 1
                                                      ? QStringLiteral("I found 1 matching item.")
                                                      : QStringLiteral("I found %1 matching items.").arg(response.items.size()));
}

}  // namespace ploxen
