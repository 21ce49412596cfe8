#include "app/live/LiveDictionaryPage.h"

#include "app/shell/ShellNotifications.h"
#include "platform/NotificationCenter.h"
#include "records/ManualDictionarySaveOutcome.h"
#include "ui/dictionary/DictionaryPageModel.h"

namespace ploxen::LiveDictionaryPage {

void showSaveFeedback(const ManualDictionarySaveOutcome& outcome, NotificationCenter& notifications, const BannerPresenter& banner)
{
    ShellNotifications::TransientProcessingInfo info;
    info.text = outcome.transientMessage();
    info.duration = transientInfoSeconds;
    info.style = OverlayHintPillStyle::success;
    notifications.post(QString(ShellNotifications::transientProcessingInfoRequested), nullptr, info.userInfo());
    if (banner)
        banner(outcome.bannerMessage(), bannerSeconds);
}

QObject* makeModel(PersonalDictionaryStore& store, NotificationCenter& notifications, BannerPresenter banner, QObject* parent)
{
    return new DictionaryPageModel(
        store,
        [&notifications, banner = std::move(banner)](const ManualDictionarySaveOutcome& outcome) {
            showSaveFeedback(outcome, notifications, banner);
        },
        parent);
}

}  // namespace ploxen::LiveDictionaryPage
