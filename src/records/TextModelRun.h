#pragma once

// The language model whose answer became a text (a clean-up, a summary, an answer): its
// identifier as the call named it, and whether it ran on this computer or in the cloud.

#include <QString>

namespace ploxen {

struct TextModelRun {
    QString modelID;
    bool onDevice = false;

    friend bool operator==(const TextModelRun&, const TextModelRun&) = default;
};

}  // namespace ploxen
