/*
 * Plays the desktop that the injector acts on, with maps of running applications, windows and text
 * fields behind the injector's adapter interfaces. A shortcut sent through the recording
 * synthesizer comes back to the desktop, which picks the field in front, reads the clipboard or
 * primary selection and edits that field, at once or through the scheduler. Activation requests
 * move the front application through the same scheduler, so a test orders all of these by moving
 * time. Applications have to be added before they are targeted or given windows.
 */
#include "support/TextInjectionFakes.h"

namespace ploxen::test {

FakeInjectionDesktop::FakeInjectionDesktop(Scheduler& scheduler) : clipboard(&scheduler), primary(&scheduler), scheduler_(scheduler)
{
    // The callback holds this object's address, as do the adapters and application references
    // handed out, so the desktop has to stay in place and outlive its users.
    keys.setOnSend([this](const RecordingKeySynthesizer::Sent& sent) { keystroke(sent); });
}

TextInjector::Adapters FakeInjectionDesktop::adapters()
{
    // The adapters are plain pointers into this object, which itself fills four of the roles; the
    // injector therefore sees every change a test makes to the scene right away.
    TextInjector::Adapters a;
    a.accessibility = this;
    a.workspace = this;
    a.pasteboard = &clipboardAdapter;
    a.primarySelection = &primaryAdapter;
    a.keyboard = &keyboard;
    a.selection = this;
    a.scheduler = &scheduler_;
    a.observer = this;
    return a;
}

RunningApplicationInfo FakeInjectionDesktop::addApplication(const QString& bundleIdentifier, qint64 processIdentifier,
                                                            const QString& name)
{
    RunningApplicationInfo info{bundleIdentifier, name.isEmpty() ? bundleIdentifier : name, processIdentifier};
    running_[processIdentifier] = info;
    // Creates the field with its defaults, since keystrokes are ignored for a process without one.
    // An identifier added again keeps the field, and the text, it had.
    fields_[processIdentifier];
    return info;
}

void FakeInjectionDesktop::quit(qint64 processIdentifier)
{
    // The field stays in its map: a paste or edit still waiting in the scheduler holds a pointer
    // to it, which erasing would leave dangling. A test can also still read the text afterwards.
    running_.erase(processIdentifier);
    if (frontmost_ == processIdentifier)
        frontmost_.reset();
}

ExactTextReplacementTarget FakeInjectionDesktop::targetOf(qint64 processIdentifier)
{
    // The process must be running, as at() throws otherwise. The target carries the window title
    // of this moment, so changing the field's title later makes the target no longer ready.
    return *ExactTextReplacementTarget::make(running_.at(processIdentifier).bundleIdentifier, qint32(processIdentifier),
                                             fields_[processIdentifier].windowTitle);
}

DesktopWindow FakeInjectionDesktop::addWindow(quint64 identifier, qint64 processIdentifier, const QString& title)
{
    windows_[identifier] = {processIdentifier, title};
    windowFields_[identifier];
    // The process must have been added before, because window() finds nothing for one that is not
    // running and its result is dereferenced here.
    return *window(identifier);
}

void FakeInjectionDesktop::closeWindow(quint64 identifier)
{
    // Only the window goes; its field stays for delayed keystrokes that point to it, and its
    // application stays frontmost with whatever other windows it has.
    windows_.erase(identifier);
    if (frontWindow_ == identifier)
        frontWindow_.reset();
}

void FakeInjectionDesktop::setFrontmostWindow(quint64 identifier)
{
    frontWindow_ = identifier;
    frontmost_ = windows_.at(identifier).process;
}

// --- Workspace ------------------------------------------------------------------------------------

std::optional<DesktopWindow> FakeInjectionDesktop::frontmostWindow() const
{
    if (!frontmost_)
        return std::nullopt;
    // The remembered window counts only while it exists and belongs to the frontmost process, so
    // it needs no reset when another application comes forward or its own quits.
    if (frontWindow_ && windows_.contains(*frontWindow_) && windows_.at(*frontWindow_).process == *frontmost_)
        return window(*frontWindow_);
    // The map is ordered by identifier, so the fallback is the lowest one, not the one added
    // first: of windows 7 and 3, added in that order, 3 is in front.
    for (const auto& [identifier, entry] : windows_) {
        if (entry.process == *frontmost_)
            return window(identifier);
    }
    return std::nullopt;
}

std::optional<DesktopWindow> FakeInjectionDesktop::window(quint64 identifier) const
{
    const auto found = windows_.find(identifier);
    // Windows of an application that has quit stay in the map but are hidden here, which spares
    // quit() from removing them.
    if (found == windows_.end() || !running_.contains(found->second.process))
        return std::nullopt;
    return DesktopWindow{identifier, running_.at(found->second.process), found->second.title};
}

bool FakeInjectionDesktop::activateWindow(quint64 identifier)
{
    // Recorded before the checks, so a test also sees the requests that were refused.
    windowActivations_.push_back(identifier);
    if (!activationDelay_ || !window(identifier))
        return false;
    scheduler_.schedule(*activationDelay_, [this, identifier] {
        // Looked up again when the delay is over, since the window may have been closed or its
        // application may have quit meanwhile. The true returned below therefore means only that
        // the request was accepted.
        if (const std::optional<DesktopWindow> found = window(identifier)) {
            frontmost_ = found->application.processIdentifier;
            frontWindow_ = identifier;
        }
    });
    return true;
}

TextInjectionApplicationReference FakeInjectionDesktop::reference(const RunningApplicationInfo& application) const
{
    TextInjectionApplicationReference reference;
    reference.processIdentifier = application.processIdentifier;
    reference.bundleIdentifier = application.bundleIdentifier;
    reference.localizedName = application.localizedName;
    reference.nativeApplication = application;
    const qint64 process = application.processIdentifier;
    // Looks at the running applications on each call, so a reference taken earlier reports the end
    // of its process once quit() has run.
    reference.isTerminatedProvider = [this, process] { return !running_.contains(process); };
    // The interface makes this method const, while an activation has to record itself and move the
    // front application later.
    auto* self = const_cast<FakeInjectionDesktop*>(this);
    reference.activateAction = [self, process] { self->activate(process); };
    return reference;
}

std::optional<TextInjectionApplicationReference> FakeInjectionDesktop::application(qint64 processIdentifier) const
{
    const auto found = running_.find(processIdentifier);
    if (found == running_.end())
        return std::nullopt;
    return reference(found->second);
}

std::optional<TextInjectionApplicationReference> FakeInjectionDesktop::preferredExternalApplication() const
{
    return preferred_ ? application(*preferred_) : std::nullopt;
}

std::optional<TextInjectionApplicationReference> FakeInjectionDesktop::activatePreferredExternalApplication()
{
    std::optional<TextInjectionApplicationReference> preferred = preferredExternalApplication();
    // An empty frontmost_ compares unequal to any process, so the request is also made when no
    // application is in front.
    if (preferred && frontmost_ != preferred->processIdentifier)
        preferred->activate();
    return preferred;
}

void FakeInjectionDesktop::activate(qint64 processIdentifier)
{
    activations_.push_back(processIdentifier);
    if (!activationDelay_ || !running_.contains(processIdentifier))
        return;
    // Brings only the process forward. Which of its windows is in front is left to
    // frontmostWindow(), which prefers the remembered one if it belongs to this process.
    scheduler_.schedule(*activationDelay_, [this, processIdentifier] {
        if (running_.contains(processIdentifier))
            frontmost_ = processIdentifier;
    });
}

// --- Keystrokes reach the frontmost application ------------------------------------------------------

void FakeInjectionDesktop::keystroke(const RecordingKeySynthesizer::Sent& sent)
{
    if (!frontmost_ || !fields_.contains(*frontmost_))
        return;
    const qint64 process = *frontmost_;
    const auto* shortcut = std::get_if<KeySynthesizer::Shortcut>(&sent);
    if (!shortcut)
        return;
    // A window of the application in front takes the keystroke, where it has windows.
    const std::optional<DesktopWindow> inFront = frontmostWindow();
    // The field is chosen when the key is sent, so a later change of focus does not redirect a
    // delayed paste or edit.
    FakeTextField& f = inFront ? windowFields_[inFront->identifier] : fields_[process];
    switch (*shortcut) {
    case KeySynthesizer::Shortcut::paste:
    case KeySynthesizer::Shortcut::pasteInTerminal:
    case KeySynthesizer::Shortcut::pasteSelectionInTerminal: {
        if (f.takesNoPaste)
            break;
        InMemoryClipboard* source =
            *shortcut == KeySynthesizer::Shortcut::pasteSelectionInTerminal && !f.shiftInsertPastesClipboard ? &primary : &clipboard;
        // The application asks for the selection's contents when it gets to it, as X11 clients do.
        // (Fields live in maps, whose entries stay where they are.)
        FakeTextField* into = &f;
        // The contents are read when this runs, not when the key is sent. With a pasteDelay of 50
        // ms and an insertDelay of 30 ms, a clipboard change at 40 ms alters what is pasted, while
        // one at 60 ms does not, and the text appears at 80 ms.
        const auto fetch = [this, into, source] {
            const QString pasted = source->readFromOtherApplication().value_or(QString());
            const Duration insertDelay = into->insertDelay;
            if (insertDelay == Duration::zero())
                insertPasted(*into, pasted);
            else
                scheduler_.schedule(insertDelay, [this, into, pasted] { insertPasted(*into, pasted); });
        };
        if (f.pasteDelay == Duration::zero())
            fetch();
        else
            scheduler_.schedule(f.pasteDelay, fetch);
        break;
    }
    case KeySynthesizer::Shortcut::undo:
    case KeySynthesizer::Shortcut::deleteBackward: {
        FakeTextField* into = &f;
        // Which key it was is worked out now and captured by value, because the edit may run after
        // the sent keystroke is gone. An undo with nothing on the stack does nothing and does not
        // fall through to erasing.
        const auto edit = [into, undo = *shortcut == KeySynthesizer::Shortcut::undo] {
            FakeTextField& field = *into;
            if (undo && !field.undoStack.empty()) {
                std::tie(field.text, field.cursor) = field.undoStack.back();
                field.undoStack.pop_back();
                field.selectionLength = 0;
            } else if (!undo && field.cursor > 0) {
                // Erases one UTF-16 unit and saves no undo step, so an undo after some erasing
                // goes back to the state before the last paste.
                field.text.remove(field.cursor - 1, 1);
                --field.cursor;
            }
        };
        if (f.editKeyDelay == Duration::zero())
            edit();
        else
            scheduler_.schedule(f.editKeyDelay, edit);
        break;
    }
    default:
        break;
    }
}

void FakeInjectionDesktop::insertPasted(FakeTextField& f, const QString& pasted)
{
    // Tested after the clipboard was read, so a field that drops pastes still counts as having
    // fetched it. A paste without effect leaves no undo step.
    if (!f.editable || f.dropsPaste || pasted.isEmpty())
        return;
    f.undoStack.emplace_back(f.text, f.cursor);
    // The selection starts at the cursor. In "abcdef" with the cursor at 2 and 3 units selected,
    // pasting "XY" gives "abXYf" with the cursor at 4.
    f.text.replace(f.cursor, f.selectionLength, pasted);
    f.cursor += int(pasted.size());
    f.selectionLength = 0;
}

// --- The focused text field ---------------------------------------------------------------------------

bool FakeInjectionDesktop::isExactEditableTargetReady(const ExactTextReplacementTarget& target)
{
    const auto app = running_.find(target.processIdentifier);
    if (!trusted_ || app == running_.end() || app->second.bundleIdentifier != target.bundleIdentifier
        || frontmost_ != target.processIdentifier)
        return false;
    const FakeTextField& f = fields_[target.processIdentifier];
    return f.editable && !f.password && f.windowTitle == target.windowTitle;
}

std::optional<AccessibleElement> FakeInjectionDesktop::focusedEditableElement(const std::optional<RunningApplicationInfo>& preferredApp)
{
    const std::optional<qint64> process = preferredApp ? std::optional(preferredApp->processIdentifier) : frontmost_;
    if (!process || !fields_.contains(*process) || !fields_[*process].editable || fields_[*process].password)
        return std::nullopt;
    // The names are built from the process identifier, so each application's field is a distinct
    // element.
    return AccessibleElement{QStringLiteral(":1.%1").arg(*process), QStringLiteral("/field")};
}

std::optional<ExactTrailingTextSnapshot> FakeInjectionDesktop::trailing(const ExactTextReplacementTarget& target, int length)
{
    // Noted before any read delay and before the length check, so a read that finds too little
    // text is counted too; one refused because the target is not ready never gets here.
    fetchesAtReads_.push_back(clipboard.outsideReadCount() + primary.outsideReadCount());
    const FakeTextField& f = fields_[target.processIdentifier];
    if (f.readDelay > Duration::zero()) {
        // The wait is made by moving the virtual clock; under another kind of scheduler the read
        // delay has no effect.
        if (auto* virtualTime = dynamic_cast<VirtualScheduler*>(&scheduler_))
            virtualTime->virtualClock().advance(f.readDelay);
    }
    // Fewer units before the cursor than asked for gives no snapshot rather than a shorter one.
    // With "hello world", the cursor at 11 and a length of 5, the text is "world".
    if (f.cursor < length)
        return std::nullopt;
    ExactTrailingTextSnapshot snapshot;
    snapshot.target = target;
    snapshot.trailingText = f.text.mid(f.cursor - length, length);
    snapshot.selectedUTF16Length = f.selectionLength;
    if (f.reportsCaret)
        snapshot.insertionUTF16Location = f.cursor;
    return snapshot;
}

std::optional<ExactPrePasteEvidence> FakeInjectionDesktop::captureExactPrePasteEvidence(const ExactTextReplacementTarget& target,
                                                                                        int expectedUTF16Length)
{
    if (expectedUTF16Length < 1 || !isExactEditableTargetReady(target))
        return std::nullopt;
    // Evidence is returned even when the field holds too little text, with an empty snapshot
    // inside. That tells a ready but short field from a target that is not ready, which gives no
    // evidence at all.
    return ExactPrePasteEvidence{trailing(target, expectedUTF16Length)};
}

std::optional<ExactTrailingTextSnapshot> FakeInjectionDesktop::captureExactTrailingTextSnapshot(const ExactTextReplacementTarget& target,
                                                                                                int expectedUTF16Length)
{
    if (expectedUTF16Length < 1 || !isExactEditableTargetReady(target))
        return std::nullopt;
    return trailing(target, expectedUTF16Length);
}

ExactTextReplacementResult FakeInjectionDesktop::replaceExactTrailingText(const ExactTextReplacementTarget& target,
                                                                          const QString& expectedText,
                                                                          const QString& replacementText)
{
    // A scripted result comes before any read, so the field and the list of reads stay as they
    // were.
    if (scriptedReplacement)
        return *scriptedReplacement;
    // Goes through the same readiness check as a plain read. An empty expected text has length 0,
    // gets no snapshot and so ends as a mismatch.
    const std::optional<ExactTrailingTextSnapshot> before = captureExactTrailingTextSnapshot(target, int(expectedText.size()));
    if (!before || !before->matches(target, expectedText))
        return ExactTextReplacementResult::contextMismatch;
    FakeTextField& f = fields_[target.processIdentifier];
    // For "foo bar" with the cursor at 7, replacing "bar" by "quux" starts at 4 and leaves "foo
    // quux" with the cursor at 8. No undo step is saved.
    const int start = f.cursor - int(expectedText.size());
    f.text.replace(start, int(expectedText.size()), replacementText);
    f.cursor = start + int(replacementText.size());
    return ExactTextReplacementResult::success;
}

bool FakeInjectionDesktop::isFocusOnPasswordField(std::optional<qint64> processIdentifier)
{
    // A given process is asked about even when it is not in front; without one, the frontmost is.
    // An unknown process, or none, counts as no password field.
    const std::optional<qint64> process = processIdentifier ? processIdentifier : frontmost_;
    return process && fields_.contains(*process) && fields_[*process].password;
}

// --- Bookkeeping --------------------------------------------------------------------------------------

void FakeInjectionDesktop::recordInsertion(const QString& text, const std::optional<AccessibleElement>&,
                                           const std::optional<RunningApplicationInfo>& application)
{
    insertions_.push_back({text, application ? std::optional(application->processIdentifier) : std::nullopt});
}

}  // namespace ploxen::test
