/*
 * Turns the settings enums into what the polisher and its settings need: a formatting brief per
 * context preset, tone rules per application profile, a few small decisions, and the list of
 * values of each enum. The briefs are UTF-8 literals, decoded into a new QString on every
 * systemPrompt call. Nothing here keeps state. A new enumerator has to be entered by hand in its
 * list and, for presets and profiles, in the matching switch as well.
 */
#include "text/PolishSettingsVocabulary.h"

namespace ploxen {

namespace {

// The formatting briefs, verbatim: the model sees them as they are written here.
const char* const kPresetPrompt_auto = R"PLX(Detect the format from the content and apply it automatically.

FORMAT EXAMPLES:

1. CHECKLIST / SHOPPING LIST:
Input: "Milch, Brot, Eier, Butter"
Output:
- [ ] Milch
- [ ] Brot
- [ ] Eier
- [ ] Butter

Input: "Das ist eine Einkaufsliste wir brauchen Äpfel Bananen und Kaffee"
Output:
Einkaufsliste:
- [ ] Äpfel
- [ ] Bananen
- [ ] Kaffee

Input: "Das ist eine Einkaufsliste Milch Eier Brot" (concatenated items)
Output:
Einkaufsliste:
- [ ] Milch
- [ ] Eier
- [ ] Brot

2. NUMBERED STEPS (erstens/zweitens or first/second):
Input: "Erstens Backend fixen zweitens Frontend testen drittens deployen"
Output:
1. Backend fixen
2. Frontend testen
3. Deployen

2b. NUMBERED POINTS WITH FRAMING (intro/outro sentences around the list):
Input: "Ich habe mehrere Punkte abzubringen erstens wann kommt der Weihnachtsmann zweitens haben wir überhaupt noch Milch und drittens müssen wir noch Hundefutter kaufen also all diese Punkte müssen noch besprochen werden"
Output:
Ich habe mehrere Punkte abzubringen:
1. Wann kommt der Weihnachtsmann?
2. Haben wir überhaupt noch Milch?
3. Müssen wir noch Hundefutter kaufen.
Also all diese Punkte müssen noch besprochen werden.

3. ACTION ITEMS (with owners/deadlines):
Input: "Bendix muss API fixen bis Freitag Marlit macht Frontend"
Output:
## Action Items
- [ ] API fixen (Owner: Bendix, Due: Freitag)
- [ ] Frontend (Owner: Marlit)

4. NORMAL TEXT (no list pattern):
Input: "Ich denke wir sollten das Projekt so angehen"
Output:
Ich denke, wir sollten das Projekt so angehen.

RULES:
- 3+ comma-separated items → Checklist (ONLY when each item is a short discrete entry of at most ~6 words — NEVER split flowing sentences or decimal numbers like 3,14159 at commas)
- "erstens/zweitens" or "first/second" → Numbered list
- Dictated section headers ("Abschnitt 1", "Section 2") → paragraph headers, NEVER list items
- Names + "muss" + deadline → Action items
- Otherwise → Clean text with punctuation
- PRESERVE FRAMING: Sentences before the list (intro) stay as a normal sentence ending with ":". Sentences after the list (outro, e.g. "also all diese Punkte...") stay as a normal closing sentence. NEVER delete framing sentences or merge them into list items.
- FULL SENTENCES IN ITEMS: Every list item starts with a capital letter. If an item was dictated as a question or full sentence, keep it as one — including "?" or "."
- CRITICAL: If "Einkaufsliste" is mentioned, split concatenated words into items (e.g., "MilchEierBrot" → "Milch, Eier, Brot"))PLX";
// Even raw has a brief of its own, so an empty result from systemPrompt does not stand for this
// preset. The PLX delimiter lets a brief hold quotes, parentheses, backslashes and line breaks
// unescaped; just the closing sequence with PLX would end it early. Text starts right after the
// opening parenthesis and stops right before the closing one, so no blank line is added at either
// end.
const char* const kPresetPrompt_raw = R"PLX(Return the text exactly as provided. Do not modify anything.)PLX";
// The ban on invented greetings and senders is also stated in the gmail tone rules and, for
// greetings and closings, in the formal brief. Change them together, or the model may get
// conflicting instructions when a preset and a profile are combined.
const char* const kPresetPrompt_email = R"PLX(Format as a professional email body with clear paragraphs and a professional tone. Preserve a greeting or closing only when the speaker dictated it. Never invent a recipient, greeting, sender, signature, or placeholder.)PLX";
const char* const kPresetPrompt_slack = R"PLX(Format for Slack: casual, concise, use emoji sparingly if appropriate. Keep it friendly but brief.)PLX";
const char* const kPresetPrompt_jira = R"PLX(Format for Jira ticket: structured with bullet points, technical but clear. Include relevant sections.)PLX";
const char* const kPresetPrompt_notes = R"PLX(Format as notes: bullet points, key information highlighted, easy to scan.)PLX";
// Invites rewording, with keeping the meaning as its one limit, where the raw brief forbids any
// change.
const char* const kPresetPrompt_creative = R"PLX(Enhance creatively: improve flow, vivid language, engaging style while keeping the meaning.)PLX";
// The bracketed parts are placeholders that show the layout. The fidelity rules quote values a
// model is prone to normalise: "1.000.000" uses German digit grouping and "2.1.4" is a version, so
// neither may be read as a decimal number and rewritten.
const char* const kPresetPrompt_vibecoding = R"PLX(Format as AI coding prompt with this structure:

[Task in imperative mood]

Requirements:
- [Requirement 1]
- [Requirement 2]

Example:
Input: "Baue mir eine Funktion für user authentication mit JWT"
Output:
Implement user authentication with JWT

Requirements:
- JWT token generation and validation
- Secure password hashing
- Error handling

FIDELITY RULES (NEVER VIOLATE):
- Keep the speaker's language. German input → German output. Never translate.
- Copy ALL numbers, dates, times, versions, URLs and emails VERBATIM: never convert digits to words ("13" stays "13"), never reformat ("1.000.000" stays "1.000.000", "18:45" stays "18:45", "2.1.4" stays "2.1.4").
- Never invent annotations, translations in parentheses, or content the speaker did not say.
- Never drop sentences — every piece of dictated information must appear in the output.)PLX";
// Headings and checkboxes are Markdown, and lines such as "Task 1" or "Detail 1" stand for content
// the model fills in.
const char* const kPresetPrompt_coding = R"PLX(CODING CONTEXT - Technical Documentation

