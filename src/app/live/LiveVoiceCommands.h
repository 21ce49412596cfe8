#pragma once

// The voice commands of the running application: the grammar under the user's command settings
// and the executor over this desktop (installed applications through their XDG entries, windows
// closed through the window manager, the browser, the clipboard, XTest keys into the application
// the user dictated into, the note store and history, the on-device model, then Groq with the
// user's key). Main thread.

#include "commands/VoiceCommands.h"

#include <QProcessEnvironment>

#include <memory>

namespace ploxen {

class Accessibility;
class Clipboard;
class InstalledApplications;
class GroqChatClient;
class KeySynthesizer;
class LiveTextDelivery;
class LocalLLMProcessor;
class PressTimeCapture;
class Scheduler;
class SettingsStore;
class SoundManager;
class Workspace;

class LiveVoiceCommands {
public:
    struct Dependencies {
        SettingsStore& settings;
        Scheduler& scheduler;
        LiveTextDelivery& delivery;
        Workspace& workspace;
        const Accessibility& accessibility;
        Clipboard& clipboard;
        KeySynthesizer* keys = nullptr;
        PressTimeCapture* press = nullptr;
        SoundManager* sound = nullptr;
        LocalLLMProcessor* localModel = nullptr;
        QProcessEnvironment environment;
        // Null: the installed applications of this desktop.
        std::unique_ptr<InstalledApplications> applications;
    };

    explicit LiveVoiceCommands(Dependencies dependencies);
    ~LiveVoiceCommands();

    VoiceCommandService& service() { return *commands_; }

    // Where the ask-AI Groq request goes when the automation switch names another endpoint
    // (tests point it at a loopback server); unset, Groq's own.
    static inline const QString kGroqEndpointVariable = QStringLiteral("PLOXEN_GROQ_CHAT_ENDPOINT");

private:
    CommandExecutor::Operations operations();

    Dependencies d_;
    std::unique_ptr<GroqChatClient> groqOverride_;
    std::unique_ptr<VoiceCommands> commands_;
};

}  // namespace ploxen
