/*
 * Maps a chord kind to the intent that starts, ends or latches it, and prints intents for logs.
 * The engine calls run() with true when a chord begins; at Fn's release it calls lock() after a
 * quick tap or run() with false after a longer hold. A Control chord held 0.1 s therefore gives
 * runFnControl(true) then lockFnControl, and one held 0.5 s gives runFnControl(true) then
 * runFnControl(false).
 */
#include "input/FnIntent.h"

namespace ploxen {

FnIntent FnIntent::run(FnComboKind combo, bool pressed)
{
    switch (combo) {
    case FnComboKind::control:
        return runFnControl(pressed);
    case FnComboKind::command:
        return runFnCommand(pressed);
    case FnComboKind::option:
        return runFnOption(pressed);
    case FnComboKind::shift:
        // Shift acts on the press alone, so its release maps to none rather than a second
        // runFnShift, which would look like another press.
        return pressed ? runFnShift() : none();
    }
    return none();
}

FnIntent FnIntent::lock(FnComboKind combo)
{
    switch (combo) {
    case FnComboKind::control:
        return lockFnControl();
    case FnComboKind::command:
        return lockFnCommand();
    case FnComboKind::option:
        return lockFnOption();
    case FnComboKind::shift:
        return none();
    }
    return none();
}

QString describe(const FnIntent& intent)
{
    // Shared by the three kinds whose `pressed` value counts in comparison; the other kinds print
    // their bare name.
    const auto pressed = [&](const char* name) {
        return QStringLiteral("%1(pressed: %2)")
            .arg(QString::fromUtf8(name), intent.pressed ? QStringLiteral("true") : QStringLiteral("false"));
    };
    switch (intent.kind) {
    case FnIntent::Kind::runFnControl:
        return pressed("runFnControl");
    case FnIntent::Kind::runFnCommand:
        return pressed("runFnCommand");
    case FnIntent::Kind::runFnOption:
        return pressed("runFnOption");
    case FnIntent::Kind::startRecording:
        return QStringLiteral("startRecording");
    case FnIntent::Kind::stopRecording:
        return QStringLiteral("stopRecording");
    case FnIntent::Kind::toggleLock:
        return QStringLiteral("toggleLock");
    case FnIntent::Kind::lockActiveRecording:
        return QStringLiteral("lockActiveRecording");
    case FnIntent::Kind::lockFnControl:
        return QStringLiteral("lockFnControl");
    case FnIntent::Kind::lockFnCommand:
        return QStringLiteral("lockFnCommand");
    case FnIntent::Kind::lockFnOption:
        return QStringLiteral("lockFnOption");
    case FnIntent::Kind::runFnShift:
        return QStringLiteral("runFnShift");
    case FnIntent::Kind::none:
        return QStringLiteral("none");
    }
    return {};
}

}  // namespace ploxen
