#pragma once

// The application's loopback API under the name the rest of the system knows it by: the listener
// and its live connections are the loopback server, its requests are answered by the loopback
// routes. Its log lines keep the tag "[PloxenLocalAPI]".

#include "agent/AgentLoopbackRoutes.h"
#include "agent/AgentLoopbackServer.h"

namespace ploxen {

using TuskelLocalAPI = AgentLoopbackServer;
using TuskelLocalAPIRoutes = AgentLoopbackRoutes;

}  // namespace ploxen
