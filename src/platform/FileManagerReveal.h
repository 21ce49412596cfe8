#pragma once

// Shows a file selected in the desktop's file manager: org.freedesktop.FileManager1.ShowItems on
// the session bus, or, where no file manager answers there, the file's folder opened as a URL.
// The bus is asked without waiting; the fallback runs when its answer is an error.

#include <QString>

namespace ploxen::FileManagerReveal {

void reveal(const QString& path);

}  // namespace ploxen::FileManagerReveal
