#pragma once

// A summary of what the application already keeps for the user, asked in the chat ("summarize my
// notes about the launch", "fasse mein letztes Meeting zusammen", "summarize my Work drawer"): the
// request and its scope (one kind of item, one notes drawer, the latest meeting or everything),
// at most six items in that scope read back whole, and one reply: the summary of them by the model
// the user chose (the summary service's in Cloud mode, the on-device one in Local mode), or a plain
// list of them when it fails; while the chosen on-device model is not here, the reply says so.
// Every item used is cited. Main thread.

#include "agent/AssistantActionSuggestion.h"
#include "assistant/AssistantChatTurns.h"
#include "assistant/AssistantKnowledgeResolver.h"
#include "assistant/AssistantModelChoice.h"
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
        // The model the user chose (AssistantModelChoice::route); none: the cloud model (Cloud
        // mode). Only in Cloud mode do the items go to the summary service's network model; with
        // the on-device model chosen and here it writes the summary, and while it is not here the
        // reply says so and the items go to no model.
        std::function<AssistantModelChoice()> modelChoice;
        // The on-device model's summary of `text` (the same input the service is given); none
        // when it failed: the items are then listed.
        std::function<QCoro::Task<std::optional<QString>>(QString text)> summarizeOnDevice;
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
    // What the on-device model is told as it summarises the items (Local mode).
    static inline const QString kOnDeviceSystemPrompt = QStringLiteral(
        "You are Ploxen, summarizing the user's own stored items for their request. Use only what the items below say: never add items, "
        "dates, people or action items they do not hold. Answer with a short summary, in plain sentences or a few bullets, with no preface.");

private:
    AccountDataScope& scope_;
    Operations ops_;
};

}  // namespace ploxen
