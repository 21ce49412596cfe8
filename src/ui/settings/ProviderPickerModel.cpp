#include "ui/settings/ProviderPickerModel.h"

#include "settings/SettingsStore.h"
#include "ui/settings/OwnKeySettingsRules.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace ploxen {

namespace ProviderPickerRules {

int percent(double progress)
{
    if (!std::isfinite(progress))
        return 0;
    return int(std::clamp(progress, 0.0, 1.0) * 100.0);
}

QString colorRole(const STTProviderStatus& status)
{
    using K = STTProviderStatus::Kind;
    switch (status.kind()) {
    case K::loading:
    case K::initializing:
    case K::downloading:
    case K::cached:
        return QStringLiteral("accent");
    case K::error:
        return QStringLiteral("red");
    case K::ready:
        return QStringLiteral("green");
    case K::unavailable:
    case K::notInstalled:
        return QStringLiteral("muted");
    }
    return QStringLiteral("muted");
}

}  // namespace ProviderPickerRules

namespace {

QString kindName(STTProviderStatus::Kind kind)
{
    using K = STTProviderStatus::Kind;
    switch (kind) {
    case K::loading: return QStringLiteral("loading");
    case K::initializing: return QStringLiteral("initializing");
    case K::downloading: return QStringLiteral("downloading");
    case K::unavailable: return QStringLiteral("unavailable");
    case K::error: return QStringLiteral("error");
    case K::ready: return QStringLiteral("ready");
    case K::cached: return QStringLiteral("cached");
    case K::notInstalled: return QStringLiteral("notInstalled");
    }
    return {};
}

}  // namespace

ProviderPickerModel::ProviderPickerModel(SettingsStore& store, Services services, QObject* parent)
    : QObject(parent)
    , store_(store)
    , s_(std::move(services))
{
    const auto watch = [this](auto& preference) {
        const quint64 id = preference.observe([this](const auto&) { storeChanged(); });
        unobserve_.push_back([&preference, id] { preference.removeObserver(id); });
    };
    watch(store.selectedProvider);
    watch(store.byokApiKey);
    watch(store.byokProvider);
    watch(store.groqApiKey);
    watch(store.openaiApiKey);
    // The cloud card follows the own-key switch.
    const quint64 ownKey = store.useOwnApiKey.observe([this](const bool&) {
        storeChanged();
        s_.refreshStatus(STTProviderType::groqCloud);
    });
    unobserve_.push_back([&store, ownKey] { store.useOwnApiKey.removeObserver(ownKey); });
    s_.refreshStatus(STTProviderType::groqCloud);
}

ProviderPickerModel::~ProviderPickerModel()
{
    for (const auto& unobserve : unobserve_)
        unobserve();
}

void ProviderPickerModel::storeChanged()
{
    // The store tells its observers before it stores the value.
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshQueued_ = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

STTProviderStatus ProviderPickerModel::statusOf(STTProviderType type) const
{
    for (const auto& [candidate, status] : s_.statuses()) {
        if (candidate == type)
            return status;
    }
    return STTProviderStatus::notInstalled();
}

QVariantList ProviderPickerModel::cards() const
{
    QVariantList list;
    for (const STTProviderType type : {SettingsStore::canonicalLocalSTTProvider, STTProviderType::groqCloud}) {
        const STTProviderStatus status = statusOf(type);
        const bool local = STTProvider::isLocal(type);
        const auto progress = status.progressValue();
        QString statusText = status.displayText();
        using K = STTProviderStatus::Kind;
        if (local && (status.kind() == K::downloading || status.kind() == K::loading || status.kind() == K::initializing)) {
            if (const QString step = s_.onDeviceProgressText(); !step.isEmpty())
                statusText = step;
        }
        list << QVariantMap{
            {QStringLiteral("type"), STTProvider::persistedRawValue(type)},
            {QStringLiteral("local"), local},
            {QStringLiteral("category"), local ? QStringLiteral("On-Device (Private)") : QStringLiteral("Cloud (Fast)")},
            {QStringLiteral("title"), local ? QStringLiteral("On-device transcription") : QStringLiteral("Cloud transcription")},
            {QStringLiteral("caption"), local ? QStringLiteral("Private mode on this computer") : QStringLiteral("Fast cloud mode")},
            {QStringLiteral("icon"), local ? QStringLiteral("lock.shield") : QStringLiteral("network")},
            {QStringLiteral("selected"), store_.selectedProvider() == type},
            {QStringLiteral("statusText"), statusText},
            {QStringLiteral("statusKind"), kindName(status.kind())},
            {QStringLiteral("colorRole"), ProviderPickerRules::colorRole(status)},
            {QStringLiteral("progress"), progress ? ProviderPickerRules::percent(*progress) : -1},
        };
    }
    return list;
}

bool ProviderPickerModel::showsOwnKeyLine() const
{
    return store_.selectedProvider() == STTProviderType::groqCloud
           && OwnKeySettingsRules::byokReady({store_.useOwnApiKey(), OwnKeySettingsRules::keyAsWeighed(store_, store_.byokApiKey),
                                              store_.normalizedByokProvider(), OwnKeySettingsRules::keyAsWeighed(store_, store_.groqApiKey),
                                              OwnKeySettingsRules::keyAsWeighed(store_, store_.openaiApiKey)});
}

bool ProviderPickerModel::canDownloadOnDevice() const
{
    using K = STTProviderStatus::Kind;
    const K kind = statusOf(SettingsStore::canonicalLocalSTTProvider).kind();
    return s_.prepareOnDevice && !preparing_ && (kind == K::notInstalled || kind == K::error || kind == K::cached);
}

bool ProviderPickerModel::canDeleteOnDevice() const
{
    using K = STTProviderStatus::Kind;
    const K kind = statusOf(SettingsStore::canonicalLocalSTTProvider).kind();
    return s_.deleteOnDevice && !preparing_ && (kind == K::cached || kind == K::ready);
}

void ProviderPickerModel::select(const QString& type)
{
    const auto parsed = STTProvider::persistedProviderType(type);
    if (!parsed)
        return;
    store_.selectedProvider = *parsed;
    // Announced now too: a refused pick (privacy mode) shows the card that stayed selected.
    Q_EMIT changed();
}

void ProviderPickerModel::downloadOnDevice()
{
    if (!canDownloadOnDevice())
        return;
    preparing_ = true;
    onDeviceMessage_.clear();
    Q_EMIT changed();
    QPointer<ProviderPickerModel> self(this);
    s_.prepareOnDevice([self](const QString& error) {
        if (!self)
            return;
        self->preparing_ = false;
        self->onDeviceMessage_ = error;
        Q_EMIT self->changed();
    });
}

void ProviderPickerModel::deleteOnDevice()
{
    if (!canDeleteOnDevice())
        return;
    onDeviceMessage_ = s_.deleteOnDevice();
    s_.refreshStatus(SettingsStore::canonicalLocalSTTProvider);
    Q_EMIT changed();
}

}  // namespace ploxen
