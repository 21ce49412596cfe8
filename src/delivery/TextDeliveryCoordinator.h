#pragma once

// The awaitable face of the text injector: each of its four operations becomes one awaited call
// that yields exactly one result, whatever thread the injector reports on and however often; and
// the copy-only recovery that puts text on the clipboard for the user to paste by hand.
// Main thread.

#include "delivery/TextInjector.h"
#include "input/capture/ExactTextReplacementTarget.h"
#include "platform/Clipboard.h"
#include "platform/MainThread.h"
#include "platform/Workspace.h"
#include "records/DeliveryResults.h"

#include <QString>

#include <qcoro6/qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace ploxen {

// What the coordinator needs of an injector; TextInjector is one.
class TextDeliveryInjecting {
public:
    virtual ~TextDeliveryInjecting() = default;
    virtual void inject(const QString& text, const std::optional<RunningApplicationInfo>& targetApp,
                        TextInjector::DeliveryCompletion completion) = 0;
    virtual void deliver(const QString& text, const ExactTextReplacementTarget& target,
                         TextInjector::DeliveryCompletion completion, StrictDeliverySpacing spacing) = 0;
    virtual void deliverToWindow(const QString& text, const DesktopWindow& window, TextInjector::DeliveryCompletion completion,
                                 StrictDeliverySpacing spacing) = 0;
    virtual void undoLastInjections(int count, TextInjector::CommandCompletion completion) = 0;
    virtual bool deleteLastCharacters(int count, const std::optional<RunningApplicationInfo>& targetApp,
                                      TextInjector::CommandCompletion completion) = 0;
};

// The injector itself, seen through that interface.
class TextInjectorDeliveryInjecting final : public TextDeliveryInjecting {
public:
    explicit TextInjectorDeliveryInjecting(TextInjector& injector) : injector_(injector) {}
    void inject(const QString& text, const std::optional<RunningApplicationInfo>& targetApp,
                TextInjector::DeliveryCompletion completion) override
    {
        injector_.inject(text, targetApp, std::move(completion));
    }
    void deliver(const QString& text, const ExactTextReplacementTarget& target, TextInjector::DeliveryCompletion completion,
                 StrictDeliverySpacing spacing) override
    {
        injector_.deliver(text, target, std::move(completion), spacing);
    }
    void deliverToWindow(const QString& text, const DesktopWindow& window, TextInjector::DeliveryCompletion completion,
                         StrictDeliverySpacing spacing) override
    {
        injector_.deliverToWindow(text, window, std::move(completion), spacing);
    }
    void undoLastInjections(int count, TextInjector::CommandCompletion completion) override
    {
        injector_.undoLastInjections(count, std::move(completion));
    }
    bool deleteLastCharacters(int count, const std::optional<RunningApplicationInfo>& targetApp,
                              TextInjector::CommandCompletion completion) override
    {
        return injector_.deleteLastCharacters(count, targetApp, std::move(completion));
    }

private:
    TextInjector& injector_;
};

// Puts text on the clipboard for the user to paste by hand.
class ManualTextPasteboardCopying {
public:
    virtual ~ManualTextPasteboardCopying() = default;
    // Whether the text is on the clipboard now.
    virtual bool copy(const QString& text) = 0;
    // The same on X11's primary selection, which the classic X terminals paste with Shift+Insert;
    // false where there is none.
    virtual bool copyToPrimarySelection(const QString& text)
    {
        (void)text;
        return false;
    }
};

class SystemManualTextPasteboardCopier final : public ManualTextPasteboardCopying {
public:
    explicit SystemManualTextPasteboardCopier(Clipboard& clipboard, Clipboard* primarySelection = nullptr)
        : clipboard_(clipboard), primarySelection_(primarySelection)
    {
    }
    bool copy(const QString& text) override { return put(clipboard_, text); }
    bool copyToPrimarySelection(const QString& text) override { return primarySelection_ && put(*primarySelection_, text); }

private:
    static bool put(Clipboard& board, const QString& text)
    {
        board.setText(text);
        return board.text() == text;
    }

    Clipboard& clipboard_;
    Clipboard* primarySelection_;
};

// Resumes one waiting coroutine with the first value reported, on the main thread; later reports
// find the value taken and change nothing.
template <typename T>
class TextDeliveryContinuationGate : public std::enable_shared_from_this<TextDeliveryContinuationGate<T>> {
public:
    void resumeOnce(T value)
    {
        std::coroutine_handle<> waiter;
        {
            const std::lock_guard guard(lock_);
            if (value_)
                return;
            value_ = std::move(value);
            waiter = std::exchange(waiter_, nullptr);
        }
        if (!waiter)
            return;
        if (isMainThread())
            waiter.resume();
        else
            postToMainThread([waiter] { waiter.resume(); });
    }

    // An awaiter with a constructor (see platform/Async.h on aggregates in co_await).
    class Awaiter {
    public:
        explicit Awaiter(TextDeliveryContinuationGate* gate) : gate_(gate) {}
        bool await_ready() const noexcept
        {
            const std::lock_guard guard(gate_->lock_);
            return gate_->value_.has_value();
        }
        bool await_suspend(std::coroutine_handle<> handle) noexcept
        {
            const std::lock_guard guard(gate_->lock_);
            if (gate_->value_)
                return false;
            gate_->waiter_ = handle;
            return true;
        }
        T await_resume() const
        {
            const std::lock_guard guard(gate_->lock_);
            return *gate_->value_;
        }

    private:
        TextDeliveryContinuationGate* gate_;
    };

private:
    std::mutex lock_;
    std::optional<T> value_;
    std::coroutine_handle<> waiter_;
};

class TextDeliveryCoordinator {
public:
    TextDeliveryCoordinator(TextDeliveryInjecting& injector, ManualTextPasteboardCopying& manualPasteboard)
        : injector_(injector), manualPasteboard_(manualPasteboard)
    {
    }

    QCoro::Task<TextInjectionOutcome> deliverBestEffort(QString text, std::optional<RunningApplicationInfo> targetApp);
    QCoro::Task<TextInjectionOutcome> deliverStrict(QString text, ExactTextReplacementTarget target,
                                                    StrictDeliverySpacing spacing = StrictDeliverySpacing::asGiven);
    QCoro::Task<TextInjectionOutcome> deliverToWindow(QString text, DesktopWindow window,
                                                      StrictDeliverySpacing spacing = StrictDeliverySpacing::asGiven);
    QCoro::Task<TextInputCommandResult> undo(int count);
    QCoro::Task<TextInputCommandResult> deleteLastCharacters(int count, std::optional<RunningApplicationInfo> targetApp);

    // Trims the text; `copiedForManualPaste` once it is on the clipboard, `failedRecoverably` for
    // a blank text (the clipboard keeps what it had) or a refused write.
    TextDeliveryResult copyForManualPaste(const QString& text);
    // The same text on the primary selection too; whether it is there.
    bool copyToPrimarySelectionForManualPaste(const QString& text);

    TextDeliveryInjecting& injector() { return injector_; }

private:
    TextDeliveryInjecting& injector_;
    ManualTextPasteboardCopying& manualPasteboard_;
};

}  // namespace ploxen
