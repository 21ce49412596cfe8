/*
 * Keeps the name of the one guide that shows, empty for none, and a cached answer to whether a
 * microphone is present. Everything else is asked of the injected services when it is needed, and
 * signals go out only when a kept value really changes.
 */
#include "ui/window/HelpGuides.h"

#include <QStringList>
#include <QVariantMap>

namespace ploxen {

HelpGuides::HelpGuides(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    microphonePresent_ = s_.microphonePresent();
}

void HelpGuides::show(const QString& name)
{
    static const QStringList kGuides{QStringLiteral("microphone"), QStringLiteral("features"), QStringLiteral("howToStart")};
    // An unknown name leaves the guide that is already showing in place.
    if (!kGuides.contains(name) || current_ == name)
        return;
    // Refreshed before the page is announced, so it does not open on an old answer.
    if (name == QLatin1String("microphone"))
        refreshMicrophone();
    current_ = name;
    Q_EMIT currentChanged();
}

void HelpGuides::close()
{
    if (current_.isEmpty())
        return;
    current_.clear();
    Q_EMIT currentChanged();
}

QVariantList HelpGuides::hotkeys() const
{
    const struct {
        ShortcutAction action;
        const char* text;
    } rows[] = {{ShortcutAction::pushToTalk, "Hold to dictate, tap to lock"},
                {ShortcutAction::meetingMode, "Toggle Meetings"},
                {ShortcutAction::aiCommandMode, "AI command"}};
    QVariantList list;
    for (const auto& row : rows) {
        // "Right Ctrl+Shift" becomes the two keys "Right Ctrl" and "Shift"; an empty caption gives
        // no keys and its row is left out.
        const QStringList keys = s_.shortcutCaption(row.action).split(QLatin1Char('+'), Qt::SkipEmptyParts);
        if (keys.isEmpty())
            continue;
        list.append(QVariantMap{{QStringLiteral("keys"), keys}, {QStringLiteral("text"), QString::fromLatin1(row.text)}});
    }
    return list;
}

void HelpGuides::openSoundSettings()
{
    s_.openSoundSettings();
}

void HelpGuides::refreshMicrophone()
{
    const bool present = s_.microphonePresent();
    if (present == microphonePresent_)
        return;
    microphonePresent_ = present;
    Q_EMIT microphoneChanged();
}

}  // namespace ploxen
