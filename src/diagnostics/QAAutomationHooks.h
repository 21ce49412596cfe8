#pragma once

#include "diagnostics/QAAutomationHost.h"
#include "diagnostics/QAAutomationRequests.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class DictationLatencyTelemetry;
class Scheduler;
class SerialQueue;
class UserDefaults;

// Whether an automation URL may act: automation off (the hooks then only say so), a token that is
// not this launch's, or admitted.
enum class QAAutomationURLAdmission { disabled, unauthorized, admitted };

// The four automation requests the URL entry hands on, and the check it makes first.
class QAAutomationRequestHandler {
public:
    virtual ~QAAutomationRequestHandler() = default;
    virtual QAAutomationURLAdmission admitURLToken(const std::optional<QString>& presentedToken) const = 0;
    virtual void handleQAAutomationRecordingAction(QAAutomationRecordingAction action, const std::optional<QString>& targetBundleIdentifier) = 0;
    virtual void handleQAAutomationCommand(const QAAutomationCommandRequest& request) = 0;
    virtual void handleQAAutomationAudioDictation(const QAAutomationAudioDictationRequest& request) = 0;
    virtual void handleQAAutomationDictation(const QAAutomationDictationRequest& request) = 0;
};

// Lets an outside harness drive whole dictations: automation URLs, the environment-driven
// autorun, the status and capture files and the stop file. Nothing here acts unless the process
// was started with TUSKEL_ENABLE_DICTATION_QA_AUTOMATION=1: the stored preference
// "enableDictationQAAutomation" alone would let any web page or local process type text or start
// the microphone, so it is only reported as ignored. Even then a URL acts only when it carries
// this launch's random token ("token=..."), which the hooks write, owner-only, to the file named
// by TUSKEL_QA_URL_TOKEN_FILE: a web page that opens an application URL cannot know it. Main
// thread only.
class QAAutomationHooks final : public QObject, public QAAutomationRequestHandler {
    Q_OBJECT
public:
    struct Dependencies {
        QAAutomationHost& host;
        Scheduler& scheduler;
        // Reads fixtures off the main thread.
        SerialQueue& fixtureQueue;
        // The process environment at the moment of each use.
        std::function<QProcessEnvironment()> environment = [] { return QProcessEnvironment::systemEnvironment(); };
        // The standard defaults, only to say that a stored switch was ignored; may be null.
        std::shared_ptr<UserDefaults> defaults = nullptr;
        // Times the automated dictations like spoken ones; none: they are not timed.
        DictationLatencyTelemetry* latency = nullptr;
        // "applications" or "noncanonical", as the latency reports name this copy.
        QString launchOrigin = QStringLiteral("noncanonical");
    };

    inline static const QString kStoredSwitchKey = QStringLiteral("enableDictationQAAutomation");
    inline static const QString kURLTokenFileVariable = QStringLiteral("TUSKEL_QA_URL_TOKEN_FILE");
    static constexpr double kStopFilePollSeconds = 0.2;
    static constexpr double kDefaultStartDelaySeconds = 1.2;
    static constexpr double kDefaultStopTimeoutSeconds = 90;

    explicit QAAutomationHooks(Dependencies dependencies, QObject* parent = nullptr);
    ~QAAutomationHooks() override;

    bool isQAAutomationEnabled() const;
    // This launch's URL token; none while automation is off.
    const std::optional<QString>& urlToken() const { return urlToken_; }
    QAAutomationURLAdmission admitURLToken(const std::optional<QString>& presentedToken) const override;
    void writeQAAutomationStatusIfNeeded(const QString& status);
    // Only the text of an automation dictation goes to the capture file; a person's own
    // dictation never does, whatever the environment says.
    void writeQAAutomationCapturedOutputIfNeeded(const QString& text, bool fromAutomationRun);
    // Polls every 0.2 s until the file exists (true) or the timeout has passed (false, with one
    // log line). A timeout of 0 or less answers false at once, without looking.
    void waitForQAAutomationStopFile(const QString& path, double timeoutSeconds, std::function<void(bool)> done);

    void handleQAAutomationRecordingAction(QAAutomationRecordingAction action, const std::optional<QString>& targetBundleIdentifier) override;
    void handleQAAutomationCommand(const QAAutomationCommandRequest& request) override;
    void handleQAAutomationAudioDictation(const QAAutomationAudioDictationRequest& request) override;
    void handleQAAutomationDictation(const QAAutomationDictationRequest& request) override;

    void processQAAutomationDictation(const QString& text, const RunningApplicationInfo& target);
    void processQAAutomationAudioDictation(const QAAutomationAudioFixturePayload& payload, const RunningApplicationInfo& target);

    // Once per launch, as the last step of finishing launching: schedules the command, text
    // dictation or recording run the environment asks for.
    void scheduleQAAutomationAutorunIfNeeded();

private:
    struct AutorunSettings;
    bool isBusy() const;
    std::optional<RunningApplicationInfo> resolveTarget(const QString& bundleIdentifier) const;
    // Log `ignoredLine` with the reason (and report a missing target in the status file).
    bool refusedAsBusy(const QString& ignoredLine) const;
    std::optional<RunningApplicationInfo> targetOrRefuse(const QString& ignoredLine, const QString& bundleIdentifier);
    bool isStoredSwitchOn() const;
    void afterDelay(double seconds, std::function<void()> work);
    void continueAudioDictation(const QAAutomationAudioFixturePayload& payload, const RunningApplicationInfo& target);
    bool abortAudioDictationIfStale(const RunningApplicationInfo& target);
    void runDictationAutorun(const AutorunSettings& settings);
    void runRecordingAutorun(const AutorunSettings& settings);
    void beginLatencyAttempt();

    Dependencies d_;
    std::optional<QString> urlToken_;
    bool autorunScheduled_ = false;
    quint64 statusWrites_ = 0;
};

}  // namespace ploxen