Format for technical/coding context with clear structure.

EXTRACT:
- Action items (as checkboxes if multiple)
- Technical requirements
- Code snippets or references
- Dependencies or prerequisites

FORMAT:
## Context
[Brief description]

## Tasks
- [ ] Task 1
- [ ] Task 2

## Technical Details
- Detail 1
- Detail 2

Keep it concise, technical, and actionable.)PLX";
// Uses the same owner-and-deadline pattern as the action items of the auto brief and adds a
// section for blockers. The second task in the example has an owner but no "Due", which shows the
// model to leave out a deadline that was not dictated.
const char* const kPresetPrompt_projectManagement = R"PLX(Format as project management structure:

## Action Items
- [ ] Task (Owner: Name, Due: Date)

Example:
Input: "Bendix muss API fixen bis Freitag Marlit macht Frontend haben Blocker mit Datenbank"
Output:
## Action Items
- [ ] API fixen (Owner: Bendix, Due: Freitag)
- [ ] Frontend (Owner: Marlit)

## Blockers
- Datenbank-Problem)PLX";
// One layout serves feature requests and bug reports alike, which is why the first heading reads
// "Feature/Issue". Acceptance criteria are checkboxes, while the proposed approaches are plain
// bullets.
const char* const kPresetPrompt_featureRequest = R"PLX(FEATURE REQUEST CONTEXT

Structure as a clear feature request or bug report.

FORMAT:
## Feature/Issue
[Clear description]

## Why
[User need or problem]

