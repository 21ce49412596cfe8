#include "ui/window/MainWindowController.h"

#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "records/AppNotifications.h"
#include "settings/AccountDataScope.h"

#include <QVariantMap>

#include <utility>

namespace ploxen {

namespace {

LogLine mainWindowLog(const char* emoji, LogLevel level = LogLevel::Info)
{
    return LogLine(QStringLiteral("[MainWindow]"), QString::fromUtf8(emoji), level);
}

QString uuidText(const std::optional<QUuid>& id)
{
    return id ? id->toString(QUuid::WithoutBraces).toUpper() : QString();
}

std::optional<QUuid> uuidFromText(const QString& text)
{
    const QUuid id = QUuid::fromString(text);
    return id.isNull() ? std::nullopt : std::optional<QUuid>(id);
}

}  // namespace

MainWindowController::MainWindowController(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    observe();
}

MainWindowController::~MainWindowController()
{
    observers_.clear();
}

void MainWindowController::observe()
{
    NotificationCenter& center = s_.notifications;
    const auto on = [&](QLatin1StringView name, std::function<void(const Notification&)> handler) {
        observers_.push_back(center.addObserver(QString(name), nullptr, std::move(handler), this));
    };

    // The status word and the recording flag.
    on(AppNotifications::recordingStateChanged, [this](const Notification& n) {
        if (n.userInfo.isEmpty())
            return;
        const bool recording = AppNotifications::boolValue(n.userInfo, AppNotifications::Key::isRecording).value_or(false);
        const bool wasRecording = isRecording_;
        if (recording != isRecording_) {
            isRecording_ = recording;
            Q_EMIT statusChanged();
        }
        if (recording) {
            setStatus(QStringLiteral("recording"));
        } else if (wasRecording) {
            setStatus(QStringLiteral("processing"));
            scheduleStatusReset("processing");
        }
        // A stop with no recording before it (a refused start) has nothing to process.
    });
    on(AppNotifications::transcriptionCompleted, [this](const Notification& n) {
        // Only a dictation that worked reads "success" (shown as done); a failure reads "error";
        // a reset of the shown result (a cancellation, a result dismissed, nothing heard) has no
        // result to show, so the word rests.
        const auto completion = AppNotifications::TranscriptionCompletion::fromUserInfo(n.userInfo);
        if (completion && completion->reset) {
            if (appState_ != QLatin1String("recording"))
                setStatus(QStringLiteral("idle"));
            return;
        }
        const char* word = completion && completion->isFailure() ? "error" : "success";
        setStatus(QString::fromLatin1(word));
        // Only when nothing came since: a recording started meanwhile keeps its word.
        scheduleStatusReset(word);
    });

    // What was typed for one account is none of the next one's: the drafts go, and so do the
    // fields on screen that hold them, the page's and the settings' (made anew, they start empty).
    // Signed in from signed out with nothing typed, the window shows nothing of an account that
    // left: what it shows stays, not built a second time (as at a launch that signs in).
    accountShown_ = s_.accountSignedIn();
    observers_.push_back(center.addObserver(AccountDataScope::kAccountDataDidChange, nullptr, [this](const Notification&) {
        const bool accountLeft = std::exchange(accountShown_, s_.accountSignedIn());
        const bool typed = !drafts_.isEmpty();
        drafts_.clear();
        if (!accountLeft && !typed)
            return;
        if (pageModel_)
            remakePage();
        if (settingsModalOpen_) {
            remakeLayer(Layer::settings, true, settingsModel_);
            Q_EMIT layersChanged();
        }
    }, this));

    // Navigation.
    on(AppNotifications::showOnboarding, [this](const Notification&) {
        setSettingsModalOpen(false);
        if (!onboardingOpen_)
            rerunAsked_ = true;
        // The settings modal fades out before the onboarding comes in.
        scheduleNextTurn([](MainWindowController& window) { window.setOnboardingOpen(true); }, kOnboardingAfterSettingsDelay);
    });
    on(AppNotifications::showWorkTimer, [this](const Notification&) { showSection(PloxenViewType::workTimer, "showWorkTimer"); });
    on(AppNotifications::showNotes, [this](const Notification& n) {
        setPendingNotesDeepLinkId(uuidText(AppNotifications::noteId(n.userInfo)));
        showSection(PloxenViewType::notes, "showNotes");
    });
    on(AppNotifications::showAssistantTab, [this](const Notification&) { showSection(PloxenViewType::assistant, "showAssistantTab"); });
    on(AppNotifications::showTranscriptionSettings, [this](const Notification&) {
        setSelectedSettingsTab(kTranscriptionSettingsTab);
        openSettings();
    });

    // The account layers. While the window is hidden the account's windows at the tray answer.
    on(AppNotifications::tuskelShowAccountAuth, [this](const Notification&) {
        if (windowVisible())
            setAccountPopoverOpen(true);
    });
    on(AppNotifications::tuskelShowCentralAccountAuth, [this](const Notification& n) {
        if (!windowVisible() || !accountAvailable())
            return;
        setAccountPopoverOpen(false);
        // An unknown mode gives no request; the card then opens on a plain sign-in form.
        centralAccountAuthLaunchIntent_ =
            AccountAuthLaunchIntent::fromUserInfo(n.userInfo.isEmpty() ? std::nullopt : std::optional<QVariantMap>(n.userInfo));
        retire(centralAccount_);
        centralAccount_ = s_.makeAccountPopover(true, centralAccountAuthLaunchIntent_, this);
        centralAccountAuthOpen_ = true;
        Q_EMIT layersChanged();
    });
    on(AppNotifications::tuskelAuthDidComplete, [this](const Notification&) {
        setAccountPopoverOpen(false);
        closeCentralAccountAuth();
    });

    // Deep links.
    on(AppNotifications::showReminders, [this](const Notification& n) {
        setPendingRemindersDeepLinkId(uuidText(AppNotifications::reminderId(n.userInfo)));
        showSection(PloxenViewType::reminders, "showReminders");
    });
    on(AppNotifications::showMeetingsTab, [this](const Notification&) { showSection(PloxenViewType::meetings, "showMeetingsTab"); });
    on(AppNotifications::showMeetingSession, [this](const Notification& n) {
        const auto session = AppNotifications::sessionId(n.userInfo);
        if (!session)
            return;
        showSection(PloxenViewType::meetings, "showMeetingSession");
        // None first and the id a turn later: the meetings page sees a change even when the same
        // meeting is asked for twice.
        selectedMeetingSessionId_.reset();
        Q_EMIT deepLinksChanged();
        const QUuid id = *session;
        scheduleNextTurn([id](MainWindowController& window) {
            window.selectedMeetingSessionId_ = id;
            Q_EMIT window.deepLinksChanged();
        });
    });
}

void MainWindowController::scheduleNextTurn(std::function<void(MainWindowController&)> step, Duration delay)
{
    QPointer<MainWindowController> self(this);
    s_.scheduler.schedule(delay, [self, step = std::move(step)] {
        if (self)
            step(*self);
    });
}

void MainWindowController::setStatus(const QString& state)
{
    ++statusGeneration_;
    if (state == appState_)
        return;
    appState_ = state;
    Q_EMIT statusChanged();
}

void MainWindowController::scheduleStatusReset(const char* onlyFrom)
{
    const quint64 generation = statusGeneration_;
    const QString from = QString::fromLatin1(onlyFrom);
    scheduleNextTurn(
        [generation, from](MainWindowController& window) {
            // A word set since (a new recording, a later result) stays.
            if (window.statusGeneration_ == generation && window.appState_ == from)
                window.setStatus(QStringLiteral("idle"));
        },
        kStatusResetDelay);
}

void MainWindowController::registerPage(PloxenViewType view, Content page)
{
    pages_[view] = std::move(page);
    Q_EMIT sectionsChanged();
    if (view == currentView_)
        remakePage();
}

void MainWindowController::registerLayer(Layer layer, Content content)
{
    layers_[layer] = std::move(content);
    Q_EMIT sectionsChanged();
}

QVariantList MainWindowController::sections() const
{
    QVariantList out;
    for (const PloxenViewType view : PloxenViewTypes::allCases) {
        if (!hasPage(view))
            continue;
        out.append(QVariantMap{{QStringLiteral("view"), PloxenViewTypes::id(view)},
                               {QStringLiteral("title"), PloxenViewTypes::rawValue(view)},
                               {QStringLiteral("icon"), PloxenViewTypes::icon(view)}});
    }
    return out;
}

QUrl MainWindowController::pageSource() const
{
    const auto found = pages_.find(currentView_);
    return found == pages_.end() ? QUrl() : found->second.source;
}

void MainWindowController::selectView(const QString& viewId)
{
    if (const auto view = PloxenViewTypes::fromId(viewId))
        selectView(*view);
}

void MainWindowController::selectView(PloxenViewType view)
{
    showSection(view, "sidebar");
}

void MainWindowController::showSection(PloxenViewType view, const char* reason)
{
    if (!hasPage(view)) {
        mainWindowLog("⚠️", LogLevel::Warning)
            .text(QStringLiteral("Section unavailable; showing Home"))
            .kv(QStringLiteral("section"), PloxenViewTypes::rawValue(view))
            .kv(QStringLiteral("from"), QString::fromLatin1(reason));
        view = fallbackView();
    }
    if (view == currentView_ && pageModel_)
        return;
    currentView_ = view;
    Q_EMIT currentViewChanged();
    remakePage();
}

void MainWindowController::retire(QPointer<QObject>& model)
{
    // A model outlives its view for a while: the view that still shows it (a leaving page, a
    // closing layer) never reads a deleted object. Then the models go, with what they hold (a
    // chat's messages, a page's rows), once no change has come for that while.
    if (model) {
        if (retired_.size() >= 4)
            delete retired_.takeFirst().data();
        retired_.append(model);
        const quint64 generation = ++retireGeneration_;
        scheduleNextTurn(
            [generation](MainWindowController& window) {
                if (generation != window.retireGeneration_)
                    return;
                for (const QPointer<QObject>& retired : std::exchange(window.retired_, {}))
                    delete retired.data();
            },
            retiredModelLifetime);
    }
    model = nullptr;
}

PloxenViewType MainWindowController::fallbackView() const
{
    // Home; while Home has no page, the first section that has one, so the window never opens
    // on an empty page.
    if (hasPage(PloxenViewType::home))
        return PloxenViewType::home;
    for (const PloxenViewType view : PloxenViewTypes::allCases) {
        if (hasPage(view))
            return view;
    }
    return PloxenViewType::home;
}

void MainWindowController::remakePage()
{
    // The page is made anew on every entry, and its model with it.
    retire(pageModel_);
    const auto found = pages_.find(currentView_);
    pageModel_ = found != pages_.end() && found->second.makeModel ? found->second.makeModel(*this, this) : nullptr;
    updateDraftKeepers();
    Q_EMIT pageChanged();
}

QString MainWindowController::pendingNotesDeepLinkId() const
{
    return uuidText(pendingNotesDeepLinkId_);
}

void MainWindowController::setPendingNotesDeepLinkId(const QString& id)
{
    const auto parsed = uuidFromText(id);
    if (parsed == pendingNotesDeepLinkId_)
        return;
    pendingNotesDeepLinkId_ = parsed;
    Q_EMIT deepLinksChanged();
}

QString MainWindowController::pendingRemindersDeepLinkId() const
{
    return uuidText(pendingRemindersDeepLinkId_);
}

void MainWindowController::setPendingRemindersDeepLinkId(const QString& id)
{
    const auto parsed = uuidFromText(id);
    if (parsed == pendingRemindersDeepLinkId_)
        return;
    pendingRemindersDeepLinkId_ = parsed;
    Q_EMIT deepLinksChanged();
}

QString MainWindowController::selectedMeetingSessionId() const
{
    return uuidText(selectedMeetingSessionId_);
}

void MainWindowController::clearSelectedMeetingSession()
{
    if (!selectedMeetingSessionId_)
        return;
    selectedMeetingSessionId_.reset();
    Q_EMIT deepLinksChanged();
}

void MainWindowController::remakeLayer(Layer layer, bool open, QPointer<QObject>& model)
{
    retire(model);
    const auto found = layers_.find(layer);
    if (open && found != layers_.end() && found->second.makeModel)
        model = found->second.makeModel(*this, this);
    updateDraftKeepers();
}

void MainWindowController::updateDraftKeepers()
{
    drafts_.setShownModels({pageModel_, settingsModel_, onboardingModel_, feedbackPopover_});
}

void MainWindowController::setSettingsModalOpen(bool open)
{
    if (open && !settingsAvailable()) {
        mainWindowLog("⚠️", LogLevel::Warning).text(QStringLiteral("Settings modal unavailable"));
        open = false;
    }
    if (open == settingsModalOpen_)
        return;
    settingsModalOpen_ = open;
    remakeLayer(Layer::settings, open, settingsModel_);
    Q_EMIT layersChanged();
}

void MainWindowController::openSettings()
{
    setSettingsModalOpen(true);
}

QUrl MainWindowController::settingsSource() const
{
    const auto found = layers_.find(Layer::settings);
    return settingsModalOpen_ && found != layers_.end() ? found->second.source : QUrl();
}

MainWindowController::Layer MainWindowController::chosenOnboardingLayer() const
{
    // A re-run follows the flow switch alone: asking for it has just marked onboarding as not
    // completed, which would otherwise always pick the setup flow.
    if (rerunAsked_)
        return s_.useOnboardingV2() ? Layer::onboarding : Layer::guidedOnboarding;
    // The setup flow unless onboarding was completed with the step-by-step modal.
    return !s_.hasCompletedOnboarding() || s_.useOnboardingV2() ? Layer::onboarding : Layer::guidedOnboarding;
}

void MainWindowController::setOnboardingOpen(bool open)
{
    const Layer layer = open || !compactTourShown_ ? chosenOnboardingLayer() : Layer::compactTour;
    if (open && !layers_.count(layer)) {
        mainWindowLog("⚠️", LogLevel::Warning).text(QStringLiteral("Onboarding unavailable"));
        open = false;
        rerunAsked_ = false;
    }
    if (open == onboardingOpen_ && !(open && compactTourShown_))
        return;
    // An open onboarding closes (`layer` was chosen with the flag): the re-run is over. A closing
    // of the shared layer while the re-run is still to come (the settings going) is not its end.
    if (!open)
        rerunAsked_ = false;
    onboardingOpen_ = open;
    compactTourShown_ = false;
    remakeLayer(layer, open, onboardingModel_);
    Q_EMIT layersChanged();
}

void MainWindowController::openCompactTour()
{
    if (!compactTourAvailable()) {
        mainWindowLog("⚠️", LogLevel::Warning).text(QStringLiteral("Compact tour unavailable"));
        return;
    }
    if (onboardingOpen_ && compactTourShown_)
        return;
    // Whatever else the layer shows gives way to it.
    onboardingOpen_ = true;
    compactTourShown_ = true;
    remakeLayer(Layer::compactTour, true, onboardingModel_);
    Q_EMIT layersChanged();
}

QUrl MainWindowController::onboardingSource() const
{
    if (!onboardingOpen_)
        return {};
    const auto found = layers_.find(compactTourShown_ ? Layer::compactTour : chosenOnboardingLayer());
    return found != layers_.end() ? found->second.source : QUrl();
}

void MainWindowController::setAccountPopoverOpen(bool open)
{
    if (open && !accountAvailable())
        open = false;
    if (open == accountPopoverOpen_)
        return;
    accountPopoverOpen_ = open;
    retire(accountPopover_);
    accountPopover_ = open ? s_.makeAccountPopover(false, std::nullopt, this) : nullptr;
    Q_EMIT layersChanged();
}

void MainWindowController::toggleAccountPopover()
{
    bringToFront();
    setAccountPopoverOpen(!accountPopoverOpen_);
}

void MainWindowController::closeCentralAccountAuth()
{
    if (!centralAccountAuthOpen_ && !centralAccountAuthLaunchIntent_)
        return;
    centralAccountAuthOpen_ = false;
    centralAccountAuthLaunchIntent_.reset();
    retire(centralAccount_);
    Q_EMIT layersChanged();
}

QObject* MainWindowController::makeFeedbackPopover(QObject* parent)
{
    feedbackPopover_ = s_.makeFeedbackPopover ? s_.makeFeedbackPopover(*this, parent) : nullptr;
    updateDraftKeepers();
    return feedbackPopover_;
}

QObject* MainWindowController::makeHelpPopover(QObject* parent)
{
    return s_.makeHelpPopover ? s_.makeHelpPopover(parent) : nullptr;
}

void MainWindowController::bringToFront()
{
    s_.bringToFront();
}

void MainWindowController::setSelectedSettingsTab(int tab)
{
    if (tab == selectedSettingsTab_)
        return;
    selectedSettingsTab_ = tab;
    Q_EMIT selectedSettingsTabChanged();
}

void MainWindowController::setShowingApiKey(bool showing)
{
    if (showing == showingApiKey_)
        return;
    showingApiKey_ = showing;
    Q_EMIT showingApiKeyChanged();
}

void MainWindowController::setHistoryExpanded(bool expanded)
{
    if (expanded == historyExpanded_)
        return;
    historyExpanded_ = expanded;
    Q_EMIT historyExpandedChanged();
}

void MainWindowController::setCopiedId(const std::optional<QUuid>& id)
{
    if (id == copiedId_)
        return;
    copiedId_ = id;
    Q_EMIT copiedIdChanged();
}

QString MainWindowController::copiedIdText() const
{
    return uuidText(copiedId_);
}

void MainWindowController::setCopiedIdText(const QString& id)
{
    setCopiedId(uuidFromText(id));
}

void MainWindowController::setSidebarCollapsed(bool collapsed)
{
    if (collapsed == sidebarCollapsed_)
        return;
    sidebarCollapsed_ = collapsed;
    Q_EMIT sidebarCollapsedChanged();
}

void MainWindowController::setWindowVisible(bool visible)
{
    if (visible == windowVisible_)
        return;
    windowVisible_ = visible;
    if (!visible) {
        // The account popover belongs to the window it was opened in.
        setAccountPopoverOpen(false);
        return;
    }
    if (!hasPage(currentView_))
        showSection(fallbackView(), "window");
    else if (!pageModel_)
        remakePage();
    // The start-up check: onboarding never completed opens the setup flow. A re-run marked it not
    // completed on purpose and keeps the flow the switch chose.
    if (s_.hasCompletedOnboarding() || rerunAsked_)
        return;
    if (!s_.useOnboardingV2())
        s_.setUseOnboardingV2(true);
    scheduleNextTurn([](MainWindowController& window) { window.setOnboardingOpen(true); });
}

}  // namespace ploxen
