#pragma once

// Where a trained local model lives on disk and when its folder counts as present. The models are
// GGUF files: a folder is complete when it holds the model file and the downloader's install
// record, every recorded file there with the size and time of change it had when its digest was
// checked (a file changed since is checked again by the downloader, off the main thread).

#include "records/LocalLLMModel.h"

#include <QString>
#include <QStringList>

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
// Removes the model's folder under `root` with its contents (a link there: the link only); the
// folders removed (empty or one). A failure is logged and counts as nothing removed.
QStringList removeDownloadedArtifacts(LocalLLMModel model, const QString& root);

}  // namespace ploxen::LocalLLMModelLocation
