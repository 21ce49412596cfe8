#pragma once

// The reading panel for a spoken translation that could not be inserted: a large floating panel
// in the middle of the screen holding the text, which is copied to the clipboard at once (and
// again on a click on the text). It comes up without taking the keyboard (the user may go on in
// the application they were in; a click on the panel gives it the keyboard). It closes with Escape
// in it (consumed), its close button, a click outside it (in any application's window), or when
// the application loses the keyboard. A show during the closing fade keeps the
// panel: every show starts a new generation and an older fade's end leaves a newer panel alone.
// Fades and slides run on the UI frame clock along the exact curves. Main thread only.

#include "ui/theme/AnimatedValue.h"
#include "ui/theme/FrameTimer.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace ploxen {

class Clipboard;
class GlobalPointerMonitor;

class TranslationResultPanel final : public QObject {
    Q_OBJECT
public:
    struct Services {
        Clipboard* clipboard = nullptr;  // required
        // The command hint banner (text, seconds); none: no confirmation is shown.
        std::function<void(const QString& text, double seconds)> showBanner;
        // The available area of the screen under the pointer; none: the primary screen's.
        std::function<std::optional<QRect>()> screenArea;
        // Hears presses in other applications' windows, which close the panel; none: only presses
        // in the application's own windows do.
        GlobalPointerMonitor* pointer = nullptr;
    };

    static constexpr QSize panelSize{760, 470};
    static constexpr double openDuration = 0.2;
    static constexpr double closeDuration = 0.18;

    explicit TranslationResultPanel(Services services);
    ~TranslationResultPanel() override;

    // Whether a showing puts the text on the clipboard, or leaves that to a click on the text.
    enum class Copying { atOnce, onRequest };

    // Shows the trimmed `text` without its control characters (platform/ControlCharacters.h)
    // and copies it so (unless asked not to); only white space does nothing at all.
    void show(const QString& text, const QString& targetLanguage, Copying copying = Copying::atOnce);
    void close();

    // Centred horizontally, 80 points above the vertical centre of `area` (none: 1200 × 800).
    static QPoint placement(std::optional<QRect> area);

    // Inspection.
    bool isOpen() const { return monitorsInstalled_; }
    bool isVisible() const;
    double opacity() const { return opacity_; }
    QPoint position() const;
    QQuickWindow* window() const { return window_.get(); }
    QQuickItem* content() const { return content_; }
    const QStringList& qmlIssues() const { return qmlIssues_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void copyAgain();
    void closeRequested();

private:
    void ensureWindow();
    void installCloseMonitors();
    void removeCloseMonitors();
    void animate(double opacity, double yOffset, double duration, CubicBezier curve, std::function<void()> completion);
    void step();
    void apply();

    Services services_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQmlComponent> component_;
    QQuickItem* content_ = nullptr;
    QString text_;
    bool copied_ = false;
    QPoint placed_;
    double opacity_ = 0;
    double yOffset_ = 0;
    AnimatedValue fade_;
    AnimatedValue slide_;
    FrameTimer timer_;
    std::function<void()> completion_;
    quint64 generation_ = 0;
    bool monitorsInstalled_ = false;
    QMetaObject::Connection resignConnection_;
    QStringList qmlIssues_;
};

}  // namespace ploxen