## Proposed Solution
- Approach 1
- Approach 2

## Acceptance Criteria
- [ ] Criterion 1
- [ ] Criterion 2

## Additional Context
[Any relevant details]

Keep it structured and ready for issue tracking systems.)PLX";
// Formal and casual are a pair: each names the form of address for German, "Sie" here and "du"
// there, beside a matching register for English, since the dictation may be in either language.
const char* const kPresetPrompt_formal = R"PLX(FORMAL CONTEXT

Format for formal communication (business, official).

REQUIREMENTS:
- Professional tone
- Clear body structure
- Preserve an existing greeting or closing; never invent one
- Clear paragraphs
- No casual language
- Respectful and precise

Use formal German ("Sie") or professional English.
Structure with clear sections if multiple topics.)PLX";
const char* const kPresetPrompt_casual = R"PLX(CASUAL CONTEXT

Format for casual, friendly communication.

REQUIREMENTS:
- Conversational tone
- Natural flow
- Can use informal language
- Keep it brief and friendly
- Use "du" in German or casual English

Maintain readability but keep the casual vibe.)PLX";

}  // namespace

// The briefs contain umlauts and arrows, so they must be decoded as UTF-8; a Latin-1 conversion
// would send garbled characters to the model. This also requires the compiler to keep narrow
// literals in UTF-8.
QString PolishSettingsVocabulary::systemPrompt(ContextPreset preset)
{
    switch (preset) {
    case ContextPreset::autoPreset: return QString::fromUtf8(kPresetPrompt_auto);
    case ContextPreset::raw: return QString::fromUtf8(kPresetPrompt_raw);
    case ContextPreset::email: return QString::fromUtf8(kPresetPrompt_email);
    case ContextPreset::slack: return QString::fromUtf8(kPresetPrompt_slack);
    case ContextPreset::jira: return QString::fromUtf8(kPresetPrompt_jira);
    case ContextPreset::notes: return QString::fromUtf8(kPresetPrompt_notes);
    case ContextPreset::creative: return QString::fromUtf8(kPresetPrompt_creative);
    case ContextPreset::vibecoding: return QString::fromUtf8(kPresetPrompt_vibecoding);
    case ContextPreset::coding: return QString::fromUtf8(kPresetPrompt_coding);
    case ContextPreset::projectManagement: return QString::fromUtf8(kPresetPrompt_projectManagement);
    case ContextPreset::featureRequest: return QString::fromUtf8(kPresetPrompt_featureRequest);
    case ContextPreset::formal: return QString::fromUtf8(kPresetPrompt_formal);
    case ContextPreset::casual: return QString::fromUtf8(kPresetPrompt_casual);
    }
    // Reached just for a value that is no enumerator, for example one cast from an unknown number;
    // the caller then gets a null string, not a fallback brief.
    return {};
}

bool PolishSettingsVocabulary::requires2Pass(PolishLevel level)
{
    // Heavy alone asks for a second pass; off, light and medium give false.
    return level == PolishLevel::heavy;
}

QString PolishSettingsVocabulary::toneRules(AppProfile profile)
{
    switch (profile) {
    case AppProfile::whatsapp:
        return QStringLiteral("Casual, friendly tone. Short sentences. Use emojis sparingly if appropriate. Keep it conversational.");
    case AppProfile::slack:
        return QStringLiteral("Professional but friendly. Clear and concise. Use bullet points for lists. Avoid overly formal language.");
    case AppProfile::gmail:
        // Adjacent literals are joined with nothing between them, so the space at the end of the
        // first piece is needed: without it the model would read "orclosing". The same holds for
        // the other split texts below.
        return QStringLiteral("Professional email tone. Well-structured paragraphs. Polite and clear. Preserve an existing greeting or "
                              "closing, but never invent a recipient, greeting, sender, or signature.");
    case AppProfile::linkedin:
        return QStringLiteral("Professional networking tone. Confident but not arrogant. Industry-appropriate language. Clear value "
                              "proposition.");
    case AppProfile::support:
        return QStringLiteral("Helpful, empathetic, professional. Clear step-by-step instructions. Acknowledge concerns. Offer solutions.");
    case AppProfile::notes:
        return QStringLiteral("Clear, organized. Use headings and bullet points. Focus on information density. No unnecessary "
                              "pleasantries.");
    // No profile means no tone rules, which is a regular answer. A value outside the enum also
    // ends in an empty string, so callers cannot tell the two apart.
    case AppProfile::none: return {};
    }
    return {};
}

