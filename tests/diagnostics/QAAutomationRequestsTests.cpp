#include "diagnostics/QAAutomationRequests.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ploxen;

namespace {

using Action = QAAutomationRecordingAction;

QUrl url(const char* text)
{
    return QUrl(QString::fromUtf8(text));
}

TEST(QAAutomationRequests, RecordingActionFromPathOrQuery)
{
    struct Case {
        const char* url;
        std::optional<Action> action;
    };
    const std::vector<Case> cases = {
        {"PLOXEN://QA/Recording/STOP", Action::stop},
        {"ploxen://qa//recording//start/", Action::start},
        {"ploxen://qa/recording/pause?action=start", Action::start},
        {"ploxen://qa/recording?action=%20Toggle%20", Action::toggle},
        {"ploxen://qa/recording/toggle/extra?action=stop", Action::toggle},
        {"ploxen://qa/recording", std::nullopt},
        {"ploxen://qa/recording?action=", std::nullopt},
        {"ploxen://qa/recording?action=&action=start", std::nullopt},
        {"ploxen://qa/recording?action=pause", std::nullopt},
        {"tuskel://qa/recording/start", std::nullopt},
        {"ploxen://other/recording/start", std::nullopt},
        {"ploxen://qa/command/start", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QAAutomationRecordingActions::parse(url(c.url)), c.action) << c.url;
}

TEST(QAAutomationRequests, TargetMayBeSpelledEitherWay)
{
    EXPECT_EQ(QAAutomationRecordingActions::targetBundleIdentifier(url("ploxen://qa/recording/start?targetBundleIdentifier=%20org.gnome.Gedit%20")),
              QStringLiteral("org.gnome.Gedit"));
    EXPECT_EQ(QAAutomationRecordingActions::targetBundleIdentifier(url("ploxen://qa/recording/start?TARGETBUNDLE=kate")), QStringLiteral("kate"));
    // The first item of either spelling wins, even when a later one has a value.
    EXPECT_EQ(QAAutomationRecordingActions::targetBundleIdentifier(url("ploxen://qa/recording/start?targetbundle=a&targetBundleIdentifier=b")),
              QStringLiteral("a"));
    EXPECT_FALSE(QAAutomationRecordingActions::targetBundleIdentifier(url("ploxen://qa/recording/start?targetbundle=%20&targetbundle=b")));

    const auto longForm = QAAutomationDictationRequest::parse(url("ploxen://qa/dictation?text=hello&targetBundleIdentifier=org.kde.kate"));
    const auto shortForm = QAAutomationDictationRequest::parse(url("ploxen://qa/dictation/more?targetbundle=org.kde.kate&text=%20hello%0A"));
    ASSERT_TRUE(longForm);
    EXPECT_EQ(longForm, shortForm);
    EXPECT_EQ(*longForm, (QAAutomationDictationRequest{QStringLiteral("hello"), QStringLiteral("org.kde.kate")}));
    EXPECT_EQ(QAAutomationAudioDictationRequest::parse(url("ploxen://qa/audio-dictation?fixture=a.wav&targetBundleIdentifier=x")),
              (QAAutomationAudioDictationRequest{QStringLiteral("a.wav"), QStringLiteral("x")}));
}

TEST(QAAutomationRequests, CommandAndDictationNeedTheirItems)
{
    EXPECT_EQ(QAAutomationCommandRequest::parse(url("ploxen://qa/command/extra?text=hi")), QAAutomationCommandRequest{QStringLiteral("hi")});
    EXPECT_FALSE(QAAutomationCommandRequest::parse(url("ploxen://qa/command?text=%20%20")));
    EXPECT_FALSE(QAAutomationCommandRequest::parse(url("ploxen://qa/command")));
    EXPECT_FALSE(QAAutomationDictationRequest::parse(url("ploxen://qa/dictation?text=hello")));
    EXPECT_FALSE(QAAutomationDictationRequest::parse(url("ploxen://qa/dictation?targetbundle=x")));
    // An over-long value anywhere in the query makes the URL nothing.
    const QString longText(QAAutomationURL::kMaximumQueryValueLength + 1, u'a');
    EXPECT_FALSE(QAAutomationCommandRequest::parse(QUrl(QStringLiteral("ploxen://qa/command?text=") + longText)));
    EXPECT_FALSE(QAAutomationCommandRequest::parse(QUrl(QStringLiteral("ploxen://qa/command?text=hi&pad=") + longText)));
    EXPECT_TRUE(QAAutomationCommandRequest::parse(QUrl(QStringLiteral("ploxen://qa/command?text=") + longText.left(QAAutomationURL::kMaximumQueryValueLength))));
}

TEST(QAAutomationRequests, FixtureMustBeABareWavName)
{
    struct Case {
        const char* fixture;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"a.wav", true},     {"A.WAV", true},      {"take%201.Wav", true}, {"..%2Fa.wav", false}, {"a%2Fb.wav", false},
        {"a%5Cb.wav", false}, {".wav", false},      {"a.WAV.txt", false},   {"a", false},          {"..", false},
        {".", false},        {"a%00.wav", false},  {"", false},
    };
    for (const Case& c : cases) {
        const QUrl u(QStringLiteral("ploxen://qa/audio-dictation?targetbundle=b&fixture=") + QString::fromUtf8(c.fixture));
        EXPECT_EQ(QAAutomationAudioDictationRequest::parse(u).has_value(), c.accepted) << c.fixture;
    }
    // Exactly one path word, and a target is required.
    EXPECT_FALSE(QAAutomationAudioDictationRequest::parse(url("ploxen://qa/audio-dictation/x?fixture=a.wav&targetbundle=b")));
    EXPECT_FALSE(QAAutomationAudioDictationRequest::parse(url("ploxen://qa/audio-dictation?fixture=a.wav")));
}

}  // namespace
