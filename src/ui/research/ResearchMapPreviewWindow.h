#pragma once

// A small window showing one map preview card, in the bottom trailing corner of the screen (clear
// of the answer's panel in the middle): the research answer's place until the research panel
// holds the card itself. Showing it again puts
// the new place in; Escape closes it, and closing calls the card's load off. Main thread only.

#include "research/ResearchMapPreviewPolicy.h"
#include "research/ResearchMapPreviewSnapshotter.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace ploxen {

class ResearchMapPreviewCard;

class ResearchMapPreviewWindow final : public QObject {
    Q_OBJECT
public:
    // `open` receives the link the card hands over; `loader` none: the platform's.
    explicit ResearchMapPreviewWindow(std::function<void(const QUrl&)> open, ResearchMapPreviewLoader loader = {});
    ~ResearchMapPreviewWindow() override;

    void show(const ResearchMapPreviewRequest& request);
    void close();

    bool isVisible() const;
    ResearchMapPreviewCard* card() const { return card_.get(); }
    QQuickWindow* window() const { return window_.get(); }
    const QStringList& qmlIssues() const { return qmlIssues_; }

private Q_SLOTS:
    void closeRequested();

private:
    void ensureWindow();
    // Sized to the card, in the bottom trailing corner of its screen.
    void place();

    std::function<void(const QUrl&)> open_;
    ResearchMapPreviewLoader loader_;
    std::unique_ptr<ResearchMapPreviewCard> card_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQmlComponent> component_;
    QQuickItem* content_ = nullptr;
    QStringList qmlIssues_;
};

}  // namespace ploxen
