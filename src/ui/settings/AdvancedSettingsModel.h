#pragma once

// The Advanced page: the streaming preview and idle-pill delay, the dictation language and the
// translation targets, the managed backend project, and for administrators the internal
// switches.

#include "ui/settings/SettingsValues.h"

#include <QPointer>
#include <QVariantList>

#include <functional>
#include <optional>
#include <utility>

namespace ploxen {

class PageDrafts;

class SettingsStore;

class AdvancedSettingsModel final : public SettingsValues {
    Q_OBJECT
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY adminChanged)
    Q_PROPERTY(QVariantList idlePillOptions READ idlePillOptions CONSTANT)
    Q_PROPERTY(QVariantList heartbeatOptions READ heartbeatOptions CONSTANT)
    Q_PROPERTY(QVariantList responseStyleOptions READ responseStyleOptions CONSTANT)
    Q_PROPERTY(QVariantList inputLanguageOptions READ inputLanguageOptions CONSTANT)
    // The language the drop-down shows: the stored code when it is one of the options, else "auto".
    Q_PROPERTY(QString inputLanguage READ inputLanguage NOTIFY changed)
    // Per target: {code, name, active, canMoveUp, canMoveDown, canRemove}.
    Q_PROPERTY(QVariantList translationTargets READ translationTargets NOTIFY changed)
    // {value, title} of the catalogue languages not in the list.
    Q_PROPERTY(QVariantList availableTargets READ availableTargets NOTIFY changed)
    Q_PROPERTY(QString backendURL READ backendURL NOTIFY backendChanged)
    // What the two fields show: as typed and not saved yet, else the project in force and no key.
    Q_PROPERTY(QString typedBackendURL READ typedBackendURL NOTIFY backendChanged)
    Q_PROPERTY(QString typedBackendKey READ typedBackendKey NOTIFY backendChanged)
    Q_PROPERTY(bool backendFromEnvironment READ backendFromEnvironment CONSTANT)
    Q_PROPERTY(QString backendMessage READ backendMessage NOTIFY backendChanged)
    Q_PROPERTY(bool backendProblem READ backendProblem NOTIFY backendChanged)
    Q_PROPERTY(QString backendFile READ backendFile CONSTANT)
    // The "More settings" pages while their sheet is open; null otherwise.
    Q_PROPERTY(bool offersMoreSettings READ offersMoreSettings CONSTANT)
    Q_PROPERTY(QObject* morePages READ morePages NOTIFY morePagesChanged)

public:
    struct Services {
        std::function<bool()> isAdmin = [] { return false; };
        // Closes the modal and shows the pill preview window.
        std::function<void()> openPillComponentPreview = [] {};
        // The backend project in force now and whether the environment sets it (then read-only).
        std::function<QString()> backendURL = [] { return QString(); };
        bool backendFromEnvironment = false;
        // Where the user's backend.json lives.
        QString configFolder;
        QString backendFileForDisplay;
        // The "More settings" pages (SettingsPagesShellModel), owned by `parent`; none: no row.
        std::function<QObject*(QObject* parent)> makeMorePages;
    };

    AdvancedSettingsModel(SettingsStore& store, Services services, QObject* parent = nullptr);

    // The backend fields, typed and not saved, are kept in `drafts` from now on, and what an
    // earlier Advanced page kept there comes back.
    void keepDrafts(PageDrafts& drafts);

    bool isAdmin() const { return s_.isAdmin(); }
    QVariantList idlePillOptions() const;
    QVariantList heartbeatOptions() const;
    QVariantList responseStyleOptions() const;
    QVariantList inputLanguageOptions() const;
    QString inputLanguage() const;
    QVariantList translationTargets() const;
    QVariantList availableTargets() const;
    QString backendURL() const { return backendURL_; }
    QString typedBackendURL() const;
    QString typedBackendKey() const;
    // The fields as the user types them.
    Q_INVOKABLE void editBackend(const QString& projectURL, const QString& anonKey);
    bool backendFromEnvironment() const { return s_.backendFromEnvironment; }
    QString backendMessage() const { return backendMessage_; }
    bool backendProblem() const { return backendProblem_; }
    QString backendFile() const { return s_.backendFileForDisplay; }

    Q_INVOKABLE void addTarget(const QString& code);
    Q_INVOKABLE void selectTarget(const QString& code);
    Q_INVOKABLE void moveTarget(const QString& code, int direction);
    Q_INVOKABLE void removeTarget(const QString& code);
    Q_INVOKABLE void openPillComponentPreview() { s_.openPillComponentPreview(); }
    // Writes the project to backend.json; used from the next start.
    Q_INVOKABLE void saveBackend(const QString& projectURL, const QString& anonKey);
    bool offersMoreSettings() const { return bool(s_.makeMorePages); }
    QObject* morePages() const { return morePages_; }
    Q_INVOKABLE void openMoreSettings();
    Q_INVOKABLE void closeMoreSettings();
    // The account's administrator flag changed.
    void accountChanged() { Q_EMIT adminChanged(); }

Q_SIGNALS:
    void adminChanged();
    void backendChanged();
    void morePagesChanged();

private:
    SettingsStore& store_;
    Services s_;
    QString backendURL_;
    PageDrafts* drafts_ = nullptr;
    std::optional<std::pair<QString, QString>> typedBackend_;
    QString backendMessage_;
    bool backendProblem_ = false;
    QPointer<QObject> morePages_;
};

}  // namespace ploxen
