#include "platform/KeyCaptions.h"

#include <QList>
#include <QMutex>
#include <utility>

namespace ploxen::KeyCaptions {

namespace {

struct FnCaption {
    QMutex mutex;
    QString caption = QStringLiteral("Right Ctrl");
};

FnCaption& fnCaption()
{
    static FnCaption state;
    return state;
}

}  // namespace

QString forKeysymName(const QString& keysymName)
{
    static const QList<std::pair<QLatin1StringView, QLatin1StringView>> named{
        {QLatin1StringView("XF86Fn"), QLatin1StringView("Fn")},
        {QLatin1StringView("ISO_Level3_Shift"), QLatin1StringView("AltGr")},
        {QLatin1StringView("Mode_switch"), QLatin1StringView("AltGr")},
        {QLatin1StringView("Caps_Lock"), QLatin1StringView("Caps Lock")},
    };
    for (const auto& [name, caption] : named) {
        if (keysymName == name)
            return QString(caption);
    }
    // Left and right modifier keys: "Control_R", "Alt_L", "Super_R", "Shift_L", "Meta_L", "Hyper_R".
    static const QList<std::pair<QLatin1StringView, QLatin1StringView>> sided{
        {QLatin1StringView("Control"), QLatin1StringView("Ctrl")}, {QLatin1StringView("Alt"), QLatin1StringView("Alt")},
        {QLatin1StringView("Super"), QLatin1StringView("Super")},  {QLatin1StringView("Shift"), QLatin1StringView("Shift")},
        {QLatin1StringView("Meta"), QLatin1StringView("Meta")},    {QLatin1StringView("Hyper"), QLatin1StringView("Hyper")},
    };
    for (const auto& [stem, caption] : sided) {
        for (const auto& [suffix, side] : {std::pair{QLatin1StringView("_L"), QLatin1StringView("Left ")},
                                           std::pair{QLatin1StringView("_R"), QLatin1StringView("Right ")}}) {
            if (keysymName == QString(stem) + suffix)
                return QString(side) + caption;
        }
    }
    QString caption = keysymName;
    return caption.replace(QLatin1Char('_'), QLatin1Char(' ')).trimmed();
}

QString fnKey()
{
    FnCaption& state = fnCaption();
    QMutexLocker lock(&state.mutex);
    return state.caption;
}

void setFnKeysymName(const QString& keysymName)
{
    if (keysymName.trimmed().isEmpty())
        return;
    FnCaption& state = fnCaption();
    QMutexLocker lock(&state.mutex);
    state.caption = forKeysymName(keysymName);
}

}  // namespace ploxen::KeyCaptions
