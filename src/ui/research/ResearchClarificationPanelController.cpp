#include "ui/research/ResearchClarificationPanelController.h"

#include "platform/Log.h"
#include "ui/notch/NotchGeometry.h"
#include "ui/research/NotchResearchPanelLayout.h"
#include "ui/theme/EscapeWithoutTheKeyboard.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>

static void initClarificationResources()
{
    Q_INIT_RESOURCE(ResearchViews);
}

namespace ploxen {

namespace {

QPointer<ResearchClarificationPanelController>& installedClarificationPanel()
{
    static QPointer<ResearchClarificationPanelController> panel;
    return panel;
}

LogLine clarificationLine()
{
    return LogLine(QStringLiteral("[Ploxen][Research]"), QStringLiteral("❓"));
}

}  // namespace

ResearchClarificationPanelController* ResearchClarificationPanelController::installed()
{
    return installedClarificationPanel().data();
}

void ResearchClarificationPanelController::install(ResearchClarificationPanelController* panel)
{
    installedClarificationPanel() = panel;
}

ResearchClarificationPanelController::ResearchClarificationPanelController(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    static const bool registered = (initClarificationResources(), true);
    Q_UNUSED(registered);
    if (!services_.notchArea)
        services_.notchArea = [] { return NotchGeometry::notchDeadspaceRect(); };
    if (!services_.visibleArea)
        services_.visibleArea = [] { return NotchGeometry::activeScreen().available; };
    if (!services_.scheduler)
        services_.scheduler = &Scheduler::main();
}

ResearchClarificationPanelController::~ResearchClarificationPanelController()
{
    finish(std::nullopt, QStringLiteral("gone"));
}

bool ResearchClarificationPanelController::isVisible() const
{
    return panel_ && panel_->isVisible();
}

QCoro::Task<std::optional<QString>> ResearchClarificationPanelController::resolve(ClarificationPrompt prompt, CancellationToken cancel)
{
    if (prompt.options.isEmpty() || cancel.isCancelled())
        co_return std::nullopt;
    // A newer request takes the panel over: the waiting one ends first, answering none.
    finish(std::nullopt, QStringLiteral("superseded"));

    if (!panel_) {
        // The user answers it, from the keyboard too: the window manager lists it (Alt+Tab).
        panel_ = std::make_unique<FloatingCardWindow>(
            FloatingCardWindow::Options{.card = QUrl(QStringLiteral("qrc:/qml/research/ResearchClarificationPanelView.qml")),
                                        .title = QString::fromLatin1(windowTitle),
                                        .size = QSizeF(NotchResearchPanelLayout::clarificationWidth, 280),
                                        .takesFocus = true,
                                        .listed = true});
        connect(panel_.get(), &FloatingCardWindow::escapePressed, this, &ResearchClarificationPanelController::dismiss);
        // Up without the keyboard, it still closes on an Escape pressed in another application.
        EscapeWithoutTheKeyboard::shared().closesOnEscape(*panel_->window());
        connect(panel_.get(), &FloatingCardWindow::closeRequested, this, &ResearchClarificationPanelController::dismiss);
        if (QQuickItem* card = panel_->card())
            card->setProperty("panel", QVariant::fromValue<QObject*>(this));
    }

    Pending pending;
    pending.id = ++lastId_;
    pending.cancel = cancel;
    const quint64 id = pending.id;
    QPointer<ResearchClarificationPanelController> self(this);
    pending.timeout = services_.scheduler->schedule(kAnswerTimeout, [self, id] {
        if (self && self->pending_ && self->pending_->id == id)
            self->finish(std::nullopt, QStringLiteral("timeout"));
    });
    pending.cancelCallback = cancel.onCancel([self, id] {
        QMetaObject::invokeMethod(
            qApp,
            [self, id] {
                if (self && self->pending_ && self->pending_->id == id)
                    self->finish(std::nullopt, QStringLiteral("called off"));
            },
            Qt::QueuedConnection);
    });
    const SharedPromise<std::optional<QString>> answer = pending.answer;
    pending_ = std::move(pending);
    prompt_ = std::move(prompt);
    Q_EMIT promptChanged();

    const double height = NotchResearchPanelLayout::clarificationHeight(prompt_, services_.visibleArea().height());
    const QPointF origin = NotchResearchPanelLayout::clarificationOrigin(services_.notchArea(), services_.visibleArea(), height);
    frame_ = QRectF(origin, QSizeF(NotchResearchPanelLayout::clarificationWidth, height));
    panel_->setFrame(frame_, 1);
    panel_->orderFront();
    if (QQuickItem* card = panel_->card())
        card->forceActiveFocus();
    clarificationLine().text(QStringLiteral("clarification shown")).kv(QStringLiteral("options"), qint64(prompt_.options.size()));

    std::optional<QString> chosen = co_await answer.wait();
    co_return chosen;
}

void ResearchClarificationPanelController::finish(std::optional<QString> value, const QString& reason)
{
    if (panel_)
        panel_->orderOut();
    if (!pending_)
        return;
    Pending done = std::move(*pending_);
    pending_.reset();
    done.timeout.cancel();
    done.cancel.removeOnCancel(done.cancelCallback);
    clarificationLine().text(QStringLiteral("clarification ended")).kv(QStringLiteral("reason"), reason).kv(QStringLiteral("chosen"),
                                                                                                              value ? "yes" : "no");
    done.answer.resolve(std::move(value));
}

void ResearchClarificationPanelController::cancelPending(const QString& reason)
{
    finish(std::nullopt, reason);
}

QString ResearchClarificationPanelController::heardText() const
{
    return NotchResearchPanelLayout::heardText(prompt_.question);
}

QStringList ResearchClarificationPanelController::options() const
{
    return NotchResearchPanelLayout::displayedOptions(prompt_.options);
}

bool ResearchClarificationPanelController::showsScroll() const
{
    return NotchResearchPanelLayout::shouldShowScroll(prompt_.options);
}

void ResearchClarificationPanelController::choose(int index)
{
    const QStringList shown = options();
    if (index < 0 || index >= shown.size())
        return;
    finish(shown[index], QStringLiteral("chosen"));
}

void ResearchClarificationPanelController::dismiss()
{
    finish(std::nullopt, QStringLiteral("closed"));
}

}  // namespace ploxen
