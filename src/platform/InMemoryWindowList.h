#pragma once

// A window list that tests fill: entries in front-to-back order and a picture per window.

#include "platform/WindowList.h"

#include <map>

namespace ploxen {

class InMemoryWindowList final : public WindowList {
public:
    std::optional<std::vector<WindowListEntry>> onScreenWindows() const override
    {
        if (!readable_)
            return std::nullopt;
        return entries_;
    }
    QImage windowImage(quint32 windowNumber) const override
    {
        ++imageRequests_;
        const auto found = images_.find(windowNumber);
        return found == images_.end() ? QImage() : found->second;
    }

    // Adds a window behind the ones already added.
    void addWindow(const WindowListEntry& entry, const QImage& image = {})
    {
        entries_.push_back(entry);
        if (!image.isNull())
            images_[entry.windowNumber] = image;
    }
    void setReadable(bool readable) { readable_ = readable; }
    int imageRequests() const { return imageRequests_; }

private:
    std::vector<WindowListEntry> entries_;
    std::map<quint32, QImage> images_;
    bool readable_ = true;
    mutable int imageRequests_ = 0;
};

}  // namespace ploxen
