#pragma once

namespace ploxen {

// The contexts whose fixed word sequences the pill's status words step through.
enum class LoadingPillContext { aiResearch, assistant, translation, injection, general };

}  // namespace ploxen
