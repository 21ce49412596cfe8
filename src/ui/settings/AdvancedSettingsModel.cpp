/*
 * Connects the advanced settings page to the settings store. The constructor registers settings
 * with the SettingsValues base, and the option getters supply the choices for them. Translation
 * targets change through their own methods, which write to the store and then emit changed(). The
 * backend address and key take another path: edits wait in typedBackend_, and in the page drafts
 * if given, until saveBackend() validates them and writes them to the configuration folder.
 */
#include "ui/settings/AdvancedSettingsModel.h"

#include "ui/window/PageDrafts.h"

#include "settings/AssistantResponseStyle.h"
#include "settings/SettingsStore.h"
#include "ui/settings/BackendSettingsRules.h"

#include <QVariantMap>

namespace ploxen {

namespace {

// Built once; its order is the order of the choices. The code "auto" is also what inputLanguage()
// falls back to, so it has to stay in the list.
const QList<std::pair<QString, QString>>& inputLanguages()
{
    static const QList<std::pair<QString, QString>> list{
        {QStringLiteral("en"), QStringLiteral("English")},  {QStringLiteral("de"), QStringLiteral("German")},
        {QStringLiteral("es"), QStringLiteral("Spanish")},  {QStringLiteral("fr"), QStringLiteral("French")},
        {QStringLiteral("ja"), QStringLiteral("Japanese")}, {QStringLiteral("zh"), QStringLiteral("Chinese")},
        {QStringLiteral("auto"), QStringLiteral("Auto-detect")},
    };
    return list;
}

}  // namespace

// backendURL_ is read through s_, since the parameter has been moved from; s_ must therefore be
// declared before backendURL_ in the class. The lambdas hold the store by reference, so it has to
// outlive this model.
AdvancedSettingsModel::AdvancedSettingsModel(SettingsStore& store, Services services, QObject* parent)
    : SettingsValues(parent)
    , store_(store)
    , s_(std::move(services))
    , backendURL_(s_.backendURL())
{
    // From this page the preview and the partial text change together.
    add(
        store.enableLiveStreamingDictation.name(), [&store] { return QVariant(store.enableLiveStreamingDictation()); },
        [&store](const QVariant& value) {
            // Other types are refused instead of converted: QVariant would turn text such as "yes"
            // into true and switch both settings on.
            if (value.typeId() != QMetaType::Bool)
                return;
            store.enableLiveStreamingDictation = value.toBool();
            store.showPartialDuringProcessing = value.toBool();
        },
        observing(store.enableLiveStreamingDictation));
    add(store.idlePillAutoHideMinutes);
    add(store.language);
    add(store.enableAdminAssistantChat);
    add(store.enablePillComponentPreview);
    add(store.cloudQualityContextMVPEnabled);
    add(store.enableAssistant2Canary);
    add(store.enableAssistantForAllLocalUsers);
    add(store.enableAdminAssistantHeartbeat);
    add(store.assistantHeartbeatIntervalMinutes);
    addRaw(store.assistantResponseStyle, &toString, &assistantResponseStyleFromString);
    // Reads as nothing and ignores writes: the entry is there for its observer. The list itself
    // comes from translationTargets() and changes through addTarget() and its neighbours.
    add(QStringLiteral("translationTargets"), [] { return QVariant(); }, [](const QVariant&) {},
        observing(store.translationTargetLanguageCodes));
    // Can be read but not written here; selectTarget() is the way to change it.
    add(QStringLiteral("activeTranslationTarget"), [&store] { return QVariant(store.activeTranslationTargetLanguageCode()); },
        [](const QVariant&) {}, observing(store.activeTranslationTargetLanguageCode));
}

// The value is the bare number and the label its text: 5 becomes "5 min".
QVariantList AdvancedSettingsModel::idlePillOptions() const
{
    QVariantList list;
    for (const int minutes : {2, 5, 10})
        list << SettingsValues::choice(minutes, QStringLiteral("%1 min").arg(minutes));
    return list;
}

QVariantList AdvancedSettingsModel::heartbeatOptions() const
{
    QVariantList list;
    for (const int minutes : {15, 30, 45, 60, 90, 120, 180, 240})
        list << SettingsValues::choice(minutes, QStringLiteral("%1m").arg(minutes));
    return list;
}

QVariantList AdvancedSettingsModel::responseStyleOptions() const
{
    QVariantList list;
    // The value is toString(style), the same text form the constructor registers for this setting,
    // so a choice can be read back by assistantResponseStyleFromString.
    for (const auto style : kAllAssistantResponseStyles)
        list << SettingsValues::choice(toString(style), AssistantResponseStyles::displayName(style));
    return list;
}

QVariantList AdvancedSettingsModel::inputLanguageOptions() const
{
    QVariantList list;
    for (const auto& [code, name] : inputLanguages())
        list << SettingsValues::choice(code, name);
    return list;
}

// A stored code outside the list is shown as "auto" while the store keeps it: "it", for example,
// has no entry here.
QString AdvancedSettingsModel::inputLanguage() const
{
    for (const auto& entry : inputLanguages()) {
        if (entry.first == store_.language())
            return entry.first;
    }
    return QStringLiteral("auto");
}

// The flags follow the position. Of three targets the first cannot move up and the last cannot
// move down; a single target can do neither and cannot be removed, so the page does not offer to
// empty the list.
QVariantList AdvancedSettingsModel::translationTargets() const
{
    const auto targets = store_.translationTargetLanguages();
    QVariantList list;
    for (int i = 0; i < targets.size(); ++i) {
        list << QVariantMap{{QStringLiteral("code"), targets[i].code},
                            {QStringLiteral("name"), targets[i].name},
                            {QStringLiteral("active"), targets[i].code == store_.activeTranslationTargetLanguageCode()},
                            {QStringLiteral("canMoveUp"), i > 0},
                            {QStringLiteral("canMoveDown"), i + 1 < targets.size()},
                            {QStringLiteral("canRemove"), targets.size() > 1}};
    }
    return list;
}

// The catalogue without the targets already chosen, in catalogue order.
QVariantList AdvancedSettingsModel::availableTargets() const
{
    QVariantList list;
    const QStringList codes = store_.translationTargetLanguageCodes();
    for (const auto& language : SettingsStore::translationTargetCatalog()) {
        if (!codes.contains(language.code))
            list << SettingsValues::choice(language.code, language.name);
    }
    return list;
}

// changed() goes out whether or not the store took the code, so the view reads its lists again
// either way; the three methods below do the same.
void AdvancedSettingsModel::addTarget(const QString& code)
{
    store_.addTranslationTargetLanguage(code);
    Q_EMIT changed();
}

void AdvancedSettingsModel::selectTarget(const QString& code)
{
    store_.selectTranslationTargetLanguage(code);
    Q_EMIT changed();
}

void AdvancedSettingsModel::moveTarget(const QString& code, int direction)
{
    store_.moveTranslationTargetLanguage(code, direction);
    Q_EMIT changed();
}

void AdvancedSettingsModel::removeTarget(const QString& code)
{
    store_.removeTranslationTargetLanguage(code);
    Q_EMIT changed();
}

namespace {
const QString kBackendDraft = QStringLiteral("settings.backend");
}  // namespace

// A kept draft comes back only when nothing has been typed in this model yet. An empty map means
// that no draft was kept.
void AdvancedSettingsModel::keepDrafts(PageDrafts& drafts)
{
    drafts_ = &drafts;
    const QVariantMap kept = drafts.value(kBackendDraft).toMap();
    if (!kept.isEmpty() && !typedBackend_) {
        typedBackend_ = std::pair{kept.value(QStringLiteral("url")).toString(), kept.value(QStringLiteral("key")).toString()};
        Q_EMIT backendChanged();
    }
}

QString AdvancedSettingsModel::typedBackendURL() const
{
    return typedBackend_ ? typedBackend_->first : backendURL_;
}

// Unlike the address, the key has no saved value to fall back on: without an edit the field is
// empty.
QString AdvancedSettingsModel::typedBackendKey() const
{
    return typedBackend_ ? typedBackend_->second : QString();
}

void AdvancedSettingsModel::editBackend(const QString& projectURL, const QString& anonKey)
{
    // The saved address with an empty key is the untouched form and counts as no edit. Typing a
    // key makes it one; deleting that key again ends it.
    if (projectURL == backendURL_ && anonKey.isEmpty())
        typedBackend_.reset();
    else
        typedBackend_ = std::pair{projectURL, anonKey};
    if (drafts_) {
        // Without an edit an empty map is kept, which keepDrafts() takes as nothing to restore.
        drafts_->keep(this, kBackendDraft,
                      typedBackend_ ? QVariantMap{{QStringLiteral("url"), projectURL}, {QStringLiteral("key"), anonKey}} : QVariantMap());
    }
}

void AdvancedSettingsModel::saveBackend(const QString& projectURL, const QString& anonKey)
{
    // A backend set by the environment is not overwritten from this page.
    if (s_.backendFromEnvironment)
        return;
    // Validation comes first, so only an accepted entry reaches the disk. If validation or saving
    // fails, the typed values and their draft stay for the user to correct.
    const auto entry = BackendSettingsRules::validated(projectURL, anonKey);
    if (!entry) {
        backendMessage_ = entry.error();
        backendProblem_ = true;
    } else if (const auto saved = BackendSettingsRules::save(s_.configFolder, entry.value()); !saved) {
        backendMessage_ = QStringLiteral("Couldn't save: ") + saved.error();
        backendProblem_ = true;
    } else {
        // Takes the address from the validated entry, not from the typed text. editBackend()
        // compares against it from now on.
        backendURL_ = entry.value().projectURL;
        backendMessage_ = QStringLiteral("Saved. Used from the next start.");
        backendProblem_ = false;
        typedBackend_.reset();
        if (drafts_)
            drafts_->drop(this, kBackendDraft);
    }
    Q_EMIT backendChanged();
}

void AdvancedSettingsModel::openMoreSettings()
{
    // While the pages are open a second call does nothing, so only one set exists at a time.
    if (!s_.makeMorePages || morePages_)
        return;
    morePages_ = s_.makeMorePages(this);
    Q_EMIT morePagesChanged();
}

void AdvancedSettingsModel::closeMoreSettings()
{
    if (!morePages_)
        return;
    // The member is cleared and the signal sent before the deletion, so bindings let go of the
    // pages first. deleteLater() waits for the event loop, which lets a handler inside those pages
    // ask for the closing and still return.
    QObject* closing = morePages_;
    morePages_ = nullptr;
    Q_EMIT morePagesChanged();
    closing->deleteLater();
}

}  // namespace ploxen
