#pragma once

// One map preview card in a floating window in the bottom trailing corner of the screen (clear of
// the answer's panel in the middle): the research answer's place until the research panel holds
// the card itself. Showing it again puts the new place in; Escape closes it, and closing calls
// the card's load off. Main thread only.

#include "research/ResearchMapPreviewPolicy.h"
#include "research/ResearchMapPreviewSnapshotter.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class QQuickWindow;

namespace ploxen {

class FloatingCardWindow;
class ResearchMapPreviewCard;

class ResearchMapPreviewWindow final : public QObject {
    Q_OBJECT
public:
    // `open` receives the link the card hands over; `loader` none: the live map service's.
    explicit ResearchMapPreviewWindow(std::function<void(const QUrl&)> open, ResearchMapPreviewLoader loader = {});
    ~ResearchMapPreviewWindow() override;

    void show(const ResearchMapPreviewRequest& request);
    void close();

    bool isVisible() const;
    ResearchMapPreviewCard* card() const { return card_.get(); }
    QQuickWindow* window() const;
    // Why the card's QML could not be built; empty when it was.
    QString buildError() const;

private:
    // Sized to the card, in the bottom trailing corner of its screen.
    void place();

    std::function<void(const QUrl&)> open_;
    ResearchMapPreviewLoader loader_;
    std::unique_ptr<ResearchMapPreviewCard> card_;
    std::unique_ptr<FloatingCardWindow> window_;
};

}  // namespace ploxen
