#pragma once

// Where a trained local model lives on disk and when its folder counts as present. The models are
// GGUF files: a folder is complete when it holds the model file and the downloader's install
// record, every recorded file there with its recorded size.

#include "records/LocalLLMModel.h"

#include <QString>

#include <optional>

namespace ploxen::LocalLLMModelLocation {

// The file of a model inside its folder.
inline constexpr const char* kModelFileName = "model.gguf";

// <application support>/huggingface/models (~/.local/share/Ploxen/...): the managed model root.
QString managedRoot();
// <root>/tuskel-trained/<Kettrin|Obrasel>; creates nothing.
QString trainedArtifactLocation(LocalLLMModel model, const QString& root);
// The model file when the model's folder under `root` is complete.
std::optional<QString> availableModelFile(LocalLLMModel model, const QString& root);
bool isCompleteModelFolder(const QString& folder);

}  // namespace ploxen::LocalLLMModelLocation
