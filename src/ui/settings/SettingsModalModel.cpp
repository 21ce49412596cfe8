#include "ui/settings/SettingsModalModel.h"

#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "records/AppNotifications.h"
#include "settings/ShortcutCaptions.h"

#include <QVariantMap>

#include <utility>

namespace ploxen {

namespace {
const QString kShowPillComponentPreview = QStringLiteral("showPillComponentPreview");
}

SettingsModalModel::SettingsModalModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    for (const SettingsNavigationSection& section : SettingsNavigationCatalog::sections(s_.isAdmin())) {
        if (!s_.pageSource(section.id).isEmpty())
            sections_ << section;
    }
    if (sections_.isEmpty())
        sections_ << SettingsNavigationCatalog::sections(false).first();
    assistantObserver_ = s_.notifications.addObserver(
        QString(AppNotifications::showAssistantTab), nullptr,
        [this](const auto&) {
            if (const auto position = SettingsSelectionRules::positionOf(sections_, SettingsNavigationCatalog::kAssistant))
                chooseSection(*position);
        },
        this);
    remakePage();
}

SettingsModalModel::~SettingsModalModel() = default;

QVariantList SettingsModalModel::sectionList() const
{
    QVariantList list;
    for (const SettingsNavigationSection& section : sections_)
        list << QVariantMap{{QStringLiteral("id"), section.id},
                            {QStringLiteral("title"), section.title},
                            {QStringLiteral("icon"), section.icon}};
    return list;
}

int SettingsModalModel::sectionId() const
{
    return SettingsSelectionRules::itemAt(sections_, selectedSection_).id;
}

QString SettingsModalModel::title() const
{
    return SettingsSelectionRules::itemAt(sections_, selectedSection_).title;
}

QUrl SettingsModalModel::pageSource() const
{
    return s_.pageSource(sectionId());
}

QStringList SettingsModalModel::howToSteps() const
{
    if (sectionId() != SettingsNavigationCatalog::kAssistant)
        return {};
    return {QStringLiteral("Open Assistant and click into the chat input."),
            QStringLiteral("Type naturally or press %1 to speak.").arg(ShortcutCaptions::action(ShortcutAction::aiCommandMode)),
            QStringLiteral("Release to submit and continue in chat.")};
}

void SettingsModalModel::appear()
{
    apply(SettingsSelectionRules::onAppear(sections_, selectedSection_, s_.selectedTab()));
    s_.refreshUpdatesIfNeeded();
}

void SettingsModalModel::chooseSection(int position)
{
    if (position < 0 || position >= sections_.size())
        return;
    apply(SettingsSelectionRules::onSectionChosen(sections_, position));
}

void SettingsModalModel::tabChanged()
{
    apply(SettingsSelectionRules::onTabChanged(sections_, selectedSection_, s_.selectedTab()));
}

void SettingsModalModel::adminChanged()
{
    setPosition(SettingsSelectionRules::clamped(sections_, selectedSection_));
}

void SettingsModalModel::apply(const SettingsSelectionRules::Outcome& outcome)
{
    setPosition(outcome.position);
    if (outcome.tab && *outcome.tab != s_.selectedTab())
        s_.setSelectedTab(*outcome.tab);
    if (outcome.resetLocalModelHint)
        s_.resetLocalModelHintDismissal();
}

void SettingsModalModel::setPosition(int position)
{
    if (position == selectedSection_)
        return;
    selectedSection_ = position;
    remakePage();
    Q_EMIT selectionChanged();
}

void SettingsModalModel::remakePage()
{
    const int id = sectionId();
    if (id == pageSectionId_ && pageModel_)
        return;
    pageSectionId_ = id;
    // Leaving a section drops its page state; the old model goes once the new page is shown, so
    // the old page never sees its model vanish.
    if (pageModel_)
        retired_ << pageModel_;
    pageModel_ = s_.makePage ? s_.makePage(id, *this, this) : nullptr;
}

void SettingsModalModel::pageShown()
{
    for (const QPointer<QObject>& model : std::exchange(retired_, {})) {
        if (model)
            model->deleteLater();
    }
}

void SettingsModalModel::close()
{
    s_.close();
}

void SettingsModalModel::updateButtonClicked()
{
    s_.updateClicked();
}

void SettingsModalModel::handOver(const QString& notification)
{
    NotificationCenter* center = &s_.notifications;
    s_.close();
    // The modal may be gone by then: the notification needs nothing of it.
    s_.scheduler.schedule(kHandOverDelay, [center, notification] { center->post(notification); });
}

void SettingsModalModel::setShowAssistantOnboarding(bool shown)
{
    if (shown == showAssistantOnboarding_)
        return;
    showAssistantOnboarding_ = shown;
    Q_EMIT assistantOnboardingChanged();
}

void SettingsModalModel::openAssistantChat()
{
    handOver(QString(AppNotifications::showAssistantTab));
}

void SettingsModalModel::openPillComponentPreview()
{
    handOver(kShowPillComponentPreview);
}

}  // namespace ploxen
