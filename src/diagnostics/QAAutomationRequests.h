#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace ploxen {

// The automation URLs (scheme "ploxen", host "qa") parsed into requests. Pure: no state, no logs;
// every parser answers nothing for a URL that does not match its form exactly.
//
// Common rules: scheme and host compared lowercased; the path split on "/" with empty words
// dropped and compared lowercased; query item names compared lowercased, the first item of a
// name wins, its value is trimmed. A query value longer than kMaximumQueryValueLength makes the
// URL match nothing. The target application may be named by "targetBundleIdentifier" or by
// "targetbundle"; whichever comes first counts.
namespace QAAutomationURL {

inline constexpr qsizetype kMaximumQueryValueLength = 4096;

// The lowercased, non-empty path words of `url`.
QStringList pathWords(const QUrl& url);
// The trimmed value of the first query item whose lowercased name is in `names`; nothing when
// absent or when its value is longer than the limit.
std::optional<QString> firstQueryValue(const QUrl& url, const QStringList& lowercasedNames);
// The trimmed "token" query value: the per-launch token an automation URL must carry.
std::optional<QString> presentedToken(const QUrl& url);
// True when some query value is longer than kMaximumQueryValueLength.
bool hasOverlongQueryValue(const QUrl& url);
// True for scheme "ploxen" and host "qa", in any case.
bool isAutomationUrl(const QUrl& url);

}  // namespace QAAutomationURL

enum class QAAutomationRecordingAction { start, stop, toggle };

QString toString(QAAutomationRecordingAction action);
// Exact comparison with the raw values "start", "stop", "toggle".
std::optional<QAAutomationRecordingAction> qaAutomationRecordingActionFromString(const QString& raw);

namespace QAAutomationRecordingActions {

// ploxen://qa/recording/<action> or ploxen://qa/recording?action=<action>: the second path word
// wins when it names an action, else the "action" item (lowercased).
std::optional<QAAutomationRecordingAction> parse(const QUrl& url);
// The trimmed, non-empty target application; looks at the query only.
std::optional<QString> targetBundleIdentifier(const QUrl& url);

}  // namespace QAAutomationRecordingActions

// ploxen://qa/command?text=TEXT
struct QAAutomationCommandRequest {
    QString text;

    bool operator==(const QAAutomationCommandRequest&) const = default;
    static std::optional<QAAutomationCommandRequest> parse(const QUrl& url);
};

// ploxen://qa/dictation?text=TEXT&targetbundle=APP
struct QAAutomationDictationRequest {
    QString text;
    QString targetBundleIdentifier;

    bool operator==(const QAAutomationDictationRequest&) const = default;
    static std::optional<QAAutomationDictationRequest> parse(const QUrl& url);
};

// ploxen://qa/audio-dictation?fixture=NAME.wav&targetbundle=APP; the fixture is a bare file name
// inside the fixture folder (see QAAutomationAudioFixturePolicy).
struct QAAutomationAudioDictationRequest {
    QString fixtureBasename;
    QString targetBundleIdentifier;

    bool operator==(const QAAutomationAudioDictationRequest&) const = default;
    static std::optional<QAAutomationAudioDictationRequest> parse(const QUrl& url);
    // A plain "<name>.wav" file name: no folder part, no "." or "..", no NUL, a non-empty stem.
    static bool isValidFixtureName(const QString& name);
};

}  // namespace ploxen
