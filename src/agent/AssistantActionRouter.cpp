#include "agent/AssistantActionRouter.h"

#include "agent/SelectionCaptureRoutingPolicy.h"
#include "platform/Log.h"
#include "platform/RawValues.h"
#include "text/TextTools.h"

#include <array>

namespace ploxen {

namespace {

constexpr std::array<std::pair<SelectionCaptureDirective, const char*>, 3> kSelectionCaptureDirectives{{
    {SelectionCaptureDirective::note, "note"},
    {SelectionCaptureDirective::todo, "todo"},
    {SelectionCaptureDirective::remember, "remember"},
}};

// Folded words, hyphens and punctuation dropped.
QStringList echoWords(const QString& text)
{
    const QString folded = TextTools::folded(text);
    QString kept;
    kept.reserve(folded.size());
    for (qsizetype i = 0; i < folded.size();) {
        const char32_t codePoint = TextTools::codePointAt(folded, i);
        const qsizetype width = QChar::requiresSurrogates(codePoint) ? 2 : 1;
        if (TextTools::isWhitespace(codePoint))
            kept += QLatin1Char(' ');
        else if (codePoint != U'-' && !TextTools::isPunctuation(codePoint))
            kept += folded.mid(i, width);
        i += width;
    }
    return TextTools::words(kept);
}

void logRouter(const QString& emoji, const QString& text)
{
    LogLine(QStringLiteral("[AssistantActionRouter]"), emoji).text(text);
}

}  // namespace

QString toString(SelectionCaptureDirective value)
{
    return rawValue(kSelectionCaptureDirectives, value);
}

AssistantActionRouter::AssistantActionRouter(Operations operations) : operations_(std::move(operations)) {}

bool AssistantActionRouter::selectionCaptureLooksLikeCommandEcho(const QString& capturedText, const QString& commandInput)
{
    const QStringList captured = echoWords(capturedText);
    const QStringList command = echoWords(commandInput);
    if (captured.isEmpty() || command.isEmpty() || captured.size() > command.size())
        return false;
    // A word or two of the command is a plausible selection of its own ("note"), not an echo.
    if (captured.size() * 2 < command.size())
        return false;
    for (qsizetype start = 0; start + captured.size() <= command.size(); ++start) {
        if (command.mid(start, captured.size()) == captured)
            return true;
    }
    return false;
}

std::optional<AssistantActionRequest> AssistantActionRouter::routeSelectionCaptureIntent(const QString& command, const QString& selectedText)
{
    const QString normalizedCommand = TextTools::lowered(TextTools::trimmed(command));
    const QString selection = TextTools::trimmed(selectedText);
    if (normalizedCommand.isEmpty() || selection.isEmpty())
        return std::nullopt;
    // The same words that route a recording here name what the selection is saved as.
    const std::optional<SelectionCaptureDirective> directive =
        SelectionCaptureRoutingPolicy::inferredDirective(normalizedCommand, std::nullopt, true);
    if (!directive)
        return std::nullopt;
    return makeSelectionCaptureRequest(*directive, selection);
}

std::optional<AssistantActionRequest> AssistantActionRouter::makeSelectionCaptureRequest(SelectionCaptureDirective directive,
                                                                                         const QString& capturedText)
{
    const QString text = TextTools::trimmed(capturedText);
    if (text.isEmpty())
        return std::nullopt;
    AssistantActionRequest request;
    request.id = QUuid::createUuid();
    request.intent = directive == SelectionCaptureDirective::todo ? AssistantActionIntent::createTask : AssistantActionIntent::createNote;
    switch (directive) {
    case SelectionCaptureDirective::note: request.title = QStringLiteral("Save selection as note"); break;
    case SelectionCaptureDirective::todo: request.title = QStringLiteral("Save selection as to-do"); break;
    case SelectionCaptureDirective::remember: request.title = QStringLiteral("Remember selection"); break;
    }
    request.payload.insert(kTextKey, text);
    request.payload.insert(kDirectiveKey, toString(directive));
    return request;
}

ActionResult AssistantActionRouter::execute(const AssistantActionRequest& request, const AccountDataLease& lease) const
{
    const QString text = TextTools::trimmed(request.payload.value(kTextKey));
    const std::optional<SelectionCaptureDirective> directive = caseForRawValue(kSelectionCaptureDirectives, request.payload.value(kDirectiveKey));
    if (!directive)
        return ActionResult::failure(QStringLiteral("I couldn't prepare that capture."));
    if (text.isEmpty())
        return ActionResult::failure(QStringLiteral("There's no selected text to save."), QStringLiteral("Select text, then ask again."));
    const std::optional<NoteSection> section =
        *directive == SelectionCaptureDirective::remember ? std::optional(NoteSection::remember) : std::nullopt;
    const bool asTask = *directive == SelectionCaptureDirective::todo;
    const std::optional<QUuid> id = operations_.addNote ? operations_.addNote(text, section, asTask, lease) : std::nullopt;
    if (!id) {
        logRouter(QStringLiteral("⚠️"), QStringLiteral("Selection not saved directive=%1 chars=%2").arg(toString(*directive)).arg(text.size()));
        return ActionResult::failure(QStringLiteral("I couldn't save the selection."), QStringLiteral("Check that you are signed in, then try again."));
    }
    logRouter(QStringLiteral("📝"), QStringLiteral("Selection saved directive=%1 chars=%2").arg(toString(*directive)).arg(text.size()));
    switch (*directive) {
    case SelectionCaptureDirective::note: return ActionResult::success(QStringLiteral("Saved to Notes"), id->toString(QUuid::WithoutBraces));
    case SelectionCaptureDirective::todo: return ActionResult::success(QStringLiteral("Saved as a to-do"), id->toString(QUuid::WithoutBraces));
    case SelectionCaptureDirective::remember:
        return ActionResult::success(QStringLiteral("Saved to To Remember"), id->toString(QUuid::WithoutBraces));
    }
    return ActionResult::failure(QStringLiteral("I couldn't prepare that capture."));
}

}  // namespace ploxen