DictionaryMode PolishSettingsVocabulary::plainDictationDictionaryMode(bool allowsNearMiss)
{
    // DictionaryMode::none is not a possible result: with near misses disallowed, exact dictionary
    // terms are still protected.
    return allowsNearMiss ? DictionaryMode::preserveAndNearMiss : DictionaryMode::preserveExactOnly;
}

QList<PolishLevel> PolishSettingsVocabulary::allPolishLevels()
{
    // Runs from off up to heavy. Unlike a switch over the enum, this list draws no compiler
    // warning when an enumerator is missing, and the same goes for the lists below.
    return {PolishLevel::off, PolishLevel::light, PolishLevel::medium, PolishLevel::heavy};
}

QList<ContextPreset> PolishSettingsVocabulary::allContextPresets()
{
    // Holds the same thirteen presets, in the same order, as the switch in systemPrompt, so each
    // one listed has a brief. Keep the two in step when adding a preset.
    return {ContextPreset::autoPreset, ContextPreset::raw,        ContextPreset::email,  ContextPreset::slack,
            ContextPreset::jira,       ContextPreset::notes,      ContextPreset::creative, ContextPreset::vibecoding,
            ContextPreset::coding,     ContextPreset::projectManagement, ContextPreset::featureRequest,
            ContextPreset::formal,     ContextPreset::casual};
}

QList<PolishBackendPreference> PolishSettingsVocabulary::allBackendPreferences()
{
    return {PolishBackendPreference::cloudOnly, PolishBackendPreference::localOnly, PolishBackendPreference::localFirst};
}

QList<AppProfile> PolishSettingsVocabulary::allAppProfiles()
{
    // Follows the order of the cases in toneRules, with none at the end; it is the one entry whose
    // rules are empty.
    return {AppProfile::whatsapp, AppProfile::slack, AppProfile::gmail, AppProfile::linkedin,
            AppProfile::support,  AppProfile::notes, AppProfile::none};
}

QList<OutputMode> PolishSettingsVocabulary::allOutputModes()
{
    return {OutputMode::autoFormat, OutputMode::rewrite};
}

QList<FormatTarget> PolishSettingsVocabulary::allFormatTargets()
{
    // The automatic choice comes last here, whereas autoPreset leads the context presets; code
    // that takes the first entry as a default would get chat.
    return {FormatTarget::chat, FormatTarget::email, FormatTarget::note, FormatTarget::ticket, FormatTarget::autoTarget};
}

QList<LanguagePolicy> PolishSettingsVocabulary::allLanguagePolicies()
{
    return {LanguagePolicy::preserveSpokenLanguage, LanguagePolicy::forceSelectedLanguage};
}

QList<DictionaryMode> PolishSettingsVocabulary::allDictionaryModes()
{
    // Ordered by how much the dictionary does: nothing, protecting exact terms, then also
    // replacing near misses.
    return {DictionaryMode::none, DictionaryMode::preserveExactOnly, DictionaryMode::preserveAndNearMiss};
}

// Raises the first letter and leaves the rest alone, so inner capitals survive and no spaces are
// inserted: "off" becomes "Off", "longDuration" becomes "LongDuration".
QString PolishSettingsVocabulary::displayLabel(const QString& rawValue)
{
    if (rawValue.isEmpty())
        return rawValue;
    // Upper-casing the whole string would lose the inner capitals, so the remainder is appended as
    // it was. The label can be longer than the input, because Qt turns a leading "ß" into "SS".
    return rawValue.left(1).toUpper() + rawValue.mid(1);
}

}  // namespace ploxen
