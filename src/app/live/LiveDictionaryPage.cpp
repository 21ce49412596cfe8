#include "app/live/LiveDictionaryPage.h"

#include "app/shell/ShellNotifications.h"
#include "platform/NotificationCenter.h"
#include "records/ManualDictionarySaveOutcome.h"
#include "settings/PersonalDictionaryStore.h"
#include "text/CorrectionPairDetection.h"
#include "text/TextTools.h"
#include "ui/dictionary/DictionaryPageModel.h"

namespace ploxen::LiveDictionaryPage {

void showSaveFeedback(const ManualDictionarySaveOutcome& outcome, NotificationCenter& notifications)
{
    ShellNotifications::TransientProcessingInfo info;
    info.text = outcome.transientMessage();
    info.duration = transientInfoSeconds;
    info.style = OverlayHintPillStyle::success;
    notifications.post(QString(ShellNotifications::transientProcessingInfoRequested), nullptr, info.userInfo());
}

void showCorrectionSuggestionFeedback(const LearnedCorrection& pair, NotificationCenter& notifications, PersonalDictionaryStore& store,
                                      const std::function<void(const QString& text, double seconds, const QString& actionTitle,
                                                               std::function<void()> onAction)>& banner)
{
    const QString source = TextTools::trimmed(pair.source);
    const QString target = TextTools::trimmed(pair.target);
    ShellNotifications::TransientProcessingInfo info;
    info.text = QStringLiteral("Dictionary suggestion: ") + source + QStringLiteral(" -> ") + target;
    info.duration = suggestionInfoSeconds;
    info.style = OverlayHintPillStyle::notice;
    notifications.post(QString(ShellNotifications::transientProcessingInfoRequested), nullptr, info.userInfo());
    if (!banner)
        return;
    const QString text = QStringLiteral("Add correction: \"") + source + QStringLiteral("\" -> \"") + target + QStringLiteral("\"?");
    banner(text, suggestionBannerSeconds, QStringLiteral("Add"), [&store, source, target] {
        for (const DictionarySuggestion& suggestion : store.dictionarySuggestions()) {
            if (suggestion.kind == DictionarySuggestionKind::correction && suggestion.source
                && suggestion.source->compare(source, Qt::CaseInsensitive) == 0
                && suggestion.replacement.compare(target, Qt::CaseInsensitive) == 0) {
                store.acceptDictionarySuggestion(suggestion.id);
                return;
            }
        }
    });
}

QObject* makeModel(PersonalDictionaryStore& store, NotificationCenter& notifications, QObject* parent)
{
    return new DictionaryPageModel(
        store, [&notifications](const ManualDictionarySaveOutcome& outcome) { showSaveFeedback(outcome, notifications); }, parent);
}

}  // namespace ploxen::LiveDictionaryPage
