/*
 * Shows the pill preview in a frameless floating panel that lives as long as this object, while
 * the content inside it is built on show and torn down on hide. The QML engine, the component and
 * the voice lines are created once and kept; model, view state, context and root item are new for
 * each build. Screens, model and scheduler come in through Operations, so a caller can replace
 * them. Build failures are logged and collected in qmlIssues_, and the panel is then not shown.
 */
#include "ui/overlay/PillComponentPreviewWindow.h"

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "ui/overlay/PillComponentPreviewState.h"
#include "ui/overlay/PillComponentVoiceLines.h"
#include "ui/overlay/PillPreviewModel.h"
#include "ui/theme/PloxenQml.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

// Xlib last: its macros (None, Bool, Status) would clash with the Qt headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// The resources live in a static library: without a reference from code the linker would drop them.
static void initPillComponentPreviewResources()
{
    // The macro declares a function at its point of use, so this wrapper has to stay outside the
    // namespace or the name would not link.
    Q_INIT_RESOURCE(PillComponentPreview);
}

namespace ploxen {

namespace {

const QUrl& previewQmlUrl()
{
    static const QUrl url(QStringLiteral("qrc:/qml/pillpreview/PillComponentPreview.qml"));
    return url;
}

LogLine previewLog(const char* emoji, LogLevel level = LogLevel::Info)
{
    return LogLine(QStringLiteral("[PillComponentPreview]"), QString::fromUtf8(emoji), level);
}

// Asks an X11 window manager to show the panel on every desktop, as a panel that accompanies the
// user wherever they work. Other platforms (and offscreen tests) have no desktops to join.
void joinAllDesktops(QWindow& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return;
    // winId() needs a native window; create() makes one without mapping it.
    window.create();
    const auto handle = static_cast<::Window>(window.winId());
    // Set before mapping, where the window manager reads them; Qt adds its own states to these.
    const long allDesktops = 0xFFFFFFFF;
    // With format 32 Xlib reads an array of long, even where long has 64 bits, so the value must
    // not be held in a 32-bit type.
    XChangeProperty(display, handle, XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&allDesktops), 1);
    const Atom sticky = XInternAtom(display, "_NET_WM_STATE_STICKY", False);
    XChangeProperty(display, handle, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&sticky), 1);
    // Xlib buffers requests; without the flush these could sit unsent until later traffic.
    XFlush(display);
}

}  // namespace

PillComponentPreviewWindow::Screens PillComponentPreviewWindow::Screens::live()
{
    Screens screens;
    // The screens are queried when the function is called, not captured here, so a monitor added
    // before the first show counts.
    screens.mainScreenAvailableGeometry = []() -> std::optional<QRect> {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            return screen->availableGeometry();
        return std::nullopt;
    };
    screens.availableGeometries = [] {
        QList<QRect> areas;
        for (QScreen* screen : QGuiApplication::screens())
            areas.append(screen->availableGeometry());
        return areas;
    };
    return screens;
}

PillComponentPreviewWindow::Operations PillComponentPreviewWindow::Operations::live(Workspace* workspace)
{
    Operations operations;
    operations.screens = Screens::live();
    // Runs for each build with the same raw pointer, so a workspace passed in has to stay valid
    // for as long as the panel may be shown again.
    operations.makeModel = [workspace] {
        return std::make_unique<PillPreviewModel>(PillPreviewModel::Sources::live(workspace));
    };
    operations.scheduler = &Scheduler::main();
    return operations;
}

PillComponentPreviewWindow::PillComponentPreviewWindow()
    : PillComponentPreviewWindow(Operations::live())
{
}

PillComponentPreviewWindow::PillComponentPreviewWindow(Operations operations, QObject* parent)
    : QObject(parent)
    , operations_(std::move(operations))
{
    assertMainThread("PillComponentPreviewWindow");
    static const bool registered = (initPillComponentPreviewResources(), true);
    Q_UNUSED(registered);

    panel_ = std::make_unique<QQuickWindow>();
    panel_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    panel_->setColor(Qt::transparent);
    panel_->setGeometry(0, 0, panelWidth, panelHeight);
    panel_->setTitle(QStringLiteral("Pill component preview"));
    // Comes last because it creates the native window: the flags and the transparent colour, which
    // asks for an alpha channel, have to be set by then.
    joinAllDesktops(*panel_);
}

PillComponentPreviewWindow::~PillComponentPreviewWindow()
{
    dropHostingView();
}

QPoint PillComponentPreviewWindow::initialPosition(QSize panelSize, const std::optional<QRect>& mainScreen,
                                                   const QList<QRect>& screens)
{
    // The fixed area serves only when there is no screen at all. A 300 by 200 panel on a 1920 by
    // 1080 area at (1920, 0) gets x = 2880 - 150 = 2730 and y = 540 - 100 - placementRise. QRectF
    // keeps half pixels until the final rounding.
    QRectF area(0, 0, 1512, 982);
    if (mainScreen)
        area = *mainScreen;
    else if (!screens.isEmpty())
        area = screens.first();
    // Screen y grows downward here, so "above the centre" subtracts.
    const double x = area.center().x() - panelSize.width() / 2.0;
    const double y = area.center().y() - panelSize.height() / 2.0 - placementRise;
    return QPoint(qRound(x), qRound(y));
}

