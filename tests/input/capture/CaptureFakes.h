#pragma once

// The desktop around the capture code is made of the platform layers' in-memory forms (the
// workspace, the accessible desktop, the clipboard and the recording key synthesizer); this adds
// a short way to name a running application.

#include "platform/InMemoryWorkspace.h"

namespace ploxen::test {

inline RunningApplicationInfo app(const QString& id, const QString& name, qint64 pid)
{
    return RunningApplicationInfo{id, name, pid};
}

}  // namespace ploxen::test
