#pragma once

// The General tab of the "More settings" pages: the health of the trigger key with its repairs,
// the trigger key and the help for the key standing for Fn, how results are inserted, whether
// other audio pauses while recording, the sound effects and the lifetime dictated-word total.
// Every control writes the store; the repairs call what the host gives and say so when it gave
// nothing.

#include "input/HotkeyInputState.h"
#include "ui/settings/SettingsValues.h"

#include <QVariantList>

#include <functional>

namespace ploxen {

class SettingsStore;

class GeneralContentModel final : public SettingsValues {
    Q_OBJECT
    Q_PROPERTY(QVariantList hotkeyOptions READ hotkeyOptions CONSTANT)
    Q_PROPERTY(QVariantList soundOptions READ soundOptions CONSTANT)
    Q_PROPERTY(bool healthVisible READ healthVisible NOTIFY changed)
    Q_PROPERTY(bool healthRed READ healthRed NOTIFY changed)
    Q_PROPERTY(QString healthTitle READ healthTitle NOTIFY changed)
    Q_PROPERTY(QString healthDetail READ healthDetail NOTIFY changed)
    // "accessibility" (two repair buttons), "switch" (switch to the option key) or "note".
    Q_PROPERTY(QString healthAction READ healthAction NOTIFY changed)
    Q_PROPERTY(QString healthNote READ healthNote NOTIFY changed)
    // The key standing for Fn, as the shortcut captions name it.
    Q_PROPERTY(QString fnName READ fnName CONSTANT)
    Q_PROPERTY(QString switchTitle READ switchTitle CONSTANT)
    Q_PROPERTY(QString triggerHelp READ triggerHelp CONSTANT)
    Q_PROPERTY(bool fnRecoveryVisible READ fnRecoveryVisible NOTIFY changed)
    Q_PROPERTY(bool fnConflict READ fnConflict NOTIFY changed)
    Q_PROPERTY(QString fnRecoveryHeading READ fnRecoveryHeading CONSTANT)
    Q_PROPERTY(QString fnRecoveryText READ fnRecoveryText NOTIFY changed)
    Q_PROPERTY(QString fnStatusText READ fnStatusText NOTIFY changed)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY changed)
    Q_PROPERTY(QString totalWordsText READ totalWordsText NOTIFY changed)
    // Why the wake phrase is not listened for although its switch is on; empty otherwise.
    Q_PROPERTY(QString wakeWordProblem READ wakeWordProblem NOTIFY changed)
    // What the last repair could not do; empty when it did what it says.
    Q_PROPERTY(QString repairMessage READ repairMessage NOTIFY repairMessageChanged)

public:
    struct Services {
        std::function<HotkeyInputState()> inputState = [] { return HotkeyInputState::missingAccessibility; };
        std::function<bool()> isFnConflictLikely = [] { return false; };
        // Registers a callback for changes of either; returns what ends the registration.
        std::function<std::function<void()>(std::function<void()>)> observeHotkeyHealth;
        // The account's total and cloud words (0 and 0 signed out).
        std::function<std::pair<qint64, qint64>()> accountWords = [] { return std::pair<qint64, qint64>{0, 0}; };
        // Opens the desktop's accessibility settings; false when none opened. Empty: unavailable.
        std::function<bool()> openAccessibilitySettings;
        // Replaces the clipboard's contents with a text. Empty: unavailable.
        std::function<void(const QString&)> copyText;
        // Why the wake-phrase listener does not run although it is switched on (empty while it
        // runs), and a registration for its changes as `observeHotkeyHealth` makes one.
        std::function<QString()> wakeWordProblem = [] { return QString(); };
        std::function<std::function<void()>(std::function<void()>)> observeWakeWordProblem;
    };

    // Turns the desktop's assistive technologies (AT-SPI) on, which the key listener needs.
    static QString repairCommand();

    GeneralContentModel(SettingsStore& store, Services services, QObject* parent = nullptr);

    QVariantList hotkeyOptions() const;
    QVariantList soundOptions() const;
    bool healthVisible() const;
    bool healthRed() const;
    QString healthTitle() const;
    QString healthDetail() const;
    QString healthAction() const;
    QString healthNote() const;
    QString fnName() const;
    QString switchTitle() const;
    QString triggerHelp() const;
    bool fnRecoveryVisible() const;
    bool fnConflict() const;
    QString fnRecoveryHeading() const;
    QString fnRecoveryText() const;
    QString fnStatusText() const;
    // The volume as a whole percentage, halves away from zero: "13%".
    QString volumeText() const;
    QString totalWordsText() const;
    QString wakeWordProblem() const;
    QString repairMessage() const { return repairMessage_; }

    Q_INVOKABLE void switchToOption();
    Q_INVOKABLE void openAccessibilitySettings();
    Q_INVOKABLE void copyRepairCommand();
    // The account's usage summary changed.
    Q_INVOKABLE void accountChanged() { announceLater(); }

Q_SIGNALS:
    void repairMessageChanged();

private:
    void setRepairMessage(const QString& message);

    SettingsStore& store_;
    Services s_;
    QString repairMessage_;
};

}  // namespace ploxen
