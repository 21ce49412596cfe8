#pragma once

// A recognizer's readiness, with the texts users see and the predicates callers test.

#include "records/SetupFailureKind.h"

#include <QString>

#include <optional>

namespace ploxen {

class STTProviderStatus {
public:
    enum class Kind { loading, initializing, downloading, unavailable, error, ready, cached, notInstalled };

    static STTProviderStatus loading(double progress) { return {Kind::loading, progress, {}}; }
    static STTProviderStatus initializing(double progress) { return {Kind::initializing, progress, {}}; }
    static STTProviderStatus downloading(double progress) { return {Kind::downloading, progress, {}}; }
    static STTProviderStatus unavailable(QString reason) { return {Kind::unavailable, 0, std::move(reason)}; }
    static STTProviderStatus error(QString message, SetupFailureKind failure = SetupFailureKind::unknown)
    {
        STTProviderStatus status{Kind::error, 0, std::move(message)};
        status.failure_ = failure;
        return status;
    }
    static STTProviderStatus ready() { return {Kind::ready, 0, {}}; }
    static STTProviderStatus cached() { return {Kind::cached, 0, {}}; }
    static STTProviderStatus notInstalled() { return {Kind::notInstalled, 0, {}}; }

    Kind kind() const { return kind_; }
    // The fraction of the three progress cases; none for the others.
    std::optional<double> progressValue() const;
    // The reason or message of unavailable and error; empty otherwise.
    const QString& text() const { return text_; }
    // Why an error happened, as the failing component knew it.
    SetupFailureKind failure() const { return failure_; }

    // "Downloading 42%", "Unavailable: <reason>", "Ready", "Cached", "Not installed", ...
    QString displayText() const;
    // The one test that a recognizer can transcribe now: ready only.
    bool isUsable() const { return kind_ == Kind::ready; }
    // Loading, initializing, downloading and cached.
    bool isPreparing() const;

    bool operator==(const STTProviderStatus&) const = default;

private:
    STTProviderStatus(Kind kind, double progress, QString text) : kind_(kind), progress_(progress), text_(std::move(text)) {}

    Kind kind_;
    double progress_;
    QString text_;
    SetupFailureKind failure_ = SetupFailureKind::unknown;
};

}  // namespace ploxen
