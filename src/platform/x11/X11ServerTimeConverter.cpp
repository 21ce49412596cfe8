#include "platform/x11/X11ServerTimeConverter.h"

#include <algorithm>

namespace ploxen {

void X11ServerTimeConverter::reset()
{
    *this = {};
}

double X11ServerTimeConverter::toMonotonicSeconds(quint32 serverMs, double nowSeconds)
{
    constexpr quint32 kHalf = 0x80000000u;
    quint64 epoch = wraps_;
    if (lastServerMs_) {
        if (serverMs < *lastServerMs_ && *lastServerMs_ - serverMs > kHalf) {
            ++wraps_;  // the counter went round
            epoch = wraps_;
        } else if (serverMs > *lastServerMs_ && serverMs - *lastServerMs_ > kHalf && wraps_ > 0) {
            epoch = wraps_ - 1;  // a late event from before the wrap
        }
    }
    if (epoch == wraps_)
        lastServerMs_ = serverMs;

    const double serverSeconds = double((epoch << 32) | serverMs) / 1000.0;
    const double candidate = nowSeconds - serverSeconds;
    const bool restarted = offset_ && epoch == wraps_ && serverSeconds < lastServerSeconds_ - kPromptReadSeconds;
    const double later = offset_ ? candidate - *offset_ : 0;
    const bool drifted = later > kPromptReadSeconds && later <= kDriftPerSecond * (serverSeconds - promptServerSeconds_);
    if (!offset_ || candidate < *offset_ || restarted || drifted)
        offset_ = candidate;
    if (candidate - *offset_ <= kPromptReadSeconds)
        promptServerSeconds_ = serverSeconds;
    if (epoch == wraps_)
        lastServerSeconds_ = serverSeconds;

    double result = std::min(serverSeconds + *offset_, nowSeconds);
    result = std::max(result, lastResult_);
    lastResult_ = result;
    return result;
}

}  // namespace ploxen
