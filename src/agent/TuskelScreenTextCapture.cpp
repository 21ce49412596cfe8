#include "agent/TuskelScreenTextCapture.h"

#include "platform/Log.h"
#include "text/TextTools.h"

namespace ploxen {

namespace {

void logScreenTextFailure(const ScreenTextCaptureError& error)
{
    LogLine(QStringLiteral("[ScreenText]"), QStringLiteral("⚠️"))
        .text(QStringLiteral("Screen text capture failed"))
        .kv(QStringLiteral("domain"), error.domain)
        .kv(QStringLiteral("code"), error.code);
}

}  // namespace

ScreenTextCaptureError ScreenTextCaptureError::of(Code code)
{
    ScreenTextCaptureError error{TuskelScreenTextCapture::kErrorDomain, code, {}};
    switch (code) {
    case screenAccessRequired: error.description = QStringLiteral("Screen access is required to read text from the screen."); break;
    case captureFailed: error.description = QStringLiteral("Unable to capture the current screen."); break;
    case noReadableText: error.description = QStringLiteral("No readable text was found on the screen."); break;
    }
    return error;
}

QCoro::Task<bool> TuskelScreenTextCapture::ensureScreenCapturePermission() const
{
    if (screen_.hasScreenCaptureAccess())
        co_return true;
    QCoro::Task<bool> asking = screen_.requestScreenCaptureAccess();
    const bool granted = co_await std::move(asking);
    co_return granted;
}

QCoro::Task<Result<QString, ScreenTextCaptureError>> TuskelScreenTextCapture::captureVisibleText() const
{
    using Outcome = Result<QString, ScreenTextCaptureError>;
    QCoro::Task<bool> permission = ensureScreenCapturePermission();
    const bool allowed = co_await std::move(permission);
    std::optional<ScreenTextCaptureError> error;
    if (!allowed)
        error = ScreenTextCaptureError::of(ScreenTextCaptureError::screenAccessRequired);
    QImage image;
    if (!error) {
        image = screen_.captureMainDisplay();
        if (image.isNull())
            error = ScreenTextCaptureError::of(ScreenTextCaptureError::captureFailed);
    }
    if (error) {
        logScreenTextFailure(*error);
        co_return Outcome(failure(*error));
    }
    QCoro::Task<Result<QString, TextRecognitionError>> recognizing = recognizer_.recognizeText(std::move(image));
    const Result<QString, TextRecognitionError> recognized = co_await std::move(recognizing);
    if (!recognized.ok())
        error = ScreenTextCaptureError::of(recognized.error());
    else if (TextTools::trimmed(recognized.value()).isEmpty())
        error = ScreenTextCaptureError::of(ScreenTextCaptureError::noReadableText);
    if (error) {
        logScreenTextFailure(*error);
        co_return Outcome(failure(*error));
    }
    co_return Outcome(TextTools::trimmed(recognized.value()));
}

}  // namespace ploxen
