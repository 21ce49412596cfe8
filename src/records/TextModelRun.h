#pragma once

// The language model whose answer became a text (a clean-up, a summary, an answer): its
// identifier as the call named it, and whether it ran on this computer or in the cloud. And what
// wrote a text the user keeps: such a model, or, where no model's answer is the text, where the
// text came from instead.

#include <QString>

#include <optional>
#include <utility>

namespace ploxen {

struct TextModelRun {
    QString modelID;
    bool onDevice = false;

    friend bool operator==(const TextModelRun&, const TextModelRun&) = default;
};

struct TextAuthor {
    // The model whose answer the text is.
    std::optional<TextModelRun> model;
    // Without a model: one of the history trace's text sources ("rules", "device", "web_service").
    QString source;

    static TextAuthor byModel(TextModelRun run) { return {std::move(run), {}}; }
    static TextAuthor bySource(QString source) { return {std::nullopt, std::move(source)}; }

    friend bool operator==(const TextAuthor&, const TextAuthor&) = default;
};

}  // namespace ploxen
