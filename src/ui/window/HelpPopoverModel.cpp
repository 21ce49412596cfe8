/*
 * Builds the shortcut rows from the current settings on each read, and settings observers signal
 * when they must be read again. A chain of one-shot timers runs the key cap pulse for as long as
 * the model lives. The diagnostics actions share one status line, and sending is a coroutine that
 * may outlive the popover, so it checks for the model before writing its result.
 */
#include "ui/window/HelpPopoverModel.h"

#include "account/FeedbackManager.h"
#include "platform/Async.h"
#include "platform/Clipboard.h"
#include "settings/SettingsStore.h"
#include "ui/settings/KeyboardSettingsRules.h"

#include <QPointer>
#include <QVariantMap>

namespace ploxen {

HelpPopoverModel::HelpPopoverModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    // The observers capture this model directly, so the destructor has to remove them by the ids
    // kept here.
    bindingsObserver_ = s_.settings.shortcutBindings.observe([this](const ShortcutBindings&) { Q_EMIT shortcutsChanged(); });
    // The captions name the key the listener took for the trigger.
    fnKeyObserver_ = s_.settings.fnKeysymName.observe([this](const QString&) { Q_EMIT shortcutsChanged(); });
    schedulePulse();
}

HelpPopoverModel::~HelpPopoverModel()
{
    pulse_.cancel();
    s_.settings.shortcutBindings.removeObserver(bindingsObserver_);
    s_.settings.fnKeysymName.removeObserver(fnKeyObserver_);
}

QVariantList HelpPopoverModel::shortcuts() const
{
    const ShortcutBindings active = KeyboardSettingsRules::activeBindings(s_.settings.shortcutBindings());
    // Recording first, then the special modes, cancel last: the declaration order already is.
    QVariantList rows;
    for (const ShortcutAction action : ShortcutActions::allCases()) {
        // An action without an active binding still gets its row, with an empty key list.
        QStringList keys;
        if (action == ShortcutAction::cancel)
            keys = {QStringLiteral("Esc")};  // whatever its stored binding says
        else if (active.contains(action))
            keys = KeyboardSettingsRules::keyCaps(active.value(action));
        rows << QVariantMap{{QStringLiteral("keys"), keys},
                            {QStringLiteral("description"), ShortcutActions::helpDescription(action)},
                            {QStringLiteral("animate"), ShortcutActions::animatesInHelp(action)}};
    }
    return rows;
}

// One cycle is 4200 ms released, then 170 ms pressed, and then this method runs again, 4370 ms in
// all. pulse_ is reassigned at each step to the timer now pending, so the destructor's single
// cancel ends the chain in either phase.
void HelpPopoverModel::schedulePulse()
{
    QPointer<HelpPopoverModel> self(this);
    pulse_ = s_.scheduler.schedule(kPulseInterval, [self] {
        if (!self)
            return;
        self->setKeysPressed(true);
        self->pulse_ = self->s_.scheduler.schedule(kPulseLength, [self] {
            if (!self)
                return;
            self->setKeysPressed(false);
            self->schedulePulse();
        });
    });
}

void HelpPopoverModel::setKeysPressed(bool pressed)
{
    if (keysPressed_ == pressed)
        return;
    keysPressed_ = pressed;
    Q_EMIT keysPressedChanged();
}

void HelpPopoverModel::copyDiagnostics()
{
    // The clipboard and feedback pointers may be null, and this check covers both.
    if (!diagnosticsAvailable())
        return;
    s_.clipboard->clear();
    s_.clipboard->setText(s_.feedback->buildDiagnosticsBundle());
    // Only the words change: after a failed send the line stays red.
    diagnosticsStatus_ = QStringLiteral("Copied diagnostics bundle");
    Q_EMIT diagnosticsChanged();
}

void HelpPopoverModel::sendDiagnostics()
{
    // One send at a time: sending_ stays set until the result is in.
    if (!diagnosticsAvailable() || sending_)
        return;
    diagnosticsStatus_.clear();
    diagnosticsStatusTone_ = QStringLiteral("green");
    sending_ = true;
    Q_EMIT diagnosticsChanged();
    // The model and the manager go in as parameters, not captures: a coroutine copies its
    // parameters into its own frame, while captures would die with this temporary lambda at the
    // first suspension. The manager is a plain pointer and must live until the submission ends.
    startDetached([](QPointer<HelpPopoverModel> model, FeedbackManager* feedback) -> QCoro::Task<void> {
        const FeedbackManager::SubmitResult result = co_await feedback->submitDiagnostics();
        // The popover may have closed during the wait; the submission has finished by then and
        // only its status line is dropped.
        if (!model)
            co_return;
        switch (result.kind) {
        case FeedbackManager::SubmitResult::Kind::savedLocallyOnly:
            model->diagnosticsStatus_ = QStringLiteral("Saved locally. Cloud sync unavailable: ") + result.message;
            model->diagnosticsStatusTone_ = QStringLiteral("blue");
            break;
        case FeedbackManager::SubmitResult::Kind::failedLocally:
            model->diagnosticsStatus_ = result.message;
            model->diagnosticsStatusTone_ = QStringLiteral("red");
            break;
        case FeedbackManager::SubmitResult::Kind::syncedToCloud:
            model->diagnosticsStatus_ = QStringLiteral("Diagnostics synced to cloud");
            model->diagnosticsStatusTone_ = QStringLiteral("green");
            break;
        }
        // Cleared after every kind of result, so a failed send can be tried again.
        model->sending_ = false;
        Q_EMIT model->diagnosticsChanged();
    }(QPointer<HelpPopoverModel>(this), s_.feedback),
                  QStringLiteral("HelpPopover.sendDiagnostics"));
}

void HelpPopoverModel::openDocumentation()
{
    open(kDocumentationAddress);
}

void HelpPopoverModel::openMakerProfile()
{
    open(kMakerProfileAddress);
}

void HelpPopoverModel::open(const QUrl& address)
{
    // Any address that is not valid https is dropped silently and never reaches the desktop.
    if (address.isValid() && address.scheme() == QLatin1String("https"))
        s_.openUrl(address);
}

}  // namespace ploxen
