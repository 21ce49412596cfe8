#pragma once

// The main display through Qt: the primary screen's root window (`QScreen::grabWindow(0)`). A
// platform plugin without a real screen (offscreen, minimal) shows nothing anyone could see, so
// it gives no picture.

#include "platform/ScreenImageCapture.h"

namespace ploxen {

class QtScreenImageCapture final : public ScreenImageCapture {
public:
    bool hasScreenCaptureAccess() const override { return true; }
    QCoro::Task<bool> requestScreenCaptureAccess() override;
    QImage captureMainDisplay() override;
};

}  // namespace ploxen
