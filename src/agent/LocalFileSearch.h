#pragma once

// The local file search: finds files and folders in the user's Desktop, Documents and Downloads
// (or one folder named in the request, inside the home folder) by name, type and recency, never
// by content. The walk itself is the helper program `ploxen-searchfs` beside the application,
// which visits only the folders it is given, skips hidden folders and links, and stops at its
// match budget, a visit cap or a deadline. Synchronous: callers run it off the main thread.

#include "agent/LocalFileSearchReadiness.h"
#include "platform/Result.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ploxen {

enum class LocalFileSearchStatus { success, noMatches, unsupportedContentSearch, unavailable };
// "success", "no_matches", "unsupported_content_search", "unavailable".
QString toString(LocalFileSearchStatus status);
// Exactly those four texts.
std::optional<LocalFileSearchStatus> localFileSearchStatus(const QString& raw);

struct LocalFileSearchItem {
    QString path;
    QString displayName;
    QString matchedRoot;
    QString fileType;
    QString fileExtension;
    std::optional<QString> modifiedAt;  // ISO 8601 in UTC, "…Z"
    bool isDirectory = false;

    QJsonObject toJson() const;
    bool operator==(const LocalFileSearchItem&) const = default;
};

struct LocalFileSearchResponse {
    LocalFileSearchStatus status = LocalFileSearchStatus::noMatches;
    QString message;
    QString query;
    QStringList searchedRoots;
    QList<LocalFileSearchItem> items;
    bool supportsContentSearch = false;
    std::optional<QString> executablePath;

    QJsonObject toJson() const;
    bool operator==(const LocalFileSearchResponse&) const = default;
};

namespace LocalFileSearchResponseDecoder {
// A response from a tool's text output; none unless the text is exactly such a JSON object.
std::optional<LocalFileSearchResponse> decode(const std::optional<QString>& text);
}  // namespace LocalFileSearchResponseDecoder

namespace ExplicitLocalPathParser {
// The first absolute path in the text under "~/", /home, /media, /mnt, /tmp, /var and the other
// top folders, with "~" expanded to `home` and trailing punctuation dropped.
std::optional<QString> extract(const QString& text, const QString& home);
}  // namespace ExplicitLocalPathParser

class LocalFileSearchService {
public:
    using ExecutableResolver = std::function<std::optional<QString>()>;
    // The program's standard output, or a message fit to show the user.
    using CommandRunner = std::function<Result<QString, QString>(const QString& executable, const QStringList& arguments)>;

    struct SearchRoot {
        QString path;
        QString label;
        bool operator==(const SearchRoot&) const = default;
    };
    struct ParsedQuery {
        QString originalQuery;
        QList<SearchRoot> searchRoots;
        std::optional<QString> searchToken;
        QStringList filenameTokens;
        QSet<QString> extensionHints;
        bool wantsRecentFirst = false;
        bool filesOnly = true;
        bool directoriesOnly = false;
        bool requestsContentSearch = false;
    };

    // None: the helper beside the application, run as a process of its own.
    explicit LocalFileSearchService(QString home, ExecutableResolver resolver = {}, CommandRunner runner = {});

    // The names that answer the words best (`FilesNamedInWords`), of the type asked for, in the
    // roots the query names; looked for by each name word.
    LocalFileSearchResponse search(const QString& query, int limit) const;
    // The same for a query already read; the response's query is `parsed.originalQuery`.
    LocalFileSearchResponse search(const ParsedQuery& parsed, int limit) const;
    // Whether the query asks for what files say ("mentions", "search inside", "with the words"):
    // a search this one cannot make, since it reads names, never contents.
    static bool searchesContents(const QString& query);
    LocalFileSearchReadiness readiness() const;
    ParsedQuery parseQuery(const QString& query) const;
    // The words the names are held to: the query's file name words, each in the spelling it was
    // said in ("Steuererklärung", so that "Steuererklaerung.pdf" holds it as well).
    static QStringList nameWords(const ParsedQuery& parsed);
    // Of `paths` (or bare names), those of the types the query names that answer its name words
    // best (`FilesNamedInWords::best`), in their order: what a search answers of what it walked.
    static QStringList answering(const ParsedQuery& parsed, const QStringList& paths);

    // `ploxen-searchfs` beside the running program, when it is there and executable. It is never
    // run from a folder the user can write to.
    static std::optional<QString> defaultExecutable();
    // Runs the program without a shell, reading both pipes to their end.
    static Result<QString, QString> runCommand(const QString& executable, const QStringList& arguments);
    // The match budget the helper is given for a limit.
    static int matchBudget(int limit, const ParsedQuery& parsed);

private:
    QString home_;
    ExecutableResolver resolver_;
    CommandRunner runner_;
};

}  // namespace ploxen
