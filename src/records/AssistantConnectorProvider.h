#pragma once

namespace ploxen {

// The assistant's cloud connectors, in the order they are listed.
enum class AssistantConnectorProvider { googleCalendar, outlookCalendar, notion, slack };

}  // namespace ploxen
