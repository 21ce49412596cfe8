#pragma once

// What the map preview card shows and does: it loads its snapshot when shown (the caller's loader,
// else the live map service's), keeps loading, loaded or failed, and hands the web map link to its
// owner instead of opening it. A load that is called off (the card hidden, the query changed)
// changes nothing and logs nothing. Main thread only.

#include "platform/CancellationToken.h"
#include "research/ResearchMapPreviewPolicy.h"
#include "research/ResearchMapPreviewSnapshotter.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace ploxen {

class ResearchMapPreviewCard final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query NOTIFY changed)
    // "loading", "loaded" or "failed".
    Q_PROPERTY(QString state READ stateName NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    // The snapshot as a data address while loaded; empty otherwise.
    Q_PROPERTY(QString snapshotSource READ snapshotSource NOTIFY changed)
    // The map service's legal notice while loaded, when there is one; empty otherwise.
    Q_PROPERTY(QString legalLink READ legalLink NOTIFY changed)
public:
    enum class LoadState { loaded, loading, failed };

    // No loader: the live map service's (`ResearchMapPreviewSnapshotter::liveLoader`).
    ResearchMapPreviewCard(ResearchMapPreviewRequest request, std::function<void(const QUrl&)> onOpen,
                           ResearchMapPreviewLoader loader = {}, QObject* parent = nullptr);
    ~ResearchMapPreviewCard() override;

    // The card is shown: a new load from `loading`.
    void appear();
    // The card went away: its load is called off.
    void disappear();
    // Another query: a new load.
    void setRequest(ResearchMapPreviewRequest request);

    // The map area and the open link: the search link (with the loaded viewport, if any) to
    // `onOpen`; nothing when the query gives no link.
    Q_INVOKABLE void openMap();

    LoadState loadState() const { return state_; }
    const std::optional<ResearchMapLoadedPreview>& preview() const { return preview_; }
    QString query() const { return request_.query; }
    QString stateName() const;
    QString caption() const;
    QString snapshotSource() const;
    QString legalLink() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> loadPreview(quint64 generation, CancellationToken cancel);

    ResearchMapPreviewRequest request_;
    std::function<void(const QUrl&)> onOpen_;
    ResearchMapPreviewLoader loader_;
    LoadState state_ = LoadState::loading;
    std::optional<ResearchMapLoadedPreview> preview_;
    QString snapshotSource_;
    CancellationToken running_;
    quint64 generation_ = 0;
};

}  // namespace ploxen
