#pragma once

// A summary of what the application already keeps for the user, asked in the chat ("summarize my
// notes about the launch", "fasse mein letztes Meeting zusammen", "summarize my Work drawer"): the
// request and its scope (one kind of item, one notes drawer, the latest meeting or everything),
// at most six items in that scope read back whole, and one reply: the summary service's summary
// of them, or a plain list of them when the service fails. Every item used is cited. Main thread.

#include "agent/AssistantActionSuggestion.h"
#include "assistant/AssistantChatTurns.h"
#include "assistant/AssistantKnowledgeResolver.h"
#include "records/AssistantKnowledgeRecord.h"
#include "records/MeetingSession.h"
#include "records/NoteEntry.h"
#include "settings/AccountDataScope.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace ploxen {

class AssistantStoredContentSummaries {
public:
    struct Drawer {
        QString name;
        friend bool operator==(const Drawer&, const Drawer&) = default;
    };
    struct Everything {
        friend bool operator==(const Everything&, const Everything&) = default;
    };
    struct LatestMeeting {
        friend bool operator==(const LatestMeeting&, const LatestMeeting&) = default;
    };
    using Scope = std::variant<AssistantKnowledgeSourceType, Drawer, Everything, LatestMeeting>;
    struct Request {
        QString originalInput;  // white space runs made one space, trimmed
        QString query;          // what the searching scopes search for
        Scope scope;
        QString label;  // "notes", "latest meeting", "Work drawer", "everything"
        friend bool operator==(const Request&, const Request&) = default;
    };

    struct Operations {
        std::function<QStringList()> customNoteCategories;
        std::function<QList<NoteEntry>()> notes;
        // As the settings store keeps them: the first is the latest.
        std::function<QList<MeetingSession>()> meetings;
        // The account's records bearing on `query`, best first, at most `limit`.
        std::function<QList<AssistantKnowledgeRecord>(QString query, int limit, AccountDataLease lease)> rankedCandidates;
        std::function<std::optional<AssistantResolvedKnowledgeContent>(const AssistantSourceReference& reference)> resolve;
        // The summary service's summary of `text`, the model's when `preferNetwork` (falling back
        // to its own), else its own; none when it failed.
        std::function<QCoro::Task<std::optional<QString>>(QString text, QString languageHint, bool preferNetwork)> summarize;
        // The chips a reply of `question` citing `sourceRefs` is offered.
        std::function<QList<AssistantActionSuggestion>(const QString& question, const QList<AssistantSourceReference>& sourceRefs)> suggest;
        // The user's first preferred language, "auto" when none.
        std::function<QString()> languageHint;
        // The process environment, read at every summary.
        std::function<QByteArray(const char* name)> environment = [](const char* name) { return qgetenv(name); };
        // Whether the user chose the cloud model for the chat (Cloud mode); none: they did.
        // Otherwise the service writes its own summary: the items never go to the network.
        std::function<bool()> cloudChosen;
    };

    AssistantStoredContentSummaries(AccountDataScope& scope, Operations operations);

    std::optional<Request> parsedRequest(const QString& input) const;
    // What follows "about", "über" or "ueber", to the end; empty when nothing does.
    static QString summarySubject(const QString& input);
    QCoro::Task<AssistantReplyPackage> summarize(Request request, AccountDataLease lease) const;
    QList<AssistantKnowledgeRecord> candidates(const Request& request, const AccountDataLease& lease) const;
    static QString summaryInput(const QList<AssistantResolvedKnowledgeContent>& contents, const Request& request);
    static QString deterministicMessage(const QList<AssistantResolvedKnowledgeContent>& contents, const Request& request);

    static inline const QString kSnippetNote = QStringLiteral("\n\nNote: connector matches are cached snippets only.");

private:
    AccountDataScope& scope_;
    Operations ops_;
};

}  // namespace ploxen