// A call while the content exists only shows and raises the panel: nothing is rebuilt and the
// entrance does not start over.
void PillComponentPreviewWindow::showPillComponentPreview()
{
    assertMainThread("PillComponentPreviewWindow::showPillComponentPreview");
    const bool built = !hostingView_;
    // Without its content the panel would be an invisible window that swallows clicks.
    if (built && !createHostingView())
        return;
    // Placed once per object, so later shows do not move the panel back to the centre.
    if (!hasPlacedInitialFrame_) {
        const Screens& screens = operations_.screens;
        const auto mainScreen = screens.mainScreenAvailableGeometry ? screens.mainScreenAvailableGeometry()
                                                                    : std::optional<QRect>();
        const QList<QRect> all = screens.availableGeometries ? screens.availableGeometries() : QList<QRect>();
        panel_->setPosition(initialPosition(panel_->size(), mainScreen, all));
        hasPlacedInitialFrame_ = true;
    }
    const bool wasVisible = panel_->isVisible();
    panel_->show();
    panel_->raise();
    if (built && !wasVisible && viewState_)
        viewState_->appear();
}

void PillComponentPreviewWindow::hidePillComponentPreview()
{
    assertMainThread("PillComponentPreviewWindow::hidePillComponentPreview");
    // Dropping the content also drops the view state, so the next show builds a fresh one and
    // plays the entrance again.
    panel_->hide();
    dropHostingView();
}

bool PillComponentPreviewWindow::createHostingView()
{
    if (!engine_) {
        engine_ = std::make_unique<QQmlEngine>();
        PloxenQml::prepareEngine(*engine_);
        connect(engine_.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError>& warnings) {
            for (const QQmlError& warning : warnings) {
                qmlIssues_.append(warning.toString());
                previewLog("⚠️", LogLevel::Warning).text(QStringLiteral("QML warning")).kv(QStringLiteral("warning"), warning.toString());
            }
        });
        voiceLines_ = std::make_unique<VoiceLinesGeometry>();
    }
    // A qrc file loads synchronously, so isError() below already gives the result. A component
    // with errors is kept, and a later show reports the same error again.
    if (!component_)
        component_ = std::make_unique<QQmlComponent>(engine_.get(), previewQmlUrl(), QQmlComponent::PreferSynchronous);
    if (component_->isError()) {
        const QString error = component_->errorString().trimmed();
        qmlIssues_.append(error);
        previewLog("❌", LogLevel::Error).text(QStringLiteral("Pill component preview could not be built")).kv(QStringLiteral("error"), error);
        return false;
    }

    model_ = operations_.makeModel ? operations_.makeModel() : std::make_unique<PillPreviewModel>();
    viewState_ = std::make_unique<PillComponentPreviewState>(operations_.scheduler ? *operations_.scheduler
                                                                                   : Scheduler::main());
    // The properties are set before create(), because bindings are first evaluated there. The
    // context does not own these objects, so they have to outlive it.
    context_ = std::make_unique<QQmlContext>(engine_->rootContext());
    context_->setContextProperty(QStringLiteral("previewModel"), model_.get());
    context_->setContextProperty(QStringLiteral("previewState"), viewState_.get());
    context_->setContextProperty(QStringLiteral("voiceLines"), voiceLines_.get());

    QObject* object = component_->create(context_.get());
    auto* item = qobject_cast<QQuickItem*>(object);
    // Catches both a failed create(), which returns null, and a root that is no QQuickItem. Such a
    // root is deleted before the context and the objects it may read.
    if (!item) {
        const QString error = component_->errorString().trimmed();
        qmlIssues_.append(error);
        previewLog("❌", LogLevel::Error).text(QStringLiteral("Pill component preview could not be built")).kv(QStringLiteral("error"), error);
        delete object;
        dropHostingView();
        return false;
    }
    // This sets only the visual parent; ownership stays here, and dropHostingView() deletes the
    // item.
    item->setParentItem(panel_->contentItem());
    hostingView_ = item;
    return true;
}

// Also copes with partly built or absent content: it runs after a failed build, on hide and from
// the destructor. The null hostingView_ it leaves tells the next show to build again.
void PillComponentPreviewWindow::dropHostingView()
{
    if (viewState_)
        viewState_->disappear();
    // The view goes first: its bindings read the model and the state until it is gone.
    delete hostingView_;
    hostingView_ = nullptr;
    context_.reset();
    viewState_.reset();
    model_.reset();
}

}  // namespace ploxen
