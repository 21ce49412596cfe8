#pragma once

// One desktop for the selection-capture tests: an editor application with a window and a text
// field, this application itself, a clipboard and a copy keystroke answered on virtual time.

#include "input/capture/CaptureFakes.h"
#include "input/capture/SelectionCapture.h"
#include "platform/Clipboard.h"
#include "platform/InMemoryAccessibility.h"
#include "platform/RecordingKeySynthesizer.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen::test {

class SelectionCaptureTestBase : public ::testing::Test {
public:
    SelectionCaptureTestBase()
    {
        workspace.setRunningApplications({editor, own});
        workspace.setFrontmost(editor);
        editorWindow = ax.addApplicationWindow(editor.processIdentifier, QStringLiteral("Draft.txt"));
        field = ax.addTextField(editorWindow, QStringLiteral("Hello brave new world"));
        ax.focus(field);
        ownWindow = ax.addApplicationWindow(own.processIdentifier, QStringLiteral("Ploxen Settings"));
    }

    // The frontmost application answers the copy keystroke by putting `text` on the clipboard
    // after `delay` of virtual time.
    void copyAnswers(const QString& text, Duration delay = std::chrono::milliseconds(10))
    {
        keys.setOnSend([this, text, delay](const RecordingKeySynthesizer::Sent& sent) {
            if (sent == RecordingKeySynthesizer::Sent{KeySynthesizer::Shortcut::copy})
                time.scheduler().schedule(delay, [this, text] { clipboard.setText(text); });
        });
    }

    VirtualTime time;
    LogCapture logs;
    InMemoryAccessibility ax;
    InMemoryWorkspace workspace;
    InMemoryClipboard clipboard;
    RecordingKeySynthesizer keys;
    QList<Duration> waits;
    RunningApplicationInfo editor = app(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 100);
    RunningApplicationInfo own = app(SelectionCapture::ownApplicationId(), QStringLiteral("Ploxen"), 1);
    AccessibleElement editorWindow, field, ownWindow;
    SelectionCapture capture{SelectionCaptureServices{
        &ax, &workspace, &clipboard, &keys,
        [this](Duration d) {
            waits << d;
            time.advance(d);
        },
        [this](qint64 pid) { return workspace.runningApplication(pid); },
        {}}};
};

}  // namespace ploxen::test
