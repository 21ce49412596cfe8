#pragma once

// Pictures of the whole main display, and whether this process may take them. On X11 any client
// of the display may read the screen, so access is always granted there; the in-memory form lets
// tests refuse it.

#include <QImage>

#include <qcoro6/qcoro/qcorotask.h>

namespace ploxen {

class ScreenImageCapture {
public:
    virtual ~ScreenImageCapture() = default;
    // Whether this process may capture the screen, asked without prompting the user.
    virtual bool hasScreenCaptureAccess() const = 0;
    // Asks for access (this may prompt the user); the answer.
    virtual QCoro::Task<bool> requestScreenCaptureAccess() = 0;
    // The main display as shown; a null image when none could be taken.
    virtual QImage captureMainDisplay() = 0;
};

}  // namespace ploxen
