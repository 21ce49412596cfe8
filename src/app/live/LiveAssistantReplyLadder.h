#pragma once

// The reply ladder of the running application's assistant chat, bound to the live services: the
// account's settings and collections, its knowledge retrieval, the on-device model through the
// memory store, the cloud chat client behind the fast reply, the public weather, market and
// research services behind the live answers, and the account's work periods as its work log.

#include "assistant/AssistantConversationalReplies.h"
#include "assistant/AssistantKnowledgeRetrieval.h"
#include "assistant/AssistantReplyLadder.h"
#include "assistant/AssistantUtilityIntentReplies.h"

namespace ploxen {

class FinanceQuoteService;
class ResearchService;
class SettingsStore;
class UtilityIntentRouter;
class WeatherAnswerService;

namespace LiveAssistantReplyLadder {

// The services behind the live answers; each must outlive the operations made over them.
struct UtilityServices {
    const UtilityIntentRouter* router = nullptr;
    WeatherAnswerService* weather = nullptr;
    FinanceQuoteService* finance = nullptr;
    const ResearchService* research = nullptr;

    // The process's shared services.
    static UtilityServices live();
};
AssistantUtilityIntentReplies::Operations utilityOperations(UtilityServices services);

// The voice's operations: the signed-in account's e-mail, the account's local overview, the
// cloud model "openai/gpt-oss-120b" (temperature 0.3, 400 tokens, 12 s) behind the short replies
// in Cloud mode, and the user's choice between it and the on-device model.
AssistantConversationalReplies::Operations voiceOperations(SettingsStore& settings, AssistantMemoryStore& memory);

// The work log of the account `settings` holds now: its finished work periods, one line each.
std::function<QString(int maxLines)> worklogTail(SettingsStore& settings);

struct Parts {
    SettingsStore& settings;
    AssistantMemoryStore& memory;
    const AssistantKnowledgeRetrieval& retrieval;
    AssistantConversationalReplies& voice;
    const AssistantUtilityIntentReplies& utility;
};
// Every rung bound, and the model pass on the user's mode: the on-device model in Local mode (and
// the words that say it is not there yet while it is not), the cloud model "openai/gpt-oss-120b"
// (temperature 0.3, the pass's own length and time) in Cloud mode. Each part must outlive the
// ladder made with them.
AssistantReplyLadder::Operations operations(const Parts& parts);

}  // namespace LiveAssistantReplyLadder
}  // namespace ploxen
