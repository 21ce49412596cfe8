/*
 * Recognises a request to summarise stored items and answers it from them. parsedRequest turns the
 * user's text into a Request with a scope, a search query and a label, or into nothing when the
 * text asks for something else. summarize then checks the chosen model, gathers records through
 * candidates, resolves them to full contents and keeps at most six within the scope. These go to
 * the on-device model or the service, and when no summary comes back, a plain list of the items is
 * the reply. Stored data and models are reached through the callbacks in ops_.
 */
#include "assistant/AssistantStoredContentSummaries.h"

#include "assistant/AssistantActionSuggestions.h"
#include "assistant/AssistantDrawerNameParser.h"
#include "platform/Log.h"
#include "platform/Regex.h"
#include "text/TextTools.h"

#include <algorithm>
#include <array>

namespace ploxen {

namespace {

// A plain substring test, so the phrases have to be written in the form TextTools::folded gives
// the text.
bool storedSummaryMentions(const QString& folded, std::initializer_list<const char*> phrases)
{
    for (const char* phrase : phrases) {
        if (folded.contains(QString::fromUtf8(phrase)))
            return true;
    }
    return false;
}

QString storedSummaryOneSpaced(const QString& text)
{
    static const Regex whiteSpace(QStringLiteral("\\s+"));
    return whiteSpace.replace(text, QStringLiteral(" ")).trimmed();
}

// One fixed spelling, upper case without braces, for the IDs that candidates builds behind "note:"
// and "meeting:".
QString storedSummaryUuid(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// For replies that end early: a message without sources or suggestions.
AssistantReplyPackage storedSummaryPackage(QString message, bool usedLocalContext)
{
    AssistantReplyPackage package;
    package.message = std::move(message);
    package.usedLocalContext = usedLocalContext;
    return package;
}

}  // namespace

AssistantStoredContentSummaries::AssistantStoredContentSummaries(AccountDataScope& scope, Operations operations)
    : scope_(scope), ops_(std::move(operations))
{
}

// Takes everything from the first "about" to the end, so "summarize my notes about the budget"
// gives "the budget"; the German words are tried only when that fails. An empty result tells
// parsedRequest to choose the query itself.
QString AssistantStoredContentSummaries::summarySubject(const QString& input)
{
    static const std::array<Regex, 3> patterns{Regex(QStringLiteral("(?i)\\babout\\s+(.+)$")), Regex(QStringLiteral("(?i)\\büber\\s+(.+)$")),
                                               Regex(QStringLiteral("(?i)\\bueber\\s+(.+)$"))};
    const QString normalized = storedSummaryOneSpaced(input);
    for (const Regex& pattern : patterns) {
        const auto match = pattern.isValid() ? pattern.firstMatch(normalized) : std::nullopt;
        if (match && match->hasGroup(1))
            return match->captured(1).trimmed();
    }
    return QString();
}

namespace {

// The user's most recent meeting, however it is named: "my last meeting", "the latest meeting",
// "my previous meeting", "the meeting I just had", "unserer letzten Besprechung".
bool namesTheLatestMeeting(const QString& folded)
{
    // The raw strings join into one pattern, so each further piece has to begin with its own bar.
    // The pattern is in lower case and needs folded text.
    static const Regex latest(QStringLiteral(
        R"(\b(?:last|latest|recent|previous)\s+(?:meeting|besprechung)\b)"
        R"(|\bmeeting\s+(?:that\s+)?(?:i|we)\s+(?:just\s+)?(?:had|finished|recorded|attended|was\s+in|were\s+in)(?:\s+just\s+now)?\b)"
        R"(|\bletzte[nmrs]?\s+(?:meeting|besprechung|termin)\b)"));
    return latest.matches(folded);
}

// What is asked of a meeting's content, beside a summary: its main points, action items,
// decisions, what happened in it, a recap.
bool asksWhatAMeetingHeld(const QString& folded)
{
    // Broad on its own, since "to do" or "recap" is enough, and therefore used only together with
    // namesTheLatestMeeting.
    static const Regex asked(QStringLiteral(
        R"(\b(?:main|key|important|most\s+important)\s+points\b|\baction\s+(?:items?|points)\b|\btake\s*-?aways?\b|\bhighlights\b)"
        R"(|\brecap\b|\brundown\b|\bgist\b|\bdecisions?\b|\bnext\s+steps\b|\bto\s*-?\s*dos?\b|\boutcomes?\b)"
        R"(|\bwhat\s+(?:did|do)\s+(?:we|they|i)\s+(?:decide|agree|discuss|talk\s+about|say|cover)\b)"
        R"(|\bwhat\s+(?:was|got|were)\s+(?:decided|agreed|discussed|said|covered)\b|\bwhat\s+happened\b)"
        R"(|\b(?:go|run)\s+(?:over|through)\b|\bwichtigsten\s+punkte\b|\bergebnisse\b|\bbeschlossen\b)"));
    return asked.matches(folded);
}

}  // namespace

// Tests run from narrow to wide and the first hit decides: latest meeting, then a drawer, then a
// kind of item, then everything. Changing the order changes the scope of texts that fit several of
// them.
std::optional<AssistantStoredContentSummaries::Request> AssistantStoredContentSummaries::parsedRequest(const QString& input) const
{
    const QString normalized = storedSummaryOneSpaced(input);
    const QString folded = TextTools::folded(normalized);
    // What the latest meeting held, asked in the words people use for it ("the main points of my
    // last meeting", "the action items from the meeting I just had"), is its summary too.
    if (namesTheLatestMeeting(folded) && asksWhatAMeetingHeld(folded))
        return Request{normalized, QStringLiteral("meeting"), LatestMeeting{}, QStringLiteral("latest meeting")};
    if (!storedSummaryMentions(folded, {"summarize", "summarise", "summary of", "zusammenfassen", "fasse", "fass "}))
        return std::nullopt;
    // A text to summarise that follows in the message is an inline summary, not of stored items.
    if (storedSummaryMentions(folded, {"summarize this:", "summarise this:", "summarize this text", "summarise this text"}))
        return std::nullopt;
    // Has to come before the table below, where the word "meeting" alone would widen the request
    // to all meetings.
    if (storedSummaryMentions(folded, {"latest meeting", "last meeting", "recent meeting", "letztes meeting", "letzten meeting"})
        || namesTheLatestMeeting(folded))
        return Request{normalized, QStringLiteral("meeting"), LatestMeeting{}, QStringLiteral("latest meeting")};
    const QStringList custom = ops_.customNoteCategories ? ops_.customNoteCategories() : QStringList();
    // A drawer's name serves as the query too, for the search that candidates falls back on when
    // the drawer holds no notes.
    if (const std::optional<QString> drawer = AssistantDrawerNameParser::parse(normalized, AssistantDrawerNameParser::knownDrawers(custom)))
        return Request{normalized, *drawer, Drawer{*drawer}, *drawer + QStringLiteral(" drawer")};

    const QString subject = summarySubject(normalized);
    struct Row {
        QStringList phrases;
        Scope scope;
        const char* label;
        std::optional<const char*> emptySubjectQuery;  // none: the normalised text
    };
    using S = AssistantKnowledgeSourceType;
    // The first row with a phrase in the text wins. "Summarize all my notes" belongs to the notes
    // row, and "all" stands in the last row because as a substring it also turns up inside words
    // such as "call".
    const Row rows[] = {
        {{QStringLiteral("notes"), QStringLiteral("note"), QStringLiteral("notizen"), QStringLiteral("notiz")}, S::note, "notes", std::nullopt},
        {{QStringLiteral("meetings"), QStringLiteral("meeting")}, S::meeting, "meetings", "meeting"},
        {{QStringLiteral("reminders"), QStringLiteral("reminder")}, S::reminder, "reminders", "reminder"},
        {{QStringLiteral("dictations"), QStringLiteral("dictation"), QStringLiteral("diktat")}, S::dictation, "dictations", "dictation"},
        {{QStringLiteral("research")}, S::research, "research", "research"},
        {{QStringLiteral("everything"), QStringLiteral("all"), QStringLiteral("alles"), QStringLiteral("existing stuff")}, Everything{},
         "everything", std::nullopt},
    };
    for (const Row& row : rows) {
        if (std::none_of(row.phrases.cbegin(), row.phrases.cend(), [&folded](const QString& phrase) { return folded.contains(phrase); }))
            continue;
        // The subject wins over the row's own query: "summarize my meetings about pricing"
        // searches for "pricing", "summarize my meetings" for "meeting", and "summarize my notes"
        // for the whole text.
        QString query = subject;
        if (query.isEmpty())
            query = row.emptySubjectQuery ? QString::fromLatin1(*row.emptySubjectQuery) : normalized;
        return Request{normalized, query, row.scope, QString::fromLatin1(row.label)};
    }
    // A summary was asked for, but no stored kind of item was named, so the request is not one for
    // this class.
    return std::nullopt;
}

// The records are only candidates: a ranked search is not limited to the requested kind or drawer
// here, and summarize drops what does not fit after resolving it.
QList<AssistantKnowledgeRecord> AssistantStoredContentSummaries::candidates(const Request& request, const AccountDataLease& lease) const
{
    const auto ranked = [&](const QString& query) {
        // Asks for 20 although summarize keeps six, which leaves room for records that do not
        // resolve or lie outside the scope.
        return ops_.rankedCandidates ? ops_.rankedCandidates(query, 20, lease) : QList<AssistantKnowledgeRecord>();
    };
    if (const Drawer* drawer = std::get_if<Drawer>(&request.scope)) {
        QList<AssistantKnowledgeRecord> records;
        for (const NoteEntry& note : ops_.notes ? ops_.notes() : QList<NoteEntry>()) {
            if (!AssistantDrawerNameParser::namesMatch(note.categoryName(), drawer->name))
                continue;
            // The text is cut to 220 characters because it is only the record's snippet; the body
            // to summarise comes from ops_.resolve.
            records.append(AssistantKnowledgeRecord::make(AssistantKnowledgeSourceType::note, note.categoryName(), note.text.left(220),
                                                          note.createdAt, 4.2, QStringLiteral("note:") + storedSummaryUuid(note.id)));
        }
        // A drawer without notes falls back on the ranked search, whose hits still have to pass
        // the drawer test in summarize.
        return records.isEmpty() ? ranked(request.query) : records;
    }
    if (std::holds_alternative<LatestMeeting>(request.scope)) {
        const QList<MeetingSession> meetings = ops_.meetings ? ops_.meetings() : QList<MeetingSession>();
        if (meetings.isEmpty())
            return {};
        // The first entry is taken as the latest, so ops_.meetings has to deliver the newest
        // meeting first.
        const MeetingSession& latest = meetings.first();
        const QString body = AssistantKnowledgeResolver::meetingBody(latest);
        return {AssistantKnowledgeRecord::make(AssistantKnowledgeSourceType::meeting, AssistantKnowledgeResolver::meetingTitle(latest),
                                               body.left(220), latest.timestamp, 5.0,
                                               QStringLiteral("meeting:") + storedSummaryUuid(latest.id))};
    }
    return ranked(request.query);
}

QString AssistantStoredContentSummaries::summaryInput(const QList<AssistantResolvedKnowledgeContent>& contents, const Request& request)
{
    QStringList lines{QStringLiteral("Summarize this stored Ploxen content for the user request: ") + request.originalInput,
                      QStringLiteral("Use only the content below. Preserve language where possible.")};
    // Counts characters of the bodies only; headings and instructions come on top.
    qsizetype budget = 14000;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        if (budget <= 0)
            break;
        const AssistantResolvedKnowledgeContent& content = contents[i];
        // A source may take 3200 characters at most and is offered at least 600, even if less is
        // left. With six long bodies the first four use 12800, the fifth gets the remaining 1200
        // and the sixth is left out. The minimum can take the total past 14000, by 599 at most.
        const QString body = content.body.left(std::clamp<qsizetype>(budget, 600, 3200));
        budget -= body.size();
        QString block = QStringLiteral("\n[Source ") + QString::number(i + 1) + QStringLiteral("]\nType: ") + displayLabel(content.sourceType)
                        + QStringLiteral("\nTitle: ") + content.title;
        if (content.drawerName)
            block += QStringLiteral("\nDrawer: ") + *content.drawerName;
        // Tells the model that this body is not the full text of the item.
        if (content.isSnippetOnly)
            block += QStringLiteral("\nCoverage: cached snippet only");
        lines.append(block + QLatin1Char('\n') + body);
    }
    return lines.join(QLatin1Char('\n'));
}

// The reply when no model wrote a summary: one line for each of the first four contents. The
// snippet note depends on all contents, including those beyond the four.
QString AssistantStoredContentSummaries::deterministicMessage(const QList<AssistantResolvedKnowledgeContent>& contents, const Request& request)
{
    QStringList lines;
    for (qsizetype i = 0; i < contents.size() && i < 4; ++i) {
        const AssistantResolvedKnowledgeContent& content = contents[i];
        lines.append(QStringLiteral("- ") + content.sourceLabel() + QStringLiteral(": ") + content.title + QStringLiteral(" - ") + content.snippet());
    }
    QString message = QStringLiteral("Summary of stored ") + request.label + QStringLiteral(" content:\n") + lines.join(QLatin1Char('\n'));
    if (std::any_of(contents.cbegin(), contents.cend(), [](const AssistantResolvedKnowledgeContent& c) { return c.isSnippetOnly; }))
        message += kSnippetNote;
    return message;
}

// Request and lease are taken by value because the coroutine can suspend, and references to a
// caller's objects might not outlive that. The object itself has to live until the task ends, as
// ops_ is used after the awaits.
QCoro::Task<AssistantReplyPackage> AssistantStoredContentSummaries::summarize(Request request, AccountDataLease lease) const
{
    // The on-device model the user chose is not here: said as every other reply of the chat says
    // it, and the items are not gathered for any model.
    const AssistantModelChoice choice = ops_.modelChoice ? ops_.modelChoice() : AssistantModelChoice::cloudModel();
    if (const std::optional<QString> notThere = choice.notThereReply()) {
        LogLine(QStringLiteral("[Assistant]"), QStringLiteral("ℹ️"))
            .text(QStringLiteral("The chosen on-device model is not on this computer; the summary went to no model"));
        co_return storedSummaryPackage(*notThere, false);
    }
    const QList<AssistantKnowledgeRecord> found = candidates(request, lease);
    // Checked after gathering and before resolving, so records found for an account that is no
    // longer current are dropped unread.
    if (!scope_.isCurrent(lease))
        co_return storedSummaryPackage(QStringLiteral("Account changed. Please try again."), false);

    QList<AssistantResolvedKnowledgeContent> contents;
    for (const AssistantKnowledgeRecord& record : found) {
        const std::optional<AssistantResolvedKnowledgeContent> content = ops_.resolve ? ops_.resolve(record.sourceReference()) : std::nullopt;
        if (!content)
            continue;
        // Stays true for the latest meeting and for everything, which need no further test. A
        // drawer request accepts notes only and compares the title when the content names no
        // drawer.
        bool inScope = true;
        if (const auto* type = std::get_if<AssistantKnowledgeSourceType>(&request.scope))
            inScope = content->sourceType == *type;
        else if (const Drawer* drawer = std::get_if<Drawer>(&request.scope))
            inScope = content->sourceType == AssistantKnowledgeSourceType::note
                      && AssistantDrawerNameParser::namesMatch(content->drawerName.value_or(content->title), drawer->name);
        if (inScope)
            contents.append(*content);
        // Counts the contents kept, not the records tried, so skipped records do not use up the
        // six places.
        if (contents.size() == 6)
            break;
    }
    // Marked as local context although nothing was found, because the stored items were searched.
    if (contents.isEmpty())
        co_return storedSummaryPackage(QStringLiteral("I couldn't find stored ") + request.label + QStringLiteral(" content for that yet."), true);

    // The references keep the order of contents, so the block "[Source 2]" in the model's input
    // belongs to the second reference. One content from the local domain is enough to mark the
    // package as local.
    AssistantReplyPackage package;
    for (const AssistantResolvedKnowledgeContent& content : contents) {
        package.sourceRefs.append(content.sourceReference());
        package.usedLocalContext = package.usedLocalContext || content.sourceDomain == AssistantKnowledgeDomain::local;
    }
    // Stays empty when the callback for the route is not set, which leads to the same list as a
    // model that returned nothing.
    std::optional<QString> summary;
    if (choice.route() == AssistantModelChoice::Route::onDevice) {
        // Local mode: the on-device model writes it, never the service's network model, and its
        // failure lists the items rather than a summary of the instructions around them.
        if (ops_.summarizeOnDevice) {
            QCoro::Task<std::optional<QString>> summarizing = ops_.summarizeOnDevice(summaryInput(contents, request));
            summary = co_await std::move(summarizing);
        }
    } else if (ops_.summarize) {
        // Under a test host, or when asked to, the service writes its own summary without the
        // network.
        const bool preferNetwork =
            ops_.environment("XCTestConfigurationFilePath").isNull() && ops_.environment("TUSKEL_STORED_SUMMARY_DETERMINISTIC") != "1";
        // Without a language callback the hint is "auto".
        QCoro::Task<std::optional<QString>> summarizing =
            ops_.summarize(summaryInput(contents, request), ops_.languageHint ? ops_.languageHint() : QStringLiteral("auto"), preferNetwork);
        summary = co_await std::move(summarizing);
    }
    if (!summary) {
        package.message = deterministicMessage(contents, request);
        // Leaves before suggestions are made, so the list carries its sources but no action
        // suggestions.
        co_return package;
    }
    package.message = *summary;
    // The note is added before suggestionsForReply is called, which therefore reads the message as
    // the user will see it.
    if (std::any_of(contents.cbegin(), contents.cend(), [](const AssistantResolvedKnowledgeContent& c) { return c.isSnippetOnly; }))
        package.message += kSnippetNote;
    package.actionSuggestions =
        AssistantActionSuggestions::suggestionsForReply(request.originalInput, package.message, package.sourceRefs, ops_.suggest);
    co_return package;
}

}  // namespace ploxen
