/*
 * Answers a chat request to translate, clean up or rewrite text selected in another application.
 * The wish operation reads the request first; without a wish there is no reply and the caller goes
 * on with its own handling. The selection is then read from the application in front and, when
 * that is Ploxen itself, read again after switching to the application used before. The
 * transform's result is pasted over the selection or returned as the reply. The account is checked
 * after the capture and again before the paste, because both awaits leave time for it to change.
 */
#include "assistant/AssistantChatTextTransforms.h"

#include "platform/Unbound.h"
#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/Regex.h"
#include "text/TextTools.h"

namespace ploxen {

namespace {

const QString kTransformsAccountChanged = QStringLiteral("Account changed. Please try again.");

QString kindLabel(AssistantChatTextTransforms::Kind kind)
{
    switch (kind) {
    case AssistantChatTextTransforms::Kind::translation: return QStringLiteral("translation");
    case AssistantChatTextTransforms::Kind::grammar: return QStringLiteral("grammar");
    case AssistantChatTextTransforms::Kind::rewrite: break;
    }
    return QStringLiteral("rewrite");
}

}  // namespace

bool AssistantChatTextTransforms::isUsableExternalSelection(const std::optional<CapturedTextSnapshot>& snapshot, const QString& excluding)
{
    if (!snapshot || !snapshot->hasUsableText() || snapshot->isPloxenOwned)
        return false;
    // Both sides are folded before they are compared, so a selected "Translate This" counts as the
    // typed "translate this" and is not taken for text to transform.
    return TextTools::folded(snapshot->normalizedText()) != TextTools::folded(excluding.trimmed());
}

bool AssistantChatTextTransforms::asksForATone(const QString& text)
{
    static const Regex question(QStringLiteral(
        R"(^(?:what|what's|whats|who|who's|where|when|why|which|how|is|are|was|were|do|does|did|wer|was|wo|wann|warum|welche[rsn]?|wie|ist|sind)\b)"),
        Regex::CaseInsensitive);
    // The three branches catch a verb with its object ("make it"), a degree word followed by any
    // word ("more formal") and a word about sound or style ("tone"). The degree branch takes any
    // following word, so the question check has to run before it: "is it more expensive" would
    // otherwise pass.
    static const Regex change(QStringLiteral(
        R"(\b(?:make|keep|turn|get|mach(?:e|s)?|rends|haz)\s+(?:it|this|that|them|the\s+\w+|my\s+\w+|es|das|dies|den\s+\w+|le|la|lo)\b)"
        R"(|\b(?:more|less|bit|little|slightly|mehr|etwas|plus)\s+\p{L}+)"
        R"(|\b(?:tone|style|voice|version|ton|stil|klingen|sound(?:s|ing)?)\b)"),
        Regex::CaseInsensitive);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || question.matches(trimmed))
        return false;
    // A change phrase wins over a closing question mark, so "make it shorter?" still counts. The
    // fallback after it accepts up to three words without looking for a tone among them, so the
    // caller has to have found a tone word first.
    if (change.matches(trimmed))
        return true;
    // A bare tone, as said to the keys on a selection: "casual", "formal please".
    return trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() <= 3 && !trimmed.endsWith(QLatin1Char('?'));
}

QString AssistantChatTextTransforms::needsSelectionMessage(const Wish& wish)
{
    switch (wish.kind) {
    case Kind::translation:
        return QStringLiteral("Select the text you want translated, then ask me to translate it to ")
            + wish.targetLanguage.value_or(QStringLiteral("the target language")) + QStringLiteral(".");
    case Kind::grammar:
        return QStringLiteral("Select the text you want cleaned up, then ask me to fix the grammar.");
    case Kind::rewrite:
        break;
    }
    return QStringLiteral("Select the text you want rewritten, then ask me again.");
}

QString AssistantChatTextTransforms::replacedMessage(Kind kind)
{
    switch (kind) {
    case Kind::translation: return QStringLiteral("Translated and replaced the selected text.");
    case Kind::grammar: return QStringLiteral("Cleaned up and replaced the selected text.");
    case Kind::rewrite: break;
    }
    return QStringLiteral("Rewrote and replaced the selected text.");
}

QString AssistantChatTextTransforms::failedMessage(Kind kind)
{
    switch (kind) {
    case Kind::translation: return QStringLiteral("Translation failed. Please try again with the text selected.");
    case Kind::grammar: return QStringLiteral("Grammar cleanup failed. Please try again with the text selected.");
    case Kind::rewrite: break;
    }
    return QStringLiteral("Rewrite failed. Please try again with the text selected.");
}

bool AssistantChatTextTransforms::editableTarget(const std::optional<RunningApplicationInfo>& app) const
{
    // A terminal runs what is typed into it: a model's text never goes there.
    if (!app || (ops_.isTerminal && ops_.isTerminal(*app)))
        return false;
    // With no probe bound the field counts as not editable, which sends the result to the chat
    // instead of the field.
    return ops_.isFocusedElementEditable && ops_.isFocusedElementEditable(app);
}

