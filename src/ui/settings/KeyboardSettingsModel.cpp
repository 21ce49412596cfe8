/*
 * Presents the shortcut bindings and the key standing for Fn as rows and options, and writes the
 * user's choices back to the store. The combinations offered, the captions and the conflict check
 * come from KeyboardSettingsRules; this model keeps just the last conflict message. Changes in the
 * store, from here or elsewhere, reach the page through two observers that share one queued
 * refresh, while the choosing methods also signal at once.
 */
#include "ui/settings/KeyboardSettingsModel.h"

#include "platform/KeyCaptions.h"
#include "settings/SettingsStore.h"
#include "ui/settings/KeyboardSettingsRules.h"

#include <QVariantMap>

namespace ploxen {

namespace R = KeyboardSettingsRules;

namespace {

QString sectionOf(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::pushToTalk:
    case ShortcutAction::lockRecording:
        return QStringLiteral("recording");
    case ShortcutAction::cancel:
        return QStringLiteral("cancel");
    // Any action not named above, a newly added one included, lands among the special modes.
    default:
        return QStringLiteral("specialModes");
    }
}

}  // namespace

KeyboardSettingsModel::KeyboardSettingsModel(SettingsStore& store, QObject* parent)
    : QObject(parent)
    , store_(store)
{
    bindingsObserver_ = store_.shortcutBindings.observe([this](const ShortcutBindings&) { storeChanged(); });
    // The captions follow the key once the key listener has taken it.
    fnKeyObserver_ = store_.fnKeysymName.observe([this](const QString&) { storeChanged(); });
}

// Both observers capture this, so they must be removed before the model goes, or a later store
// change would call into a destroyed object.
KeyboardSettingsModel::~KeyboardSettingsModel()
{
    store_.shortcutBindings.removeObserver(bindingsObserver_);
    store_.fnKeysymName.removeObserver(fnKeyObserver_);
}

namespace {
// Keys a keyboard has on its right side or spare, that no shortcut of the desktop claims alone.
const QStringList kFnKeyChoices{QStringLiteral("Control_R"), QStringLiteral("Alt_R"), QStringLiteral("ISO_Level3_Shift"),
                                QStringLiteral("Super_R"), QStringLiteral("Menu"), QStringLiteral("XF86Fn")};
}  // namespace

QVariantList KeyboardSettingsModel::fnKeyOptions() const
{
    // The empty value stands for the automatic choice, and chooseFnKey accepts it as such.
    QVariantList list{QVariantMap{{QStringLiteral("value"), QString()}, {QStringLiteral("title"), QStringLiteral("Automatic")}}};
    for (const QString& name : kFnKeyChoices)
        list << QVariantMap{{QStringLiteral("value"), name}, {QStringLiteral("title"), KeyCaptions::forKeysymName(name)}};
    return list;
}

QString KeyboardSettingsModel::fnKey() const
{
    // A stored name outside the choices is shown as Automatic, because the picker has no entry for
    // it; the store keeps the name.
    return kFnKeyChoices.contains(store_.fnKeysymName()) ? store_.fnKeysymName() : QString();
}

QString KeyboardSettingsModel::triggerKeyTitle() const
{
    // The key the listener chose, which a choice here changes before the page refreshes.
    return QStringLiteral("Trigger key (%1)").arg(KeyCaptions::fnKey());
}

void KeyboardSettingsModel::chooseFnKey(const QString& keysymName)
{
    // An unknown name is not stored, yet the signal below still goes out so the picker returns to
    // the key in force.
    if (keysymName.isEmpty() || kFnKeyChoices.contains(keysymName))
        store_.fnKeysymName = keysymName;
    Q_EMIT changed();
}

// Merges a burst of store changes into one refresh: three writes in a row queue a single call,
// which runs when control is back in the event loop. With this as its context, the call is dropped
// if the model is destroyed first.
void KeyboardSettingsModel::storeChanged()
{
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a store change made by a slot in response queues a new
            // refresh and is not lost.
            refreshQueued_ = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

QVariantList KeyboardSettingsModel::rows() const
{
    // Rows show the bindings as activeBindings resolves them, the same set pick checks against, so
    // page and conflict check agree.
    const ShortcutBindings active = R::activeBindings(store_.shortcutBindings());
    QVariantList list;
    for (const ShortcutAction action : ShortcutActions::allCases()) {
        const ShortcutBinding binding = active.value(action);
        list << QVariantMap{
            {QStringLiteral("action"), toString(action)},
            {QStringLiteral("title"), ShortcutActions::title(action)},
            {QStringLiteral("description"), ShortcutActions::description(action)},
            {QStringLiteral("section"), sectionOf(action)},
            {QStringLiteral("choice"), R::choiceIdFor(binding)},
            // Cancel is the Escape key whatever its stored binding says.
            {QStringLiteral("keys"), action == ShortcutAction::cancel ? QStringList{QStringLiteral("Esc")} : R::keyCaps(binding)},
        };
    }
    return list;
}

QVariantList KeyboardSettingsModel::choiceOptions() const
{
    QVariantList list;
    for (const auto& choice : R::choices())
        list << QVariantMap{{QStringLiteral("value"), choice.id}, {QStringLiteral("title"), R::choiceTitle(choice)}};
    return list;
}

void KeyboardSettingsModel::pick(const QString& actionId, const QString& choiceId)
{
    const auto action = shortcutActionFromString(actionId);
    const auto choice = R::choice(choiceId);
    // Unknown ids are ignored without a signal, and so is cancel, whose key is fixed.
    if (!action || !choice || *action == ShortcutAction::cancel)
        return;
    const R::Pick outcome = R::pick(R::activeBindings(store_.shortcutBindings()), *action, choice->binding);
    // Assigned on every outcome, so an accepted pick replaces the message of an earlier refusal.
    conflictMessage_ = outcome.conflictMessage;
    if (outcome.accepted)
        store_.shortcutBindings = *outcome.accepted;
    // Also after a refusal: the picker shows the combination in force again.
    Q_EMIT changed();
}

void KeyboardSettingsModel::resetToDefaults()
{
    store_.resetShortcutBindingsToDefaults();
    // The old conflict refers to bindings that are no longer in force.
    conflictMessage_.clear();
    Q_EMIT changed();
}

}  // namespace ploxen
