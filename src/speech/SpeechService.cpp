#include "speech/SpeechService.h"

namespace ploxen {

QCoro::Task<LivePreviewTranscription> SpeechService::transcribeForLivePreview(QByteArray, std::optional<QUuid>,
                                                                             CancellationToken)
{
    // No recognizer here: the preview sees a failure and shows nothing.
    co_return failure(LivePreviewTranscriptionError::failed(QStringLiteral("ProviderUnavailable")));
}

}  // namespace ploxen
