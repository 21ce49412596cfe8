#include "app/live/LiveDictionaryPage.h"

#include "app/shell/ShellNotifications.h"
#include "platform/NotificationCenter.h"
#include "settings/SettingsStore.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"
#include "text/CorrectionPairDetection.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// A queued correction suggestion is told as a notice pill and a banner whose "Add" accepts it.
TEST(LiveDictionaryFeedback, ASuggestedCorrectionIsToldAndItsBannerAcceptsIt)
{
    test::SignedIn t;
    SettingsStore& store = t.make();
    ASSERT_TRUE(store.registerLearnedCorrection(QStringLiteral("kubernetis"), QStringLiteral("Kubernetes"), true));
    t.h.settle();
    ASSERT_EQ(store.dictionarySuggestions().size(), 1);
    NotificationCenter center;
    std::vector<QVariantMap> hints;
    const auto token = center.addObserver(QString(ShellNotifications::transientProcessingInfoRequested), nullptr,
                                          [&](const Notification& n) { hints.push_back(n.userInfo); });
    QString bannerText;
    double bannerSeconds = 0;
    QString actionTitle;
    std::function<void()> action;
    LiveDictionaryPage::showCorrectionSuggestionFeedback(
        LearnedCorrection{QStringLiteral(" kubernetis "), QStringLiteral("Kubernetes")}, center, store,
        [&](const QString& text, double seconds, const QString& title, std::function<void()> onAction) {
            bannerText = text;
            bannerSeconds = seconds;
            actionTitle = title;
            action = std::move(onAction);
        });

    ASSERT_EQ(hints.size(), 1u);
    const auto info = ShellNotifications::TransientProcessingInfo::fromUserInfo(hints[0]);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->text, QStringLiteral("Dictionary suggestion: kubernetis -> Kubernetes"));
    EXPECT_DOUBLE_EQ(info->duration, 3.2);
    EXPECT_EQ(info->style, OverlayHintPillStyle::notice);
    EXPECT_EQ(bannerText, QStringLiteral("Add correction: \"kubernetis\" -> \"Kubernetes\"?"));
    EXPECT_DOUBLE_EQ(bannerSeconds, 4.6);
    EXPECT_EQ(actionTitle, QStringLiteral("Add"));
    ASSERT_TRUE(action);
    action();
    EXPECT_TRUE(store.dictionarySuggestions().isEmpty());
    EXPECT_EQ(store.personalCorrections().value(QStringLiteral("kubernetis")), QStringLiteral("Kubernetes"));
    // Accepted already: a second press finds nothing to accept and changes nothing.
    action();
    EXPECT_EQ(store.personalCorrections().size(), 1);
}

}  // namespace
}  // namespace ploxen
