/*
 * Turns the stored research history into values for a bound page and carries the page's actions
 * back to the store. The getters walk the store on each call instead of keeping a copy, and a
 * store change emits both entriesChanged and detailChanged so that bindings read again. The open
 * detail is held as an id alone. A retry leaves through a bridge object: retry() records the
 * request, the bridge's signal comes back to a slot, and the slot accepts it only when the request
 * id matches the recorded one.
 */
#include "ui/research/ResearchHistoryViewModel.h"

#include "platform/Log.h"
#include "research/ResearchAnswerPresentationFormatter.h"
#include "research/ResearchHistoryStore.h"
#include "settings/ShortcutCaptions.h"
#include "ui/history/HistoryPagePolicy.h"
#include "ui/home/HomeHistoryPolicy.h"
#include "ui/research/NotchResearchPanelLayout.h"
#include "ui/window/PageDrafts.h"
#include "ui/window/PloxenViewType.h"

#include <QDesktopServices>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function that has to be found at
// global scope; placed inside ploxen it would not link.
static void initResearchHistoryResources()
{
    Q_INIT_RESOURCE(ResearchViews);
}

namespace ploxen {

ResearchHistoryViewModel::ResearchHistoryViewModel(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    // The function-local static runs the registration once, on the first construction, however
    // many view models are made.
    static const bool registered = (initResearchHistoryResources(), true);
    Q_UNUSED(registered);
    // Filled in here so that openSource() can call openLink without testing it.
    if (!services_.openLink)
        services_.openLink = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // Passing `this` as the context object ends the connection with the view model; the lambda
    // uses `this` and must not run after it is gone.
    connect(&services_.store, &ResearchHistoryStore::historyChanged, this, [this] {
        Q_EMIT entriesChanged();
        Q_EMIT detailChanged();
    });
}

ResearchHistoryViewModel::~ResearchHistoryViewModel() = default;

namespace {
const QString kResearchSearchDraft = QStringLiteral("researchHistory.search");
}  // namespace

// Text already typed on this page wins over the kept one. drafts_ is set first, so a restored
// search passes through setSearchText() and is kept again for this page.
void ResearchHistoryViewModel::keepDrafts(PageDrafts& drafts)
{
    drafts_ = &drafts;
    if (searchText_.isEmpty())
        setSearchText(drafts.text(kResearchSearchDraft));
}

void ResearchHistoryViewModel::setSearchText(const QString& text)
{
    // Equal text stops here, so a view writing back the value it just read causes no further
    // signals or draft writes.
    if (text == searchText_)
        return;
    searchText_ = text;
    if (drafts_)
        drafts_->keep(this, kResearchSearchDraft, text);
    Q_EMIT searchTextChanged();
    Q_EMIT entriesChanged();
}

namespace {

// Picks the wording by count: 0 gives "No sources", 1 gives "1 source", 3 gives "3 sources".
QString sourceCountText(qsizetype count)
{
    if (count == 0)
        return QStringLiteral("No sources");
    return count == 1 ? QStringLiteral("1 source") : QStringLiteral("%1 sources").arg(count);
}

}  // namespace

QVariantList ResearchHistoryViewModel::entries() const
{
    // The typed text is brought to its search form once, before the loop; question and answer are
    // brought to the same form per entry, since matches() compares like with like.
    const QString wanted = HistoryPagePolicy::searchForm(searchText_);
    // One "now" serves the whole list, so the relative times of its rows agree with each other.
    const QDateTime now = services_.clock.wallNow();
    QVariantList out;
    for (const ResearchHistoryEntry& entry : services_.store.history()) {
        // An empty search skips the matching and lets each entry through.
        if (!searchText_.isEmpty()
            && !HistoryPagePolicy::matches(HistoryPagePolicy::searchForm(entry.question), HistoryPagePolicy::searchForm(entry.answer), wanted))
            continue;
        out.append(QVariantMap{
            {QStringLiteral("id"), entry.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("question"), entry.question},
            {QStringLiteral("preview"), ResearchAnswerPresentationFormatter::compactPlainText(entry.answer)},
            {QStringLiteral("time"), HomeHistoryPolicy::relativeTime(entry.timestamp.toDateTime(), now)},
            {QStringLiteral("sourceCount"), sourceCountText(entry.sources.size())},
        });
    }
    return out;
}

// Looks at the whole store, not at the filtered list: a search without matches still counts as
// having history.
bool ResearchHistoryViewModel::hasHistory() const
{
    return !services_.store.history().isEmpty();
}

QStringList ResearchHistoryViewModel::howToSteps() const
{
    return PloxenViewTypes::howToSteps(PloxenViewType::researchHistory).value_or(QStringList());
}

QString ResearchHistoryViewModel::emptyHint() const
{
    return QStringLiteral("Press %1 and ask a question to get started").arg(ShortcutCaptions::action(ShortcutAction::aiCommandMode));
}

// The bridge is known only as a QObject, so its signals are connected by their text signatures. A
// renamed signal or changed argument type still compiles and shows up only at run time.
void ResearchHistoryViewModel::setRetryBridge(QObject* bridge)
{
    if (bridge == retryBridge_)
        return;
    // Cuts only the links from the old bridge to this object; its other listeners stay connected.
    // The QPointer reads null if that bridge has been destroyed.
    if (retryBridge_)
        disconnect(retryBridge_, nullptr, this, nullptr);
    retryBridge_ = bridge;
    if (bridge) {
        connect(bridge, SIGNAL(answerRetried(int, QVariantMap)), this, SLOT(onAnswerRetried(int, QVariantMap)));
        connect(bridge, SIGNAL(answerRetryFailed(int, QString)), this, SLOT(onAnswerRetryFailed(int, QString)));
    }
    Q_EMIT retryBridgeChanged();
}

void ResearchHistoryViewModel::setConfirming(bool confirming)
{
    if (confirmingClearAll_ == confirming)
        return;
    confirmingClearAll_ = confirming;
    Q_EMIT confirmingClearAllChanged();
}

void ResearchHistoryViewModel::requestClearAll()
{
    if (hasHistory())
        setConfirming(true);
}

// Does nothing unless the question is open. The flag is lowered before the store is cleared, so
// whatever the clearing triggers already sees the question closed.
void ResearchHistoryViewModel::confirmClearAll()
{
    if (!confirmingClearAll_)
        return;
    setConfirming(false);
    services_.store.clearAll();
    Q_EMIT announced(QStringLiteral("Cleared research history."));
}

void ResearchHistoryViewModel::cancelClearAll()
{
    setConfirming(false);
}

// The pointer is meant for use within the calling method; copy out whatever has to outlast a store
// change, as retry() does.
const ResearchHistoryEntry* ResearchHistoryViewModel::selectedEntry() const
{
    if (!selected_)
        return nullptr;
    for (const ResearchHistoryEntry& entry : services_.store.history()) {
        if (entry.id == *selected_)
            return &entry;
    }
    return nullptr;
}

// Text that is no UUID leaves the current detail as it is. A well-formed id that the store lacks
// does open: detailOpen() is then true and detailExists() false.
void ResearchHistoryViewModel::openEntry(const QString& id)
{
    const QUuid uuid(id);
    if (uuid.isNull())
        return;
    selected_ = uuid;
    retryError_.clear();
    Q_EMIT detailChanged();
}

void ResearchHistoryViewModel::closeDetail()
{
    if (!selected_)
        return;
    selected_.reset();
    retryError_.clear();
    Q_EMIT detailChanged();
}

bool ResearchHistoryViewModel::detailExists() const
{
    return selectedEntry() != nullptr;
}

QString ResearchHistoryViewModel::detailQuestion() const
{
    const ResearchHistoryEntry* entry = selectedEntry();
    return entry ? entry->question : QString();
}

QString ResearchHistoryViewModel::detailAnswer() const
{
    const ResearchHistoryEntry* entry = selectedEntry();
    return entry ? ResearchAnswerPresentationFormatter::compactPlainText(entry->answer) : QString();
}

QVariantList ResearchHistoryViewModel::detailSources() const
{
    QVariantList out;
    const ResearchHistoryEntry* entry = selectedEntry();
    if (!entry)
        return out;
    // Numbers start at 1 and follow the stored order of the sources.
    int number = 0;
    for (const ResearchHistorySource& source : entry->sources) {
        out.append(QVariantMap{{QStringLiteral("number"), ++number},
                               {QStringLiteral("title"), source.title},
                               {QStringLiteral("snippet"), source.snippet},
                               {QStringLiteral("url"), source.url}});
    }
    return out;
}

void ResearchHistoryViewModel::retry()
{
    // One retry at a time for the whole page: while entry A waits, a retry of B returns here,
    // although isRetrying() is false with B open.
    if (retryRequest_)
        return;
    const ResearchHistoryEntry* entry = selectedEntry();
    if (!entry)
        return;
    retryError_.clear();
    if (!retryBridge_) {
        retryError_ = QStringLiteral("Retry is unavailable right now.");
        Q_EMIT detailChanged();
        return;
    }
    int requestId = 0;
    // Id and question are copied because the entry pointer may not outlast the signal and the
    // bridge call below.
    const QUuid id = entry->id;
    const QString question = entry->question;
    // Recorded before detailChanged, so that isRetrying() already reads true when the view
    // refreshes.
    retryRequest_ = RetryRequest{0, id};
    Q_EMIT detailChanged();
    QMetaObject::invokeMethod(retryBridge_, "retryAnswer", Q_RETURN_ARG(int, requestId), Q_ARG(QString, question));
    retryRequest_->id = requestId;
}

void ResearchHistoryViewModel::onAnswerRetried(int requestId, const QVariantMap& answer)
{
    if (!retryRequest_ || retryRequest_->id != requestId)
        return;
    // Copied out before the reset, which destroys the request holding it.
    const QUuid id = retryRequest_->entry;
    retryRequest_.reset();
    QList<PaperResult> sources;
    for (const QVariant& item : answer.value(QStringLiteral("sources")).toList()) {
        const QVariantMap source = item.toMap();
        // A key absent from the map gives an empty string or an empty URL, not an error.
        PaperResult result;
        result.title = source.value(QStringLiteral("title")).toString();
        result.venue = source.value(QStringLiteral("venue")).toString();
        result.url = QUrl(source.value(QStringLiteral("url")).toString());
        result.snippet = source.value(QStringLiteral("snippet")).toString();
        sources.append(result);
    }
    retryError_.clear();
    // The store changes nothing when the entry is gone meanwhile.
    services_.store.updateEntry(id, answer.value(QStringLiteral("answer")).toString(), sources,
                                Date::fromDateTime(services_.clock.wallNow()));
    Q_EMIT detailChanged();
}

// A failure leaves the stored answer untouched and only shows the message.
void ResearchHistoryViewModel::onAnswerRetryFailed(int requestId, const QString& message)
{
    if (!retryRequest_ || retryRequest_->id != requestId)
        return;
    retryRequest_.reset();
    retryError_ = message;
    Q_EMIT detailChanged();
}

void ResearchHistoryViewModel::openSource(const QString& url)
{
    const QUrl link(url);
    if (!NotchResearchPanelLayout::isOpenableLink(link)) {
        // The log gets the refused link's scheme, not its address.
        LogLine(QStringLiteral("[Ploxen][Research]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("research history refused a source link that is not a web address"))
            .kv(QStringLiteral("scheme"), link.scheme());
        return;
    }
    services_.openLink(link);
}

}  // namespace ploxen
