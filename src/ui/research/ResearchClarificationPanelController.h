#pragma once

// The "Quick Clarification" panel: before a vague research command runs, it asks which meaning
// to research and answers with the chosen option's text, or none when the user closes it. 512
// wide, centred 20 below the notch and kept 28 inside the visible area. One request waits at a
// time, and no request waits for ever: it ends answering none when the user closes the panel or
// presses Escape, when its caller calls it off (a new command, a takeover), when `cancelPending`
// is called (an account change, sleep) after `kAnswerTimeout`, and when a newer request takes
// the panel over. Main thread only.

#include "platform/CancellationToken.h"
#include "platform/Scheduler.h"
#include "platform/SharedPromise.h"
#include "research/ResearchRecords.h"

#include <QObject>
#include <QRectF>
#include <QStringList>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class FloatingCardWindow;

class ResearchClarificationPanelController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString heardText READ heardText NOTIFY promptChanged)
    Q_PROPERTY(QStringList options READ options NOTIFY promptChanged)
    Q_PROPERTY(bool showsScroll READ showsScroll NOTIFY promptChanged)
public:
    static constexpr Duration kAnswerTimeout = std::chrono::seconds(60);
    static constexpr const char* windowTitle = "Ploxen quick clarification";

    struct Services {
        // The notch area and the active screen's visible area now; none: the notch geometry's.
        std::function<QRectF()> notchArea;
        std::function<QRectF()> visibleArea;
        // Runs the answer's time limit; none: the main scheduler.
        Scheduler* scheduler = nullptr;
    };

    explicit ResearchClarificationPanelController(Services services, QObject* parent = nullptr);
    ~ResearchClarificationPanelController() override;

    // The application's one panel, once installed; none before.
    static ResearchClarificationPanelController* installed();
    static void install(ResearchClarificationPanelController* panel);

    // The chosen option's text as given, or none. A prompt without options answers none at once.
    QCoro::Task<std::optional<QString>> resolve(ClarificationPrompt prompt, CancellationToken cancel = {});
    // Ends a waiting request with none and hides the panel.
    void cancelPending(const QString& reason);
    bool isWaiting() const { return pending_.has_value(); }
    bool isVisible() const;

    QString heardText() const;
    QStringList options() const;
    bool showsScroll() const;
    QRectF frame() const { return frame_; }
    FloatingCardWindow* window() const { return panel_.get(); }

    // The view's choices and its close button.
    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void promptChanged();

private:
    struct Pending {
        quint64 id = 0;
        SharedPromise<std::optional<QString>> answer;
        TimerHandle timeout;
        CancellationToken cancel;
        quint64 cancelCallback = 0;
    };

    void finish(std::optional<QString> value, const QString& reason);

    Services services_;
    std::unique_ptr<FloatingCardWindow> panel_;
    ClarificationPrompt prompt_;
    std::optional<Pending> pending_;
    QRectF frame_;
    quint64 lastId_ = 0;
};

}  // namespace ploxen
