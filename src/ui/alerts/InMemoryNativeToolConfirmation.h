#pragma once

// The confirmation alert's in-memory twin: it records what was asked and leaves each ask waiting
// until the test answers it as the user would. Asks still waiting when it goes away answer no,
// as the real alert's do. Main thread only.

#include "platform/SharedPromise.h"
#include "ui/alerts/NativeToolConfirmation.h"

#include <QStringList>

#include <deque>

namespace ploxen {

class InMemoryNativeToolConfirmation final : public NativeToolConfirmation {
public:
    InMemoryNativeToolConfirmation() = default;
    ~InMemoryNativeToolConfirmation() override;
    InMemoryNativeToolConfirmation(const InMemoryNativeToolConfirmation&) = delete;
    InMemoryNativeToolConfirmation& operator=(const InMemoryNativeToolConfirmation&) = delete;

    QCoro::Task<bool> confirmNativeToolAction(QString message) override;

    // Every message asked, in order.
    const QStringList& asked() const { return asked_; }
    int waitingCount() const { return static_cast<int>(waiting_.size()); }
    // Ends the oldest waiting ask: Confirm (true) or any other end (false). Nothing waiting: no-op.
    void answer(bool confirmed);
    void declineWaiting() override;

private:
    QStringList asked_;
    std::deque<SharedPromise<bool>> waiting_;
};

}  // namespace ploxen
