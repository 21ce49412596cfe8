#pragma once

// A screen that tests set up: whether access is granted (and whether a request grants it) and the
// picture the display shows. It counts the requests and captures made.

#include "platform/ScreenImageCapture.h"

namespace ploxen {

class InMemoryScreenImageCapture final : public ScreenImageCapture {
public:
    bool hasScreenCaptureAccess() const override { return granted_; }
    QCoro::Task<bool> requestScreenCaptureAccess() override
    {
        ++accessRequests_;
        granted_ = granted_ || grantsOnRequest_;
        co_return granted_;
    }
    QImage captureMainDisplay() override
    {
        ++captures_;
        return display_;
    }

    void setAccess(bool granted, bool grantsOnRequest)
    {
        granted_ = granted;
        grantsOnRequest_ = grantsOnRequest;
    }
    void setDisplay(const QImage& image) { display_ = image; }
    int accessRequests() const { return accessRequests_; }
    int captures() const { return captures_; }

private:
    bool granted_ = true;
    bool grantsOnRequest_ = true;
    QImage display_;
    int accessRequests_ = 0;
    int captures_ = 0;
};

}  // namespace ploxen
