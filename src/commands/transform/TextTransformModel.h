#pragma once

// The vocabulary of a spoken text transform ("translate this into German", "make this more
// formal", "summarize my screen"): what kind of work, where its text came from, where the result
// goes, and which lane produced it. Raw values reach logs and timing records as written here.

#include "input/capture/CapturedTextSnapshot.h"
#include "input/capture/CapturedWindowScreenshot.h"
#include "records/MeetingSummaryDocument.h"
#include "records/TextModelRun.h"
#include "research/ScreenSummaryMode.h"

#include <QString>

#include <optional>

namespace ploxen {

enum class TextTransformKind { email, translate, grammarCorrect, analyze, summarize, rewrite, generate };
enum class TextTransformSource { selection, focusedDocument, screenOCR, windowScreenshot, spokenBrief };
enum class TextCommandDeliveryTarget { inject, panel };
enum class TextTransformBackendPath { localWarm, openAIManaged, openAIByok, groqManaged, groqByok, claudeAgent, localFallback };

namespace TextTransforms {
// The case names ("grammarCorrect").
QString rawValue(TextTransformKind kind);
std::optional<TextTransformKind> kindFromRawValue(const QString& raw);
// "selection", "focused_document", "screen_ocr", "window_screenshot", "spoken_brief".
QString rawValue(TextTransformSource source);
std::optional<TextTransformSource> sourceFromRawValue(const QString& raw);
QString rawValue(TextCommandDeliveryTarget target);
std::optional<TextCommandDeliveryTarget> deliveryTargetFromRawValue(const QString& raw);
// "local_qwen_warm", "openai_managed", ... "local_qwen_fallback".
QString rawValue(TextTransformBackendPath path);
std::optional<TextTransformBackendPath> backendPathFromRawValue(const QString& raw);
// The lane id of a text command's result, exactly; anything else is the on-device fallback.
TextTransformBackendPath backendPathFromTextCommandLane(const QString& laneId);
// Translate, correct and rewrite replace the text they came from; the others make something new.
bool usesSelectionReplacementDelivery(TextTransformKind kind);
}  // namespace TextTransforms

struct PendingTextTransform {
    TextTransformKind kind = TextTransformKind::rewrite;
    TextTransformSource source = TextTransformSource::selection;
    // Trimmed, never empty.
    QString sourceText;
    std::optional<QString> recipientHint;
    TextCommandDeliveryTarget deliveryTarget = TextCommandDeliveryTarget::inject;
    // The requested operations, comma-separated.
    QString operations;
    // Absent for the spoken brief and the window screenshot.
    std::optional<CapturedTextSnapshot> captureMetadata;
};

struct TextTransformResult {
    QString text;
    TextTransformBackendPath backendPath = TextTransformBackendPath::localFallback;
    // The model whose answer the text is, as its request named it.
    std::optional<TextModelRun> writtenBy = std::nullopt;
};

struct TextTransformCoordinatorRequest {
    PendingTextTransform pendingTransform;
    std::optional<CapturedWindowScreenshot> windowScreenshot;
    std::optional<QString> languageHint;
    // The raw values intent detection reports ("bullets", "concise"); absent means automatic.
    std::optional<QString> screenSummaryStructure;
    std::optional<QString> screenSummaryDetailLevel;
    QString userRequest;
};

struct TextTransformCoordinatorResult {
    // As produced, not trimmed.
    QString text;
    // Only when a screen summariser produced the text.
    std::optional<ScreenSummaryDocument> summaryDocument;
    // Only when the text command produced the text.
    std::optional<TextTransformBackendPath> backendPath;
    // What wrote the text: the model whose answer it is, or, for a screen summary no model wrote,
    // where it came from; none where the road does not say.
    std::optional<TextAuthor> author = std::nullopt;
};

}  // namespace ploxen
