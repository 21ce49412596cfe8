#include "app/shell/AppWindowCoordinator.h"

#include "app/live/LiveDictionaryPage.h"
#include "app/shell/ShellNotifications.h"
#include "records/ManualDictionarySaveOutcome.h"
#include "settings/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "ui/dictionary/DictionaryPageModel.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

QQuickItem* mainWindowItemNamed(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = mainWindowItemNamed(child, name))
            return found;
    }
    return nullptr;
}

// What the navigation entry of `section` does when clicked.
void openMainWindowSection(QQuickWindow& window, QQuickItem* root, const QString& section)
{
    ASSERT_NE(mainWindowItemNamed(root, QStringLiteral("nav_") + section), nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "openSection", Q_ARG(QVariant, QVariant(section))));
}

TEST(MainWindowDictionaryPage, TheNavigationOpensTheDictionaryPageOverTheStore)
{
    test::LogCapture logs;
    test::SignedIn t;
    SettingsStore& store = t.make();
    store.personalDictionary = {QStringLiteral("Ploxen"), QStringLiteral("GitHub")};
    NotificationCenter center;
    std::vector<QVariantMap> hints;
    const auto token = center.addObserver(QString(ShellNotifications::transientProcessingInfoRequested), nullptr,
                                          [&](const Notification& n) { hints.push_back(n.userInfo); });
    AppWindowCoordinator coordinator(center);
    coordinator.setDictionaryPageFactory([&](QObject* parent) { return LiveDictionaryPage::makeModel(store, center, parent); });
    coordinator.ensureSettingsWindowCreated();
    auto* window = qobject_cast<QQuickWindow*>(coordinator.settingsWindow());
    ASSERT_NE(window, nullptr) << logs.texts().join(QLatin1Char('\n')).toStdString();
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(test::waitUntil([&] { return window->isExposed(); }, std::chrono::seconds(2)));
    QQuickItem* root = window->contentItem();

    QQuickItem* loader = mainWindowItemNamed(root, QStringLiteral("dictionaryPageLoader"));
    ASSERT_NE(loader, nullptr);
    EXPECT_FALSE(loader->property("active").toBool());
    QQuickItem* navigationItem = mainWindowItemNamed(root, QStringLiteral("nav_dictionary"));
    ASSERT_NE(navigationItem, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return navigationItem->width() > 0 && navigationItem->y() > 0; }, std::chrono::seconds(2)))
        << navigationItem->width() << "x" << navigationItem->height() << " at " << navigationItem->y();
    openMainWindowSection(*window, root, QStringLiteral("dictionary"));
    EXPECT_EQ(window->property("section").toString(), QStringLiteral("dictionary")) << logs.texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return loader->property("status").toInt() == 1; }, std::chrono::seconds(2)))
        << logs.texts().join(QLatin1Char('\n')).toStdString();

    // The page is the store's: a save through it is confirmed once, by the success pill.
    auto* page = qobject_cast<DictionaryPageModel*>(window->property("dictionaryPage").value<QObject*>());
    ASSERT_NE(page, nullptr);
    page->newWord();
    page->setEditorText(QStringLiteral("Kubernetes"));
    page->saveEditor();
    EXPECT_TRUE(store.personalDictionary().contains(QStringLiteral("Kubernetes")));
    ASSERT_EQ(hints.size(), 1u);
    const auto info = ShellNotifications::TransientProcessingInfo::fromUserInfo(hints[0]);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->text, ManualDictionarySaveOutcome::addedWord(QStringLiteral("Kubernetes")).transientMessage());
    EXPECT_DOUBLE_EQ(info->duration, 3.0);
    EXPECT_EQ(info->style, OverlayHintPillStyle::success);

    // Nothing saved, nothing shown.
    page->newWord();
    page->setEditorText(QStringLiteral("kubernetes"));
    page->saveEditor();
    EXPECT_EQ(hints.size(), 1u);

    openMainWindowSection(*window, root, QStringLiteral("notes"));
    EXPECT_EQ(window->property("section").toString(), QStringLiteral("notes"));
    EXPECT_FALSE(loader->property("active").toBool());
}

}  // namespace
}  // namespace ploxen