// Tries the application in front first. The second try switches applications, so it runs only when
// Ploxen itself is in front; with another application in front, a failed first read ends the
// capture.
QCoro::Task<std::optional<AssistantChatTextTransforms::Capture>> AssistantChatTextTransforms::captureSelection(QString excluding) const
{
    if (!ops_.captureSelection)
        co_return std::nullopt;
    QCoro::Task<std::optional<CapturedTextSnapshot>> reading = ops_.captureSelection();
    const std::optional<CapturedTextSnapshot> first = co_await std::move(reading);
    if (isUsableExternalSelection(first, excluding)) {
        const std::optional<RunningApplicationInfo> front = ops_.frontmostApplication ? ops_.frontmostApplication() : std::nullopt;
        co_return Capture{*first, front, editableTarget(front)};
    }
    const std::optional<RunningApplicationInfo> front = ops_.frontmostApplication ? ops_.frontmostApplication() : std::nullopt;
    if (!front || !ops_.isPloxen || !ops_.isPloxen(*front))
        co_return std::nullopt;
    const std::optional<RunningApplicationInfo> app = ops_.activatePreferredExternalApp ? ops_.activatePreferredExternalApp() : std::nullopt;
    if (!app)
        co_return std::nullopt;
    if (ops_.scheduler)
        co_await sleepFor(*ops_.scheduler, std::chrono::milliseconds(120));
    // Asked while the other application is in front and before Ploxen is brought back, since the
    // focus moves with that switch. The answer is kept in the capture for the later decision to
    // paste.
    const bool editable = editableTarget(app);
    QCoro::Task<std::optional<CapturedTextSnapshot>> readingAgain = ops_.captureSelection();
    const std::optional<CapturedTextSnapshot> snapshot = co_await std::move(readingAgain);
    // Ploxen comes back to the front before the result is judged, so a failed second read also
    // leaves the user in the chat.
    if (ops_.activatePloxen)
        ops_.activatePloxen();
    if (!isUsableExternalSelection(snapshot, excluding))
        co_return std::nullopt;
    co_return Capture{*snapshot, app, editable};
}

QCoro::Task<std::optional<QString>> AssistantChatTextTransforms::replyIfNeeded(QString text, std::function<bool()> accountHolds) const
{
    const std::optional<Wish> wish = ops_.wish ? ops_.wish(text) : std::nullopt;
    // No value means the text is no transform request, unlike a failed transform, which returns a
    // message. The caller relies on the difference to go on with other ways of answering.
    if (!wish)
        co_return std::nullopt;
    const std::optional<Capture> capture = co_await captureSelection(text);
    if (!capture)
        co_return needsSelectionMessage(*wish);
    const QString selected = capture->snapshot.normalizedText();
    if (!accountHolds())
        co_return kTransformsAccountChanged;
    if (selected.isEmpty())
        co_return needsSelectionMessage(*wish);
    if (!ops_.transform) {
        logUnbound(QStringLiteral("assistant text transforms"));
        co_return failedMessage(wish->kind);
    }
    // Each awaited call is made first: GCC 12 destroys an argument temporary of an awaited call twice.
    // The user's selection is replaced only when they chose that; otherwise the chat shows the
    // result and the field keeps its text.
    const bool replaces = capture->isEditableExternalSelection && ops_.replacesSelectionAtOnce && ops_.replacesSelectionAtOnce();
    QCoro::Task<Result<QString, QString>> transforming = ops_.transform(*wish, selected, replaces);
    const Result<QString, QString> result = co_await std::move(transforming);
    if (!result) {
        // The chat text stays out of the log: only what failed and why.
        LogLine(QStringLiteral("[Assistant]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Text transform failed"))
            .kv(QStringLiteral("kind"), kindLabel(wish->kind))
            .kv(QStringLiteral("reason"), result.error());
        co_return failedMessage(wish->kind);
    }
    if (!accountHolds())
        co_return kTransformsAccountChanged;
    const QString output = result.value().trimmed();
    // An output of nothing but white space is returned as it came and never pasted, so the
    // selection is not replaced with a blank.
    if (output.isEmpty())
        co_return result.value();
    if (!replaces || !capture->targetApp || !ops_.paste)
        co_return output;
    QCoro::Task<bool> pasting = ops_.paste(output, *capture->targetApp);
    const bool pasted = co_await std::move(pasting);
    if (!pasted) {
        LogLine(QStringLiteral("[Assistant]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("The transformed text could not replace the selection; it is shown in the chat"));
        co_return output;
    }
    co_return replacedMessage(wish->kind);
}

}  // namespace ploxen
