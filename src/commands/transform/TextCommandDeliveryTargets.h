#pragma once

// Where a generated text goes: into the application the user works in, or into a panel of this
// application. Text goes in only with evidence of an editable target, never while the trigger
// key is likely taken by another program, and never into a browser guessed without any editable
// evidence; every uncertain case keeps the text in a panel. Main thread.

#include "commands/transform/TextTransformModel.h"
#include "input/HotkeyInputState.h"
#include "platform/Workspace.h"
#include "settings/HotkeyType.h"

#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

// The evidence the rules read, each asked only when a rule needs it.
struct TextCommandDeliveryEvidence {
    HotkeyType currentHotkey = HotkeyType::fn;
    HotkeyInputState hotkeyInputState = HotkeyInputState::readyEventTap;
    bool hotkeyConflictLikely = false;
    // The recording's capture still describes the present: recording, processing, or the
    // overlay's completion pending.
    bool recordingCaptureIsCurrent = false;
    bool capturedHadEditableFocusAtRecordingStart = false;
    std::optional<RunningApplicationInfo> capturedPreferredExternalApp;
    std::function<bool()> focusedElementEditable;
    std::function<std::optional<RunningApplicationInfo>()> preferredExternalAppForInjection;
    std::function<bool()> hasRecentExternalEditableFocus;
    std::function<bool(const std::optional<RunningApplicationInfo>& app)> hasLikelyExternalInjectionTarget;
    std::function<bool()> shouldInjectIntoActivePloxenInput;
};

namespace TextCommandDeliveryTargets {

// A transformed or generated text: editable focus or strong selection evidence chooses the
// application; a browser without editable evidence, the panel.
TextCommandDeliveryTarget forTextCommand(const TextCommandDeliveryEvidence& evidence, bool autoInject, bool hasStrongSelectionEvidence);
// A composed message: this application's own input, else an editable focused element, else the
// editable field the running recording began in.
TextCommandDeliveryTarget forMessageCompose(const TextCommandDeliveryEvidence& evidence, bool autoInject);

}  // namespace TextCommandDeliveryTargets

}  // namespace ploxen
