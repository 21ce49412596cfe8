/*
 * Fills the table of operations through which the command executor acts on the desktop, and joins
 * it to a callback that takes command settings snapshots. The constructor settles the installed
 * applications and the Groq client first, because the table takes plain pointers to both. The
 * callbacks hold pointers to what the dependencies refer to, not copies, so those objects must
 * outlive this one. Missing keys, press capture, sound or local model are tolerated: their
 * callbacks check for null when called, and either do nothing or report failure.
 */
#include "app/live/LiveVoiceCommands.h"

#include "app/live/LiveTextDelivery.h"
#include "audio/SoundManager.h"
#include "delivery/LastInsertionTracker.h"
#include "delivery/TextDelivery.h"
#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "input/capture/PressTimeCapture.h"
#include "llm/GroqChatClient.h"
#include "llm/LocalLLMProcessor.h"
#include "llm/ProxyClient.h"
#include "platform/Accessibility.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/InstalledApplications.h"
#include "platform/HttpClient.h"
#include "platform/KeySynthesizer.h"
#include "platform/Workspace.h"
#include "platform/x11/X11KeyMapping.h"
#include "settings/KeychainManager.h"
#include "settings/NoteCommandNormalizer.h"
#include "settings/SettingsStore.h"

#include <QDesktopServices>

