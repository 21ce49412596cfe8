#include "audio/SystemAudioInputMonitor.h"

#include "platform/InMemoryWorkspace.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <map>

using namespace ploxen;

namespace {

TEST(SystemAudioInputMonitorTest, CompactNames)
{
    const std::vector<std::pair<QString, QString>> cases{
        {"MacBook Pro Microphone", "MacBook Mic"},
        {"MacBook Air Microphone", "MacBook Mic"},
        {"External Microphone", "External Mic"},
        {"  USB microphone  ", "USB microphone"},         // replacement is case-sensitive; trimmed
        {"Abcdefghijklmnopqr", "Abcdefghijklmnopqr"},     // 18 characters stay whole
        {"Abcdefghijklmn opqrs", "Abcdefghijklmn…"},      // 19 or more: 15, trimmed, ellipsis
        {"Built-in Audio Analog Stereo", "Built-in Audio…"},
        {"🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️", "🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️"},  // 18 graphemes
    };
    for (const auto& [full, compact] : cases)
        EXPECT_EQ(SystemAudioInputMonitor::compactDisplayName(full), compact) << qPrintable(full);
}

TEST(SystemAudioInputMonitorTest, NamesFollowDefaultThenFirstDeviceThenFallback)
{
    std::optional<QString> defaultName;
    QStringList devices;
    SystemAudioInputMonitor::Services services;
    services.defaultInputName = [&] { return defaultName; };
    services.inputNames = [&] { return devices; };
    SystemAudioInputMonitor monitor(services);
    EXPECT_EQ(monitor.fullInputName(), QStringLiteral("System Microphone"));
    EXPECT_EQ(monitor.currentInputName(), QStringLiteral("System Mic"));

    devices = {QStringLiteral("Webcam Microphone"), QStringLiteral("Headset")};
    monitor.refresh();
    EXPECT_EQ(monitor.currentInputName(), QStringLiteral("Webcam Mic"));

    defaultName = QStringLiteral("Headset");
    monitor.refresh();
    EXPECT_EQ(monitor.fullInputName(), QStringLiteral("Headset"));
}

TEST(SystemAudioInputMonitorTest, ApplicationSwitchRefreshesAndObserversRegisterOnce)
{
    InMemoryWorkspace workspace;
    QString name = QStringLiteral("First Microphone");
    SystemAudioInputMonitor::Services services;
    services.defaultInputName = [&] { return std::optional<QString>(name); };
    services.workspace = &workspace;
    SystemAudioInputMonitor monitor(services);
    monitor.startMonitoringIfNeeded();
    EXPECT_EQ(workspace.observerCount(), 1);

    name = QStringLiteral("Second Microphone");
    EXPECT_EQ(monitor.currentInputName(), QStringLiteral("First Mic"));  // no device listener
    workspace.userActivates(RunningApplicationInfo{"org.example.Editor", "Editor", 7});
    EXPECT_EQ(monitor.currentInputName(), QStringLiteral("Second Mic"));
}

TEST(SystemAudioInputMonitorTest, SettingsCommandsStopAtTheFirstThatStarts)
{
    QList<QStringList> tried;
    SystemAudioInputMonitor::Services services;
    services.launch = [&](const QStringList& command) {
        tried.append(command);
        return tried.size() == 2;
    };
    SystemAudioInputMonitor monitor(services);
    monitor.openSystemInputSettings();
    ASSERT_EQ(tried.size(), 2);
    EXPECT_EQ(tried, SystemAudioInputMonitor::inputSettingsCommands().mid(0, 2));
}

}  // namespace
