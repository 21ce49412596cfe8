/*
 * Feeds the statistics column and runs its feedback box. The figures are worked out anew at each
 * read from the settings and the synced usage, and figuresChanged tells the page to read again. A
 * send goes from sendFeedback through the submit service to finish, and a timer then clears the
 * outcome; generation_ ties the answer and the timer to the send they belong to. The settings and
 * the scheduler are held by reference and must outlive the model.
 */
#include "ui/home/earlier/OverviewDashboardModel.h"

#include "records/LifetimeMetrics.h"
#include "settings/SettingsStore.h"
#include "ui/home/earlier/EarlierHomePolicy.h"
#include "ui/window/PageDrafts.h"

#include <QPointer>

namespace ploxen {

namespace {

// Returns the observer's id, which the destructor hands back to removeObserver.
template <typename Published>
quint64 refreshOnChange(Published& value, QPointer<OverviewDashboardModel> self)
{
    // Observers hear before the value is stored: read it on the next turn.
    return value.observe([self](const auto&) {
        QMetaObject::invokeMethod(
            self.data(), [self] { if (self) Q_EMIT self->figuresChanged(); }, Qt::QueuedConnection);
    });
}

}  // namespace

OverviewDashboardModel::OverviewDashboardModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    QPointer<OverviewDashboardModel> self(this);
    historyObserver_ = refreshOnChange(s_.settings.history, self);
    transcriptObserver_ = refreshOnChange(s_.settings.lastTranscriptText, self);
    silentObserver_ = refreshOnChange(s_.settings.lastRecordingSilent, self);
    wordsObserver_ = refreshOnChange(s_.settings.totalWords, self);
}

OverviewDashboardModel::~OverviewDashboardModel()
{
    s_.settings.history.removeObserver(historyObserver_);
    s_.settings.lastTranscriptText.removeObserver(transcriptObserver_);
    s_.settings.lastRecordingSilent.removeObserver(silentObserver_);
    s_.settings.totalWords.removeObserver(wordsObserver_);
}

QString OverviewDashboardModel::totalDictationTime() const
{
    // Without synced usage both synced counts are 0, and the local words and history stand alone.
    const std::optional<SyncedUsage> synced = s_.syncedUsage();
    const LifetimeTimeSavedMetrics metrics = LifetimeMetrics::lifetimeTimeSavedMetrics(
        s_.settings.totalWords(), synced ? synced->totalWords : 0, synced ? synced->cloudWords : 0, s_.settings.history(), 45, 150, s_.locale);
    return EarlierHomePolicy::totalDictationTime(metrics.dictationMinutes);
}

QString OverviewDashboardModel::wordsDictated() const
{
    const std::optional<SyncedUsage> synced = s_.syncedUsage();
    return LifetimeMetrics::formattedCompactMetricCount(LifetimeMetrics::effectiveLifetimeDictatedWordCount(
        s_.settings.totalWords(), synced ? synced->totalWords : 0, synced ? synced->cloudWords : 0));
}

QString OverviewDashboardModel::timeSaved() const
{
    // Takes the same arguments as totalDictationTime, so that both figures rest on one
    // calculation; change them together.
    const std::optional<SyncedUsage> synced = s_.syncedUsage();
    const LifetimeTimeSavedMetrics metrics = LifetimeMetrics::lifetimeTimeSavedMetrics(
        s_.settings.totalWords(), synced ? synced->totalWords : 0, synced ? synced->cloudWords : 0, s_.settings.history(), 45, 150, s_.locale);
    return EarlierHomePolicy::timeSavedText(LifetimeMetrics::formattedMinutesMetric(metrics.savedMinutes));
}

QString OverviewDashboardModel::averageLatency() const
{
    return EarlierHomePolicy::averageLatency(s_.settings.history());
}

QString OverviewDashboardModel::lastTranscript() const
{
    return s_.settings.lastTranscriptText().value_or(QString());
}

bool OverviewDashboardModel::lastRecordingSilent() const
{
    return s_.settings.lastRecordingSilent();
}

namespace {
const QString kDashboardFeedbackDraft = QStringLiteral("home.dashboardFeedback");
}  // namespace

void OverviewDashboardModel::keepDrafts(PageDrafts& drafts)
{
    // Set before the text is restored, so setFeedbackText also keeps the draft under this model.
    // Text already in the box wins over the stored draft.
    drafts_ = &drafts;
    if (feedbackText_.isEmpty())
        setFeedbackText(drafts.text(kDashboardFeedbackDraft));
}

void OverviewDashboardModel::setFeedbackText(const QString& text)
{
    if (text == feedbackText_)
        return;
    feedbackText_ = text;
    // Empty text is passed on as well, so clearing the box reaches the draft too.
    if (drafts_)
        drafts_->keep(this, kDashboardFeedbackDraft, text);
    // Typing again after a failure starts afresh.
    if (outcome_ == Outcome::failed)
        outcome_ = Outcome::none;
    Q_EMIT feedbackChanged();
}

void OverviewDashboardModel::setAttachTranscript(bool attach)
{
    if (attach == attachTranscript_)
        return;
    attachTranscript_ = attach;
    Q_EMIT feedbackChanged();
}

QString OverviewDashboardModel::outcome() const
{
    switch (outcome_) {
    case Outcome::sent: return QStringLiteral("sent");
    case Outcome::saved: return QStringLiteral("saved");
    case Outcome::failed: return QStringLiteral("failed");
    case Outcome::none: break;
    }
    return {};
}

void OverviewDashboardModel::sendFeedback()
{
    // QML can call this at any time, so empty text, a send under way and a missing submit service
    // are turned away here.
    if (!canSend())
        return;
    // The transcript goes only while the box shows it (not for a silent recording) and is ticked.
    const QString transcript = lastTranscript();
    std::optional<QString> attached;
    if (attachTranscript_ && !transcript.isEmpty() && !lastRecordingSilent())
        attached = transcript;
    // The sending state and the new generation are in place before submit runs, since done may be
    // called before submit returns.
    isSending_ = true;
    outcome_ = Outcome::none;
    const quint64 generation = ++generation_;
    Q_EMIT feedbackChanged();
    QPointer<OverviewDashboardModel> self(this);
    s_.submit(FeedbackEntry::make(5, feedbackText_, attached), [self, generation](Outcome outcome) {
        if (self)
            self->finish(generation, outcome);
    });
}

void OverviewDashboardModel::finish(quint64 generation, Outcome outcome)
{
    if (generation != generation_)
        return;
    // isSending_ is cleared nowhere else, so submit has to call done in every case or the box
    // stays blocked.
    isSending_ = false;
    outcome_ = outcome;
    Q_EMIT feedbackChanged();
    QPointer<OverviewDashboardModel> self(this);
    s_.scheduler.schedule(kConfirmation, [self, generation, outcome] {
        // After two seconds the timer acts only if nothing has moved on. When a send failed and
        // the user typed since, setFeedbackText has already reset the outcome, so the timer leaves
        // the box alone.
        if (!self || self->generation_ != generation || self->outcome_ != outcome)
            return;
        // What reached the store leaves the box; a failure keeps the text to send again.
        if (outcome != Outcome::failed)
            self->setFeedbackText(QString());
        self->outcome_ = Outcome::none;
        Q_EMIT self->feedbackChanged();
    });
}

}  // namespace ploxen
