#pragma once

// The consent asked before a native tool action is carried out: an alert "Ploxen" with the
// action's message and the buttons "Confirm" and "Cancel". The answer is awaited, never taken from
// a nested event loop, and it is true exactly when the user chose Confirm: Cancel, Escape, closing
// the alert, quitting, or the alert going away while it waits all answer no, once.
//
// `QuickNativeToolConfirmation` shows the real alert; `InMemoryNativeToolConfirmation` is the
// twin tests drive. Main thread only.

#include <QString>

#include <qcoro6/qcoro/qcorotask.h>

namespace ploxen {

class NativeToolConfirmation {
public:
    virtual ~NativeToolConfirmation() = default;

    // True exactly when the user confirmed the action `message` describes. Without an alert in
    // this build: logs that it is unavailable and answers no.
    virtual QCoro::Task<bool> confirmNativeToolAction(QString message);
    // The user answered no from elsewhere (Escape in the field they type in): every alert still
    // waiting closes and answers no.
    virtual void declineWaiting() {}
};

}  // namespace ploxen
