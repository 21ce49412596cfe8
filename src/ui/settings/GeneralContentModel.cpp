/*
 * Registers the store's values with the SettingsValues base and derives the health card, its texts
 * and its repairs from them. Registration happens once, in the constructor; after that the getters
 * work out their answer on every read from the store and the host's services, so apart from the
 * repair message no result is kept here. The stored trigger key and the host's input state meet in
 * fnConflict, which decides whether the card shows, which action it offers and what the recovery
 * texts say. Repairs report through the repair message, which has a change signal of its own.
 */
#include "ui/settings/GeneralContentModel.h"

#include "records/LifetimeMetrics.h"
#include "settings/SettingsStore.h"
#include "settings/ShortcutCaptions.h"

#include <QVariantMap>

#include <cmath>

namespace ploxen {

namespace {

QString caption(HotkeyType key)
{
    return ShortcutCaptions::key(key);
}

}  // namespace

// This text goes to the clipboard through copyRepairCommand; the model does not run it.
QString GeneralContentModel::repairCommand()
{
    return QStringLiteral("gsettings set org.gnome.desktop.interface toolkit-accessibility true");
}

// The registered functions hold the store by reference and reach the services through this, so the
// store must outlive the model. The services are moved into s_ before the body runs, which is why
// the body reads s_ and not the parameter.
GeneralContentModel::GeneralContentModel(SettingsStore& store, Services services, QObject* parent)
    : SettingsValues(parent)
    , store_(store)
    , s_(std::move(services))
{
    // The key is an enum in the store and a text for the page; the two functions convert in each
    // direction.
    addRaw(store.hotkey, &toString, &hotkeyTypeFromString);
    add(store.autoInject);
    add(store.instantSelectedTextRewriteEnabled);
    add(store.pauseMusicAndSpotifyDuringRecording);
    add(store.pauseBrowserAudioDuringRecording);
    add(store.wakeWordEnabled);
    add(store.soundEnabled);
    add(store.soundEffect);
    add(
        store.soundEffectsVolume.name(), [&store] { return QVariant(store.soundEffectsVolume()); },
        [&store](const QVariant& v) {
            // A text such as "0.5" converts and is stored. "abc" yields 0 with ok false, and
            // without the check that 0 would be written as the volume.
            bool ok = false;
            const double volume = v.toDouble(&ok);
            if (ok)
                store.soundEffectsVolume = volume;
        },
        observing(store.soundEffectsVolume));
    add(store.soundRecordingEnabled);
    add(store.soundCompletionEnabled);
    add(store.soundTimerReminderEnabled);
    add(store.soundMeetingEnabled);
    add(store.soundStartupEnabled);
    // Read only here: the word total follows the local count and the list's length.
    add(
        QStringLiteral("totalWords"), [&store] { return QVariant(store.totalWords()); }, [](const QVariant&) {},
        observing(store.totalWords));
    // The whole history is observed but its length alone is handed out; the empty setter discards
    // whatever is written to this name.
    add(
        QStringLiteral("historyCount"), [&store] { return QVariant(store.history().size()); }, [](const QVariant&) {},
        observing(store.history));
    // Without an observer the value is not registered at all. The health getters still work then,
    // because they call s_.inputState() directly, whose default reports missingAccessibility.
    if (s_.observeHotkeyHealth)
        add(QStringLiteral("inputState"), [this] { return QVariant(toString(s_.inputState())); }, [](const QVariant&) {},
            s_.observeHotkeyHealth);
    if (s_.observeWakeWordProblem)
        add(QStringLiteral("wakeWordProblem"), [this] { return QVariant(s_.wakeWordProblem()); }, [](const QVariant&) {},
            s_.observeWakeWordProblem);
}

QString GeneralContentModel::wakeWordProblem() const
{
    // Switched off, the listener has nothing to say.
    return store_.wakeWordEnabled() ? s_.wakeWordProblem() : QString();
}

QVariantList GeneralContentModel::hotkeyOptions() const
{
    QVariantList list;
    for (const HotkeyType key : allHotkeyTypes())
        list << QVariantMap{{QStringLiteral("value"), toString(key)}, {QStringLiteral("title"), caption(key)}};
    return list;
}

QVariantList GeneralContentModel::soundOptions() const
{
    // Values and titles are paired by position, and the loop bound of 5 must equal the length of
    // both arrays when a sound is added.
    static const char* const kValues[] = {"hmm", "sound1", "sound2", "sound3", "sound4"};
    static const char* const kTitles[] = {"Hmm", "Sound 1", "Sound 2", "Sound 3", "Sound 4"};
    QVariantList list;
    for (int i = 0; i < 5; ++i)
        list << QVariantMap{{QStringLiteral("value"), QString::fromLatin1(kValues[i])},
                            {QStringLiteral("title"), QString::fromLatin1(kTitles[i])}};
    return list;
}

// True only while Fn is the trigger key, and then from either of two sources: the listener's state
// or the host's estimate. With Fn stored, readyEventTap and an estimate of true, there is a
// conflict; with the option key stored there is none, whatever the listener reports.
bool GeneralContentModel::fnConflict() const
{
    return store_.hotkey() == HotkeyType::fn
           && (s_.inputState() == HotkeyInputState::fnConflictDegraded || s_.isFnConflictLikely());
}

// A working listener alone hides the card; readyEventTap together with a likely Fn conflict still
// shows it.
bool GeneralContentModel::healthVisible() const
{
    return s_.inputState() != HotkeyInputState::readyEventTap || fnConflict();
}

bool GeneralContentModel::healthRed() const
{
    return s_.inputState() == HotkeyInputState::missingAccessibility;
}

QString GeneralContentModel::healthTitle() const
{
    switch (s_.inputState()) {
    case HotkeyInputState::readyEventTap: return QStringLiteral("Hotkey ready");
    case HotkeyInputState::fallbackLocalOnly: return QStringLiteral("Hotkey degraded (local fallback)");
    case HotkeyInputState::fnConflictDegraded: return QStringLiteral("Fn conflict likely");
    case HotkeyInputState::missingAccessibility: return QStringLiteral("Hotkey permission missing");
    }
    // Reached by a value outside the four states, which gives an empty title.
    return {};
}

QString GeneralContentModel::healthDetail() const
{
    // The desktop's own names replace the Mac's: XInput2 for the event tap, assistive
    // technologies for the accessibility approval, a desktop shortcut for the Fn key's action.
    const QString fn = caption(HotkeyType::fn);
    switch (s_.inputState()) {
    case HotkeyInputState::readyEventTap: return QStringLiteral("Global %1 hotkey is active.").arg(fn);
    case HotkeyInputState::fallbackLocalOnly:
        return QStringLiteral("The key listener (XInput2) is unavailable. Hotkey may only work while Ploxen is active.");
    case HotkeyInputState::fnConflictDegraded:
        // Both %1 marks are filled by the single arg call, since it replaces every occurrence of
        // the lowest-numbered mark.
        return QStringLiteral("Ploxen can see %1, but the desktop or another app may still own it first. Keep %1 only after "
                              "removing any desktop shortcut on that key.")
            .arg(fn);
    case HotkeyInputState::missingAccessibility:
        return QStringLiteral("Turn on assistive technologies in your desktop's accessibility settings. Then relaunch Ploxen.");
    }
    return {};
}

QString GeneralContentModel::healthAction() const
{
    // The missing permission is tested first and wins over a conflict: with Fn stored,
    // missingAccessibility and a likely conflict, the answer is "accessibility" and not "switch".
    // The returned words are the ones the page compares, so they must match the property's list.
    if (s_.inputState() == HotkeyInputState::missingAccessibility)
        return QStringLiteral("accessibility");
    if (fnConflict())
        return QStringLiteral("switch");
    return QStringLiteral("note");
}

QString GeneralContentModel::healthNote() const
{
    // Built on healthAction so that note and action cannot disagree. Both "note" and
    // "accessibility" get the fallback sentence.
    if (healthAction() == QLatin1String("switch"))
        return QStringLiteral("This can happen before recording even starts, not just during paste.");
    return QStringLiteral("Hotkey fallback is active. Ploxen may only catch the trigger reliably while it is frontmost.");
}

QString GeneralContentModel::fnName() const
{
    return caption(HotkeyType::fn);
}

QString GeneralContentModel::switchTitle() const
{
    return QStringLiteral("Switch To %1").arg(caption(HotkeyType::option));
}

QString GeneralContentModel::triggerHelp() const
{
    const QString fn = caption(HotkeyType::fn);
    return QStringLiteral("Hold %1 to dictate, release to apply. Tap %1 once to lock dictation, tap again to apply.").arg(fn);
}

bool GeneralContentModel::fnRecoveryVisible() const
{
    return store_.hotkey() == HotkeyType::fn;
}

QString GeneralContentModel::fnRecoveryHeading() const
{
    return QStringLiteral("%1 recovery").arg(caption(HotkeyType::fn));
}

QString GeneralContentModel::fnRecoveryText() const
{
    const QString fn = caption(HotkeyType::fn);
    // The two captions go in with one arg call, which fills both marks in a single pass, so a
    // percent sign inside the first caption is not taken for a mark.
    if (fnConflict())
        return QStringLiteral("This conflict shows up before recording starts. To keep %1 exclusive for Ploxen, remove any "
                              "shortcut on that key in your desktop's keyboard settings. If you want the safest option right "
                              "now, switch Trigger Key to %2.")
            .arg(fn, caption(HotkeyType::option));
    return QStringLiteral("%1 is selected. If it ever opens browser or system actions instead of cleanly starting Ploxen, "
                          "remove the desktop's shortcut on that key first.")
        .arg(fn);
}

QString GeneralContentModel::fnStatusText() const
{
    const QString fn = caption(HotkeyType::fn);
    return fnConflict() ? QStringLiteral("%1 is currently conflict-prone").arg(fn) : QStringLiteral("%1 looks healthy").arg(fn);
}

// A stored 0.125 becomes 12.5, then 13, and reads "13%".
QString GeneralContentModel::volumeText() const
{
    // std::round takes halves away from zero.
    return QString::number(static_cast<qint64>(std::round(store_.soundEffectsVolume() * 100))) + QLatin1Char('%');
}

QString GeneralContentModel::totalWordsText() const
{
    // The pair holds the total first and the cloud words second. Both are qint64, so exchanging
    // them would still build and give a wrong sum.
    const auto [accountTotal, accountCloud] = s_.accountWords();
    return LifetimeMetrics::lifetimeDictationMetrics(store_.totalWords(), accountTotal, accountCloud, store_.history().size())
        .exactWords;
}

void GeneralContentModel::switchToOption()
{
    store_.hotkey = HotkeyType::option;
    announceLater();
}

void GeneralContentModel::openAccessibilitySettings()
{
    // An empty std::function throws when called, so the missing service is answered with a message
    // before the call.
    if (!s_.openAccessibilitySettings) {
        setRepairMessage(QStringLiteral("Accessibility settings are unavailable here."));
        return;
    }
    // Success sets an empty message, which also clears the complaint of an earlier attempt.
    setRepairMessage(s_.openAccessibilitySettings() ? QString()
                                                    : QStringLiteral("No accessibility settings were found on this desktop."));
}

void GeneralContentModel::copyRepairCommand()
{
    if (!s_.copyText) {
        setRepairMessage(QStringLiteral("The clipboard is unavailable here."));
        return;
    }
    // copyText returns nothing, so a copy counts as done once the call returns.
    s_.copyText(repairCommand());
    setRepairMessage(QString());
}

void GeneralContentModel::setRepairMessage(const QString& message)
{
    // The same failure twice in a row leaves the message as it is and emits no second signal.
    if (repairMessage_ == message)
        return;
    repairMessage_ = message;
    Q_EMIT repairMessageChanged();
}

}  // namespace ploxen
