#pragma once

// Runs one resolved text transform. Summaries and analyses of what is on the screen go to a screen
// summariser (the window screenshot first, else the captured screen or document text); every other
// transform, a summary or analysis of selected text, and a screen summary whose screenshot could
// not be summarised run through the host's fallback transform (a text command over the lanes).
// Blank text from any road is an error. The summarisers are injected; a host without them passes
// ones that fail, and the road falls back where it may.

#include "commands/transform/TextTransformModel.h"
#include "platform/Result.h"
#include "records/TextCommandError.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>

namespace ploxen {

// A transform's failure: a summariser's or the fallback's error, or "Transform failed before
// producing output." (code -1) when only blank text came back.
using TextTransformOutcome = Result<TextTransformCoordinatorResult, TextCommandError>;

class TextTransformCoordinator {
public:
    using SummaryResult = Result<ScreenSummaryDocument, TextCommandError>;
    using SummarizeScreenshot = std::function<QCoro::Task<SummaryResult>(
        CapturedWindowScreenshot screenshot, std::optional<QString> languageHint, ScreenSummaryMode mode,
        std::optional<QString> structure, std::optional<QString> detailLevel, QString userRequest)>;
    using SummarizeScreenText = std::function<QCoro::Task<SummaryResult>(
        QString text, std::optional<QString> languageHint, ScreenSummaryMode mode, std::optional<QString> structure,
        std::optional<QString> detailLevel, std::optional<CapturedTextSnapshot> captureMetadata)>;
    using FallbackTransform = std::function<QCoro::Task<Result<TextTransformResult, TextCommandError>>()>;

    TextTransformCoordinator(SummarizeScreenshot summarizeScreenshot, SummarizeScreenText summarizeScreenText);

    // The fallback runs at most once.
    QCoro::Task<TextTransformOutcome> execute(TextTransformCoordinatorRequest request, FallbackTransform fallbackTransform) const;

    static TextCommandError emptyOutput();

private:
    SummarizeScreenshot summarizeScreenshot_;
    SummarizeScreenText summarizeScreenText_;
};

}  // namespace ploxen
