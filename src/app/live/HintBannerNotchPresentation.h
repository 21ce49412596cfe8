#pragma once

// The notch presentation as far as this build has one: no notch panel yet, so every notch
// operation answers as an absent notch, but its command hint banner is the real one. It is also the
// banner the agent command flow reaches while it is installed.

#include "agent/CommandHintBannerService.h"
#include "ui/notch/NotchPresentationService.h"
#include "ui/overlay/CommandHintBanner.h"

namespace ploxen {

class HintBannerNotchPresentation final : public NotchPresentationService, public CommandHintBannerService {
public:
    explicit HintBannerNotchPresentation(CommandHintBanner& banner) : banner_(banner) {}

    void showCommandHintBanner(const QString& text, double durationSeconds) override { banner_.show(text, durationSeconds); }
    void showCommandHintBannerWithAction(const QString& text, double durationSeconds, const QString& actionTitle,
                                         std::function<void()> action) override
    {
        banner_.show(text, durationSeconds, actionTitle, std::move(action));
    }
    void show(const QString& text, double durationSeconds) override { banner_.show(text, durationSeconds); }

private:
    CommandHintBanner& banner_;
};

}  // namespace ploxen
