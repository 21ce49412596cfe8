/*
 * Turns one answer's payload into the lists and maps its view reads, and passes the view's clicks
 * on to the callbacks it was given. The constructor prepares the strip and the summary cards once,
 * while the file lists are built on first reading and then cached. Answers with dated files
 * register with one process-wide ticker, whose reference time their age texts are counted from.
 * Each tick moves that reference first, then has the registered answers rebuild their cached lists
 * and signal if a text changed.
 */
#include "ui/agent/AgentTurnContentModel.h"

#include "platform/ControlCharacters.h"
#include "ui/agent/AgentFileActionPresentation.h"
#include "ui/agent/AgentFileCard.h"
#include "ui/agent/AgentFileResultSections.h"
#include "ui/agent/AgentOrchestrationStrip.h"
#include "ui/agent/AgentToolTraceText.h"
#include "ui/theme/SpringValue.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

#include <cmath>

namespace ploxen {

namespace {

// Serves tool calls and progress steps alike. Missing arguments or results become empty strings,
// so the view finds the same keys in each map.
QVariantList traceMaps(const QList<AgentTurnTrace>& traces)
{
    QVariantList out;
    for (const AgentTurnTrace& t : traces) {
        QVariantMap map{{QStringLiteral("friendlyName"), t.friendlyName},
                        {QStringLiteral("toolName"), t.toolName},
                        {QStringLiteral("showsToolName"), AgentToolTraceText::showsToolName(t.friendlyName, t.toolName)},
                        {QStringLiteral("isError"), t.isError},
                        {QStringLiteral("args"), t.args ? AgentToolTraceText::formatJSON(*t.args) : QString()},
                        {QStringLiteral("result"), t.result ? AgentToolTraceText::shortenedResult(*t.result) : QString()}};
        out.append(map);
    }
    return out;
}

QVariantMap summaryMap(const AgentFileActionSummary& s)
{
    return {{QStringLiteral("title"), s.title},   {QStringLiteral("subtitle"), s.subtitle},
            {QStringLiteral("path"), s.path},     {QStringLiteral("detail"), s.detail},
            {QStringLiteral("badge"), s.badge},   {QStringLiteral("isWarning"), s.isWarning}};
}

// `now` is the ticker's reference and not the current time. Two builds between ticks therefore
// give equal maps, and refreshAges can tell by comparing whether a text really changed.
QVariantMap fileMap(const QString& name, const QString& path, AssistantAgentFileEntryKind kind, std::optional<qint64> size,
                    std::optional<Date> modified, Date now)
{
    // A file's name is shown exactly: a control or a bidirectional override in it shows as an
    // escape rather than reordering or hiding what follows. The path itself stays for the actions.
    return {{QStringLiteral("name"), withControlCharactersShown(name)},
            {QStringLiteral("path"), path},
            {QStringLiteral("shownPath"), withControlCharactersShown(path)},
            {QStringLiteral("kind"), AgentFileCard::kindLabel(kind)},
            // A file changed since the tick the ages are counted from is as new as can be said.
            {QStringLiteral("details"),
             AgentFileCard::detailTexts(size, modified && *modified > now ? now : modified, now).join(QStringLiteral("   "))}};
}

// One ticker for every answer that shows dated files: ages are counted from its latest tick, the
// wall clock's last half minute, and said again at the next. It stops when no such answer is left.
struct AgeTicker {
    // Null until the first dated answer sets it; scheduleAgeTick and tickAges use it without a
    // test, so it has to be set before either runs.
    Scheduler* scheduler = nullptr;
    TimerHandle tick;
    Date reference;
    // Guarded pointers turn null when an answer is destroyed, so a stale entry can be recognised
    // and skipped.
    QList<QPointer<AgentTurnContentModel>> answers;
};

AgeTicker& ageTicker()
{
    static AgeTicker ticker;
    return ticker;
}

// Rounds the wall clock down to a whole step. With a step of 30 seconds, 100 becomes 90, and so do
// the other times from 90 up to 120, so answers built in between share one reference.
Date latestTick(const Scheduler& scheduler)
{
    const double wall = Date::fromDateTime(scheduler.clock().wallNow()).unixSeconds();
    return Date::fromUnixSeconds(std::floor(wall / AgentTurnContentModel::kAgeRefreshSeconds) * AgentTurnContentModel::kAgeRefreshSeconds);
}

}  // namespace

AgentTurnContentModel::AgentTurnContentModel(const AssistantAgentRenderPayload& payload, AgentTurnContent::Presentation presentation,
                                             std::function<void(const QString&)> onRetry, FileActions fileActions, QObject* parent)
    : QObject(parent)
    , content_(payload, presentation)
    , onRetry_(std::move(onRetry))
    , fileActions_(std::move(fileActions))
{
    // The strip object is needed only while its texts are read out. If the strip is not to be
    // shown, strip_ stays empty.
    if (content_.showsOrchestrationStrip()) {
        const AgentOrchestrationStrip strip(payload);
        strip_ = {{QStringLiteral("title"), strip.title()},         {QStringLiteral("state"), strip.stateWord()},
                  {QStringLiteral("summary"), strip.compactSummary()}, {QStringLiteral("subtitle"), strip.subtitle()},
                  {QStringLiteral("pills"), strip.pills()},         {QStringLiteral("guardrails"), strip.guardrailText()}};
    }
    // The plan card goes in before the receipt card, and "kind" tells the two apart, as both start
    // from the same summary fields.
    if (payload.filePlan) {
        QVariantMap card = summaryMap(AgentFileActionPresentation::planSummary(*payload.filePlan));
        card.insert(QStringLiteral("kind"), QStringLiteral("plan"));
        summaryCards_.append(card);
    }
    if (payload.fileExecutionReceipt) {
        QVariantMap card = summaryMap(AgentFileActionPresentation::receiptSummary(*payload.fileExecutionReceipt));
        card.insert(QStringLiteral("kind"), QStringLiteral("receipt"));
        QVariantList lists;
        for (const AgentFileResultSections::ReceiptList& list : AgentFileResultSections::receiptLists(*payload.fileExecutionReceipt))
            lists.append(QVariantMap{{QStringLiteral("title"), list.title},
                                     {QStringLiteral("tint"), list.tint},
                                     {QStringLiteral("items"), list.items},
                                     {QStringLiteral("more"), list.more}});
        card.insert(QStringLiteral("lists"), lists);
        summaryCards_.append(card);
    }
    // Only one of the two lists is filled. Groups win, the same precedence as in the header that
    // counts the found files.
    if (!payload.fileGroups.isEmpty())
        groupPayloads_ = payload.fileGroups;
    else
        resultPayloads_ = payload.fileResults;
    // Without a modification date no text grows old, so such an answer stays out of the ticker.
    const bool dated = std::any_of(resultPayloads_.begin(), resultPayloads_.end(), [](const auto& r) { return r.modified.has_value(); })
                       || std::any_of(groupPayloads_.begin(), groupPayloads_.end(), [](const AssistantAgentFileGroupPayload& g) {
                              return std::any_of(g.items.begin(), g.items.end(), [](const auto& e) { return e.modified.has_value(); });
                          });
    if (!dated)
        return;
    AgeTicker& ticker = ageTicker();
    // Has to be worked out before this answer is appended, or the list would no longer look empty.
    // Entries whose answer is gone do not count.
    const bool idle = std::none_of(ticker.answers.begin(), ticker.answers.end(), [](const auto& a) { return !a.isNull(); });
    ticker.answers.append(QPointer<AgentTurnContentModel>(this));
    // The first dated answer (again) starts the ticker, on the UI clock of the moment.
    if (idle) {
        // A tick may still be pending from earlier answers, because the destructor leaves it
        // running. Cancelling it first keeps two chains of ticks from running side by side.
        ticker.tick.cancel();
        ticker.scheduler = &uiFrameScheduler();
        // The reference is set at once, so that lists read before the first tick already have a
        // time to count from.
        ticker.reference = latestTick(*ticker.scheduler);
        scheduleAgeTick();
    }
}

// Only the entry is removed, which does nothing for an undated answer. A tick that is still
// pending then finds the list empty and ends the chain itself.
AgentTurnContentModel::~AgentTurnContentModel()
{
    AgeTicker& ticker = ageTicker();
    ticker.answers.removeAll(QPointer<AgentTurnContentModel>(this));
}

void AgentTurnContentModel::scheduleAgeTick()
{
    AgeTicker& ticker = ageTicker();
    const double wall = Date::fromDateTime(ticker.scheduler->clock().wallNow()).unixSeconds();
    // The time left to the next whole step plus a hundredth of a second, so that the tick lands
    // just past the step and latestTick rounds to the new one. At 100 with a step of 30 the delay
    // is 30 − 10 + 0.01 = 20.01, which lands at 120.01 and gives 120.
    const double delay = kAgeRefreshSeconds - std::fmod(wall, kAgeRefreshSeconds) + 0.01;
    // The callback captures no object: the chain belongs to all dated answers and goes on when the
    // one that started it is destroyed.
    ticker.tick = ticker.scheduler->schedule(secondsToDuration(delay), [] { tickAges(); });
}

Date AgentTurnContentModel::ageReference()
{
    return ageTicker().reference;
}

void AgentTurnContentModel::tickAges()
{
    AgeTicker& ticker = ageTicker();
    // Comes before the loop because the list builders read this reference; the other way round
    // they would repeat the old ages.
    ticker.reference = latestTick(*ticker.scheduler);
    // Iterates over a copy, as a handler of agesChanged may create or destroy answers and so
    // change the ticker's list. The null test in the loop covers those destroyed on the way.
    const QList<QPointer<AgentTurnContentModel>> answers = ticker.answers;
    for (const QPointer<AgentTurnContentModel>& answer : answers) {
        if (answer)
            answer->refreshAges();
    }
    ticker.answers.removeAll(QPointer<AgentTurnContentModel>());
    // With no answer left nothing new is scheduled; the next dated answer finds the ticker idle
    // and starts it again.
    if (ticker.answers.isEmpty())
        ticker.tick = {};
    else
        scheduleAgeTick();
}

void AgentTurnContentModel::refreshAges()
{
    bool changed = false;
    // Only the lists a view has read: one never shown is dated when it first is.
    if (files_) {
        // The new list is compared with the cached one before it replaces it. The signal goes out
        // once, after both caches are up to date, so a view that reads again in its handler gets
        // the new texts.
        QVariantList fresh = buildFiles();
        changed = changed || fresh != *files_;
        files_ = std::move(fresh);
    }
    if (fileGroups_) {
        QVariantList fresh = buildFileGroups();
        changed = changed || fresh != *fileGroups_;
        fileGroups_ = std::move(fresh);
    }
    if (changed)
        Q_EMIT agesChanged();
}

// Fills the cache on first reading, even though the method is const. From then on only refreshAges
// replaces the list, so repeated reads by the view do not rebuild it.
QVariantList AgentTurnContentModel::files() const
{
    if (!files_)
        files_ = buildFiles();
    return *files_;
}

QVariantList AgentTurnContentModel::buildFiles() const
{
    QVariantList out;
    const Date now = ageReference();
    for (const AssistantAgentFileResultPayload& r : resultPayloads_)
        out.append(fileMap(r.name, r.path, r.kind, r.size, r.modified, now));
    return out;
}

QVariantList AgentTurnContentModel::fileGroups() const
{
    if (!fileGroups_)
        fileGroups_ = buildFileGroups();
    return *fileGroups_;
}

// "paths" holds the raw paths in the same order as "files", so an index into one fits the other.
QVariantList AgentTurnContentModel::buildFileGroups() const
{
    QVariantList out;
    const Date now = ageReference();
    for (const AssistantAgentFileGroupPayload& group : groupPayloads_) {
        const AgentFileResultSections::GroupHeader header = AgentFileResultSections::groupHeader(group);
        QVariantList files;
        QStringList paths;
        for (const AssistantAgentFileEntryPayload& e : group.items) {
            files.append(fileMap(e.name, e.path, e.kind, e.size, e.modified, now));
            paths.append(e.path);
        }
        out.append(QVariantMap{{QStringLiteral("id"), group.id.toString(QUuid::WithoutBraces)},
                               {QStringLiteral("title"), group.title},
                               {QStringLiteral("count"), header.count},
                               {QStringLiteral("size"), header.size},
                               {QStringLiteral("subtitle"), header.subtitle},
                               {QStringLiteral("hiddenNote"), header.hiddenNote},
                               {QStringLiteral("files"), files},
                               {QStringLiteral("paths"), paths}});
    }
    return out;
}

QVariantList AgentTurnContentModel::progressTraces() const
{
    return traceMaps(content_.progressStepTraces());
}

// Counts the whole list of traces, whether or not the section is currently shown.
QString AgentTurnContentModel::toolCallsHeader() const
{
    return AgentToolTraceText::sectionLabel(int(content_.toolTraces.size()));
}

QVariantList AgentTurnContentModel::toolTraces() const
{
    return traceMaps(content_.toolTraces);
}

QString AgentTurnContentModel::reasoningSnippet() const
{
    return AgentTurnContent::compactReasoningSnippet(reasoningText());
}

// The rule for showing is applied here too, so the view gets an empty list whenever the section
// should be hidden.
QVariantList AgentTurnContentModel::confirmations() const
{
    QVariantList out;
    if (!content_.shouldShowActionConfirmations())
        return out;
    for (const AssistantAgentActionConfirmationPayload& c : content_.distinctActionConfirmations())
        out.append(QVariantMap{{QStringLiteral("action"), c.action}, {QStringLiteral("detail"), c.detail}});
    return out;
}

// No advice gives an empty map rather than one with empty texts.
QVariantMap AgentTurnContentModel::repairAdvice() const
{
    const auto advice = content_.repairAdvice();
    if (!advice)
        return {};
    return {{QStringLiteral("title"), advice->title}, {QStringLiteral("detail"), advice->detail}};
}

QVariantList AgentTurnContentModel::errors() const
{
    QVariantList out;
    // A retry is offered only if the error allows it and there is a callback to carry it out;
    // otherwise the button would do nothing.
    for (const AssistantAgentErrorPayload& e : content_.errors)
        out.append(QVariantMap{{QStringLiteral("message"), e.message}, {QStringLiteral("canRetry"), e.canRetry && bool(onRetry_)}});
    return out;
}

// Sends the answer's original query again, not the text of the error.
void AgentTurnContentModel::retry() const
{
    if (onRetry_)
        onRetry_(content_.query);
}

// Takes the raw "path" of a file map. "shownPath" may contain escapes in place of control
// characters and would then name a different file; the same holds for the two actions below.
void AgentTurnContentModel::openFile(const QString& path) const
{
    AgentFileCard::open(path, fileActions_.openUrl, fileActions_.reveal);
}

void AgentTurnContentModel::revealFile(const QString& path) const
{
    fileActions_.reveal(path);
}

void AgentTurnContentModel::copyPath(const QString& path) const
{
    fileActions_.copyText(path);
}

}  // namespace ploxen
