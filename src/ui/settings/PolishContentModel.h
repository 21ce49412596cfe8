#pragma once

// The Polish tab of the "More settings" pages: the polish level with a line on what it does, the
// on-device clean-up model (read only), the context preset and the user's own instructions, each
// written to the store as it changes.

#include "ui/settings/SettingsValues.h"

#include <QVariantList>

namespace ploxen {

class SettingsStore;

class PolishContentModel final : public SettingsValues {
    Q_OBJECT
    Q_PROPERTY(QVariantList levelOptions READ levelOptions CONSTANT)
    Q_PROPERTY(QVariantList presetOptions READ presetOptions CONSTANT)
    Q_PROPERTY(QString levelDescription READ levelDescription NOTIFY changed)
    Q_PROPERTY(QString modelName READ modelName NOTIFY changed)
    Q_PROPERTY(QString modelRole READ modelRole NOTIFY changed)
    Q_PROPERTY(QString modelSize READ modelSize NOTIFY changed)

public:
    explicit PolishContentModel(SettingsStore& store, QObject* parent = nullptr);

    QVariantList levelOptions() const;
    QVariantList presetOptions() const;
    QString levelDescription() const;
    QString modelName() const;
    QString modelRole() const;
    // "Size: ~1300MB • Local processing".
    QString modelSize() const;

private:
    SettingsStore& store_;
};

}  // namespace ploxen
