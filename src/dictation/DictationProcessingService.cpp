#include "dictation/DictationProcessingService.h"

namespace ploxen {

QString DictationProcessingError::failureReason() const
{
    if (thoughtAware_)
        return thoughtAware_->reason();
    if (description_.isEmpty())
        return QStringLiteral("unknown_processing_error");
    return description_;
}

namespace {

// No clean-up road is built yet: every request fails, so callers take their failure road
// (deterministic fallback, skip or block) instead of delivering an unprocessed draft as processed.
class UnavailableDictationProcessingService final : public DictationProcessingService {
public:
    DictationProcessingTask process(DictationProcessingExecutionRequest, CancellationToken) override
    {
        co_return DictationProcessingAnswer(failure(DictationProcessingError::engine(unavailableDescription())));
    }
};

}  // namespace

QString DictationProcessingService::unavailableDescription()
{
    return QStringLiteral("processing_service_unavailable");
}

std::shared_ptr<DictationProcessingService> DictationProcessingService::makeDefault()
{
    return std::make_shared<UnavailableDictationProcessingService>();
}

}  // namespace ploxen
