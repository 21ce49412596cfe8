#include "ui/settings/SecretKeyEditor.h"

#include "settings/SettingsStore.h"
#include "ui/settings/OwnKeySettingsRules.h"

#include <QPointer>

namespace ploxen {

SecretKeyEditor::SecretKeyEditor(SettingsStore& store, Published<QString>& key, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , store_(store)
    , key_(key)
    , scheduler_(scheduler)
    , text_(key())
{
    // A key changed elsewhere (the keyring read at start) shows unless the user is typing.
    observer_ = key_.observe([this](const QString& value) {
        if (idleCommit_.isValid() || value == text_)
            return;
        text_ = value;
        Q_EMIT textChanged();
    });
}

SecretKeyEditor::~SecretKeyEditor()
{
    idleCommit_.cancel();
    key_.removeObserver(observer_);
}

void SecretKeyEditor::edit(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    Q_EMIT textChanged();
    idleCommit_.cancel();
    QPointer<SecretKeyEditor> self(this);
    idleCommit_ = scheduler_.schedule(kIdleCommitDelay, [self] {
        if (self)
            self->commit();
    });
}

void SecretKeyEditor::commit()
{
    idleCommit_.cancel();
    idleCommit_ = {};
    if (text_.trimmed() == key_())
        return;
    if (!ApiKeyPreferences::isAcceptableKeyText(text_)) {
        setMessage(OwnKeySettingsRules::kRefusedKeyMessage, true, false);
        return;
    }
    setMessage(QStringLiteral("Saving..."), false, true);
    QPointer<SecretKeyEditor> self(this);
    store_.storeApiKeyInBackground(key_, text_, [self](ApiKeyPreferences::KeySaveOutcome outcome) {
        if (!self)
            return;
        using O = ApiKeyPreferences::KeySaveOutcome;
        self->setMessage(OwnKeySettingsRules::saveMessage(outcome),
                         outcome == O::unavailable || outcome == O::noKeyring || outcome == O::failed
                             || outcome == O::removalPending,
                         false);
    });
}

void SecretKeyEditor::setMessage(const QString& message, bool problem, bool saving)
{
    message_ = message;
    problem_ = problem;
    saving_ = saving;
    Q_EMIT messageChanged();
}

}  // namespace ploxen
