#include "ui/theme/PloxenQml.h"

#include "ui/agent/AgentMarkdownText.h"
#include "ui/theme/AccessibleChoiceList.h"
#include "ui/theme/DrawnStates.h"
#include "ui/theme/DrawnBlurPicture.h"
#include "ui/theme/KeyboardFocus.h"
#include "ui/theme/KeyboardLook.h"
#include "ui/theme/LocalOnlyNetworkAccess.h"
#include "ui/theme/SecretFieldAccessibility.h"
#include "ui/theme/SpringValue.h"
#include "ui/theme/Theme.h"
#include "ui/theme/UiTimer.h"

#include <QPointer>
#include <QQmlEngine>

#include <algorithm>
#include <mutex>
#include <vector>

// The resources live in a static library: without a reference from code the linker drops them.
static void initPloxenControlsResources()
{
    Q_INIT_RESOURCE(PloxenControls);
}

namespace ploxen::PloxenQml {

namespace {

// The engines made for the application's views, so that they can be trimmed at rest; an engine
// gone since is dropped from the list as the next one is prepared or the list is trimmed.
std::vector<QPointer<QQmlEngine>>& preparedEngines()
{
    static std::vector<QPointer<QQmlEngine>> engines;
    return engines;
}

void forgetDestroyedEngines(std::vector<QPointer<QQmlEngine>>& engines)
{
    engines.erase(std::remove_if(engines.begin(), engines.end(), [](const QPointer<QQmlEngine>& e) { return e.isNull(); }),
                  engines.end());
}

}  // namespace

void registerTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        initPloxenControlsResources();
        // Before any view: a secret field's text never reaches the accessibility bus.
        SecretFieldAccessibility::install();
        // A combo box's list is heard opening and closing, and its options as the keyboard moves.
        AccessibleChoiceList::install();
        DrawnStates::install();
        // One theme object for every engine: the callback form may hand the same object to many
        // engines, which keep their hands off it (C++ ownership).
        qmlRegisterSingletonType<Theme>("Ploxen.Theme", 1, 0, "Theme", [](QQmlEngine*, QJSEngine*) -> QObject* {
            QQmlEngine::setObjectOwnership(&Theme::shared(), QQmlEngine::CppOwnership);
            return &Theme::shared();
        });
        qmlRegisterUncreatableType<ThemeColors>("Ploxen.Theme", 1, 0, "ThemeColors",
                                                QStringLiteral("ThemeColors come from Theme"));
        qmlRegisterAnonymousType<MotionValue>("Ploxen.Theme", 1);
        qmlRegisterType<SpringValue>("Ploxen.Theme", 1, 0, "SpringValue");
        qmlRegisterType<TimedValue>("Ploxen.Theme", 1, 0, "TimedValue");
        qmlRegisterType<UiTimer>("Ploxen.Theme", 1, 0, "UiTimer");
        qmlRegisterType<AccessibleChoiceList>("Ploxen.Theme", 1, 0, "AccessibleChoiceList");
        qmlRegisterUncreatableType<KeyboardLook>("Ploxen.Theme", 1, 0, "KeyboardLook",
                                                 QStringLiteral("KeyboardLook is an attached property of an item"));
        registerVisualTypes();
        qmlRegisterSingletonType<AgentMarkdownText>("Ploxen.Agent", 1, 0, "AgentMarkdown",
                                                    [](QQmlEngine*, QJSEngine*) -> QObject* { return new AgentMarkdownText; });
    });
}

void prepareEngine(QQmlEngine& engine)
{
    registerTypes();
    // Every window the engine shows moves its focus as a keyboard user needs.
    KeyboardFocus::install();
    const QString path = QString::fromLatin1(kImportPath);
    if (!engine.importPathList().contains(path))
        engine.addImportPath(path);
    // Set before anything loads: the engine makes its access manager on its first request.
    LocalOnlyNetworkAccessManagerFactory& factory = LocalOnlyNetworkAccessManagerFactory::shared();
    if (engine.networkAccessManagerFactory() != &factory)
        engine.setNetworkAccessManagerFactory(&factory);
    // The still blurred shapes' pictures (PloxenDrawnBlur); the engine owns its provider.
    const QString pictures = QString::fromLatin1(DrawnBlurPicture::providerId);
    if (!engine.imageProvider(pictures))
        engine.addImageProvider(pictures, new DrawnBlurPicture);
    std::vector<QPointer<QQmlEngine>>& engines = preparedEngines();
    forgetDestroyedEngines(engines);
    if (std::find(engines.begin(), engines.end(), &engine) == engines.end())
        engines.emplace_back(&engine);
}

std::size_t trimEngineCaches()
{
    std::vector<QPointer<QQmlEngine>>& engines = preparedEngines();
    forgetDestroyedEngines(engines);
    for (const QPointer<QQmlEngine>& engine : engines) {
        // Collected first: a destroyed view's script objects can still hold its components.
        engine->collectGarbage();
        engine->trimComponentCache();
    }
    return engines.size();
}

}  // namespace ploxen::PloxenQml
