// The fixed prompt texts of the meeting summary ladder. The language hint goes between the two
// halves of each summary and refine prompt.

#include "meetings/MeetingPostProcessorPrompts.h"

namespace ploxen::MeetingPostProcessorPrompts {

// First half of the summary prompt. The raw string carries its own delimiter, so the quotes and
// parentheses in the text need no escaping. It ends on a blank after "Language hint:" and
// summaryAfterHint opens with a full stop, so the hint "de" reads "Language hint: de." once the
// three pieces are joined; both edges belong to that sentence and must stay. The shape also fixes
// the spelling of the keys and of the three priorities the model is asked to send.
const QString summaryBeforeHint = QString::fromUtf8(R"meeting(You are an expert meeting summarizer.
Return JSON only in this exact shape:
{
  "title": "string",
  "contextLine": "string",
  "overview": "string",
  "keyPointSections": [
    {
      "title": "string",
      "items": [
        { "headline": "string", "detail": "string or null", "citations": [{ "sentenceIndex": 0, "quote": "short exact transcript excerpt" }] }
      ]
    }
  ],
  "actionItems": [
    {
      "headline": "string",
      "detail": "string or null",
      "owner": "string or null",
      "priority": "high|medium|later",
      "citations": [{ "sentenceIndex": 0, "quote": "short exact transcript excerpt" }]
    }
  ],
  "decisions": [
    { "headline": "string", "detail": "string or null", "citations": [{ "sentenceIndex": 0, "quote": "short exact transcript excerpt" }] }
  ],
  "risksAndBlockers": [
    { "headline": "string", "detail": "string or null", "citations": [{ "sentenceIndex": 0, "quote": "short exact transcript excerpt" }] }
  ],
  "openQuestions": ["string"],
  "nextSteps": ["string"]
}

Rules:
- Keep output in the spoken/input language. Language hint: )meeting");
// The citation rule counts sentences from 0, so the third transcript sentence is number 2. A
// section without content is asked for as an empty array, so a reply that follows the rules keeps
// all its keys.
const QString summaryAfterHint = QString::fromUtf8(R"meeting(.
- Preserve names, places, logistics, timings, vendors, and commitments exactly when present.
- If this sounds like a casual chat, solo recording, or vlog-style transcript, keep the output light. Do not force corporate sections onto it.
- Do not repeat the title or date inside the body text.
- Title must be specific and shareable, not a generic "Meeting Summary".
- contextLine should be a short subtitle such as the meeting date, participants, project, or location.
- overview should be a concise 2-4 sentence summary with real outcomes and current status.
- keyPointSections must group the meeting by real topics. Each item needs a short headline and, when useful, a clarifying detail.
- action items must be concrete, specific, and prioritized. Use "high" for urgent/blocked/near-term work, "medium" for active follow-up, "later" for downstream planning.
- decisions must capture things already chosen or effectively agreed.
- Add at least one citation for every key point, action item, decision, risk, or blocker when the transcript supports it. sentenceIndex is zero-based over transcript sentences.
- citation.quote must be a short exact excerpt from the transcript. Do not invent source text.
- risksAndBlockers, openQuestions, and nextSteps should stay empty unless the transcript clearly supports them.
- If a section has no content, return an empty array.
- Return JSON only. No markdown. No explanation. No code fences.)meeting");
// Refers to "the original schema" without spelling it out, so the shape is written down in
// summaryBeforeHint alone. Like that text, it stops right after the blank that the hint follows.
const QString refineBeforeHint = QString::fromUtf8(R"meeting(You are refining an existing structured meeting summary.
Return JSON only in exactly the same shape as the original schema.

Rules:
- Keep output in the original meeting language. Language hint: )meeting");
// Begins with the full stop that closes the hint's sentence; words put before it would run into
// the hint.
const QString refineAfterHint = QString::fromUtf8(R"meeting(.
- Preserve concrete names, commitments, dates, places, and logistics.
- Prefer grouped topics with specific headlines over generic bullets.
- Turn vague action items into concrete to-dos with the right priority.
- Keep the output calm and context-aware. If the transcript is casual, do not invent blockers, risks, or formal next steps.
- Fill decisions only when they are clearly stated.
- Leave risksAndBlockers, openQuestions, and nextSteps empty unless the transcript explicitly supports them.
- Avoid generic filler. No markdown. No explanation. JSON only.)meeting");
// Kept in one piece because it takes no language hint. Unlike the summary and refine prompts it
// asks for prose, not JSON, so a reply to it holds no object to extract.
const QString overview = QString::fromUtf8(R"meeting(You are Ploxen.
Produce a concise semantic meeting summary from the provided transcript excerpts.
Avoid filler openings (e.g. "all right", "okay", "and that happens").
Output exactly 2 sentences with concrete meaning.)meeting");

}  // namespace ploxen::MeetingPostProcessorPrompts
