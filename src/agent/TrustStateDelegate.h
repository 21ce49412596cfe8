#pragma once

#include "agent/TrustStateLanguage.h"

namespace ploxen {

// Told by the native tool dispatcher as its task moves from stage to stage. The call is
// synchronous and may come from any thread; an implementation must return at once.
class TrustStateDelegate {
public:
    virtual ~TrustStateDelegate() = default;
    virtual void setTrustState(TrustStateLanguage state) = 0;
};

}  // namespace ploxen