namespace ploxen {

namespace {

// Commands without a single matching shortcut give nullopt, which the caller reports as not sent.
// Line and paragraph breaks are among them, so they have to be handled before this is asked.
std::optional<KeySynthesizer::Shortcut> shortcutOf(EditCommand command)
{
    switch (command) {
    case EditCommand::undo: return KeySynthesizer::Shortcut::undo;
    case EditCommand::redo: return KeySynthesizer::Shortcut::redo;
    case EditCommand::selectAll: return KeySynthesizer::Shortcut::selectAll;
    case EditCommand::copy: return KeySynthesizer::Shortcut::copy;
    case EditCommand::paste: return KeySynthesizer::Shortcut::paste;
    case EditCommand::cut: return KeySynthesizer::Shortcut::cut;
    default: return std::nullopt;
    }
}

}  // namespace

LiveVoiceCommands::LiveVoiceCommands(Dependencies dependencies) : d_(std::move(dependencies))
{
    // Has to happen before operations() runs, since that stores the bare pointer; a default made
    // later would leave the executor with null.
    if (!d_.applications)
        d_.applications = std::make_unique<GioInstalledApplications>();
    const bool automation = d_.environment.value(QAAutomationAutorunPolicy::kMasterSwitch) == QLatin1String("1");
    const QString endpoint = d_.environment.value(kGroqEndpointVariable);
    // Both variables are needed: an endpoint without the switch set to exactly "1" changes
    // nothing, and "true" does not count as on.
    if (automation && !endpoint.isEmpty()) {
        GroqChatClient::Dependencies groq{d_.settings, KeychainManager::shared(), ProxyClient::shared(), HttpClient::shared(),
                                          Clock::system(), [] { return ProxyClient::shared().account(); }};
        groq.defaultEndpoint = endpoint;
        groqOverride_ = std::make_unique<GroqChatClient>(std::move(groq));
    }
    // The lambda takes the store's address and builds the snapshot on each call, so a setting
    // changed after construction shows in the next snapshot.
    SettingsStore* settings = &d_.settings;
    commands_ = std::make_unique<VoiceCommands>([settings] { return CommandParser::SettingsSnapshot(*settings); },
                                                CommandExecutor(operations()));
}

// Defined here because the header only forward-declares the types its unique pointers own. Members
// go in reverse order, so the commands are destroyed before the Groq client and the applications
// they point to; keep that order of declaration.
LiveVoiceCommands::~LiveVoiceCommands() = default;

CommandExecutor::Operations LiveVoiceCommands::operations()
{
    CommandExecutor::Operations ops;
    SettingsStore* settings = &d_.settings;
    Workspace* workspace = &d_.workspace;
    const Accessibility* accessibility = &d_.accessibility;
    Clipboard* clipboard = &d_.clipboard;
    KeySynthesizer* keys = d_.keys;
    PressTimeCapture* press = d_.press;
    SoundManager* sound = d_.sound;
    LocalLLMProcessor* local = d_.localModel;
    TextDelivery* delivery = &d_.delivery.delivery();
    LastInsertionTracker* tracker = &d_.delivery.tracker();
    // Chosen once, while the table is built. An override created after this point would not be
    // picked up.
    GroqChatClient* groq = groqOverride_ ? groqOverride_.get() : &GroqChatClient::shared();

    ops.applications = d_.applications.get();
    ops.runningApplications = [workspace] { return workspace->runningApplications(); };
    ops.requestClose = [workspace](const RunningApplicationInfo& app) { return workspace->requestClose(app); };
    ops.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    ops.copy = [clipboard](const QString& text) {
        clipboard->setText(text);
        // Reading the text back makes the result mean that the clipboard now holds it, not merely
        // that setting it was tried.
        return clipboard->text() == text;
    };
    ops.activatePreviousApp = [press] {
        if (press)
            press->activatePreviousApp();
    };
    ops.isAccessibilityTrusted = [accessibility] { return accessibility->isTrusted(); };
    ops.targetFocusIsEditable = [delivery] { return delivery->isConfirmedEditable(delivery->preferredExternalAppForInjection()); };
    ops.sendEditShortcut = [keys](EditCommand command) {
        if (command == EditCommand::newLine || command == EditCommand::newParagraph) {
            // Shift+Return breaks the line in editors, browsers and chat inputs alike, where
            // Return alone may send the message.
            constexpr qint64 returnKey = 0x24;
            // A new paragraph is two line breaks. If the second press fails the result is false,
            // although the first break has already been sent.
            const int presses = command == EditCommand::newParagraph ? 2 : 1;
            for (int i = 0; i < presses; ++i) {
                if (!keys || !keys->sendKey(returnKey, MacModifierFlag::shift))
                    return false;
            }
            return true;
        }
        const std::optional<KeySynthesizer::Shortcut> shortcut = shortcutOf(command);
        // False covers a missing synthesizer, a command without a shortcut and a failed send
        // alike.
        return keys && shortcut && keys->send(*shortcut);
    };
    ops.targetFocusTakesLineBreaks = [delivery, accessibility] {
        const std::optional<RunningApplicationInfo> target = delivery->preferredExternalAppForInjection();
        const std::optional<AccessibleElement> focused =
            accessibility->focusedElement(target ? std::optional<qint64>(target->processIdentifier) : std::nullopt);
        const std::optional<AccessibleStates> states = focused ? accessibility->states(*focused) : std::nullopt;
        // Doubt counts as yes: with no focused element or no readable states the answer is true,
        // and only a field that reports itself as single-line gives false.
        return !(states && states->has(AccessibleState::singleLine));
    };
    ops.sendBackspaces = [keys](int count) {
        // Zero or a negative count is a failure, not a success with nothing to do.
        if (!keys || count < 1)
            return false;
        for (int i = 0; i < count; ++i) {
            // Stops at the first failed key without restoring anything: with a count of 5 and a
            // failure on the third, two backspaces have gone out and the result is false.
            if (!keys->send(KeySynthesizer::Shortcut::deleteBackward))
                return false;
        }
        return true;
    };
    ops.deletionCountForLastInsertion = [tracker] { return tracker->deletionCountForLastInsertion(); };
    ops.deletionCountForLastSentence = [tracker] { return tracker->deletionCountForLastSentence(); };
    ops.deletionCountForErasingLastSentence = [tracker] { return tracker->deletionCountForErasingLastSentence(); };
    ops.deletionCountForLastWord = [tracker](int words) { return tracker->deletionCountForLastWords(words); };
    ops.lastInsertionDeletionRefusal = [delivery] { return delivery->lastInsertionDeletionRefusal(); };
    ops.noteLastInsertionErased = [tracker](int count) { tracker->noteErased(count); };
    ops.setCommandModeEnabled = [settings](bool on) { settings->commandModeEnabled = on; };
    ops.setDeveloperDictationModeEnabled = [settings](bool on) { settings->developerDictationModeEnabled = on; };
    ops.aiRoutingMode = [settings] { return settings->aiRoutingMode(); };
    ops.useLocalLLM = [settings] { return settings->useLocalLLM(); };
    ops.groqApiKey = [settings] { return settings->groqApiKey(); };
    ops.normalizeNoteForCapture = [](const QString& text) { return NoteCommandNormalizer::normalizeForCapture(text); };
    ops.addNote = [settings](const QString& body) {
        return settings->addNoteReturningId(body, std::nullopt, std::nullopt, false, true);
    };
    ops.notesWritten = [settings] { return settings->notesWritten(); };
    ops.addHistoryEntry = [settings](const QString& text) {
        settings->addHistoryEntry(QUuid::createUuid(), text, std::nullopt, 0, true, 0, std::nullopt, std::nullopt);
    };
    ops.playNoteSaved = [sound] {
        if (sound)
            sound->playNoteSaved();
    };
    // The strings are taken by value so that the coroutine keeps its own copies while it is
    // suspended. The captured pointer stays in the lambda object instead, so read it before the
    // co_await, as here, or copy it first.
    ops.localAnswer = [local](QString question, QString systemPrompt) -> QCoro::Task<Result<QString, QString>> {
        if (!local)
            co_return failure(QStringLiteral("no on-device model"));
        LocalLLMPolishRequest request;
        request.text = std::move(question);
        request.task = LLMTaskType::cleanup;
        request.systemPrompt = std::move(systemPrompt);
        request.reasoningMode = LocalLLMReasoningMode::fast;
        const Result<QString, LocalLLMError> answer = co_await local->polish(std::move(request));
        // The executor's error type is plain text, so the model's error is reduced to its
        // description here.
        if (!answer.ok())
            co_return failure(answer.error().description());
        co_return answer.value();
    };
    ops.cancelLocalAnswer = [local] {
        if (local)
            local->cancelActiveInferenceForDeadline();
    };
    ops.groqAnswer = CommandExecutor::groqAnswerOperation(*groq);
    ops.scheduler = &d_.scheduler;
    return ops;
}

}  // namespace ploxen
