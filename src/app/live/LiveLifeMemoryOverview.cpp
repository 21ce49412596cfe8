#include "app/live/LiveLifeMemoryOverview.h"

#include "account/AuthManager.h"
#include "app/live/LiveAssistantKnowledge.h"
#include "records/LifetimeMetrics.h"
#include "settings/SettingsStore.h"
#include "ui/theme/RelativeTimeText.h"

namespace ploxen::LiveLifeMemoryOverview {

AssistantReplyLadder::Operations::LifeMemory lifeMemoryOverviewSnapshot(SettingsStore& settings, AssistantMemoryStore& memory, Date now)
{
    const AssistantKnowledgeRetrieval::Sources sources = LiveAssistantKnowledge::sources(settings, memory, nullptr);
    AssistantReplyLadder::Operations::LifeMemory out;
    AssistantLifeMemoryOverviewSnapshot& s = out.snapshot;
    s.dictations = sources.history();
    s.notes = sources.notes();
    s.reminders = sources.reminders();
    s.meetings = sources.meetings();
    s.workTimers = sources.workPeriods();
    s.research = sources.research();
    s.events = sources.events();
    qint64 syncedTotal = 0;
    qint64 syncedCloud = 0;
    if (const AuthManager* account = AuthManager::sharedIfInitialized()) {
        syncedTotal = account->usageSummary().totalWords;
        syncedCloud = account->usageSummary().cloudWords;
    }
    s.totalWordsLabel = LifetimeMetrics::lifetimeDictationMetrics(settings.totalWords(), syncedTotal, syncedCloud, s.dictations.size()).exactWords;
    s.timeSavedLabel = LifetimeMetrics::lifetimeTimeSavedMetrics(settings.totalWords(), syncedTotal, syncedCloud, s.dictations).savedText;
    out.now = now;
    out.relative = [](Date when, Date now) { return relativeTimeText(when.secondsSince(now), QLocale(), RelativeTimeStyle::abbreviatedNumeric); };
    return out;
}

}  // namespace ploxen::LiveLifeMemoryOverview
