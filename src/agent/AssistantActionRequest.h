/*
 * Defines the record that carries one assistant action and pairs each enum here with a table of
 * raw strings. Intent conversion goes through those strings, so reordering enumerators leaves the
 * text unchanged, while editing a string changes what is written and read. A default-built request
 * starts as a generic workflow that wants confirmation, with its optional fields empty until
 * something fills them. Extra arguments travel as text in the payload, where yes-or-no values are
 * read through one strict test.
 */
#pragma once

// A routed assistant action: what the router built from user text and what it executes, with the
// action vocabulary it is written in (intent, execution mode, resolved feature, result kind) and
// the routing mode of a conversation turn.

#include "agent/AssistantFileOperationContext.h"
#include "platform/RawValues.h"
#include "platform/RecordIdentifier.h"

#include <QMap>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

namespace ploxen {

enum class AssistantActionIntent {
    createNote,
    moveNoteToDrawer,
    createTask,
    createReminder,
    createCalendarEvent,
    startWorkTimer,
    pauseWorkTimer,
    resumeWorkTimer,
    stopWorkTimer,
    runAIResearch,
    openRecentMeeting,
    agentCapabilitiesOverview,
    agentWorkflow,
};

// The raw values are snake_case, and `createReminder` is "set_reminder".
template <>
struct RawValueTable<AssistantActionIntent> {
    using E = AssistantActionIntent;
    // The row count is written by hand. A fourteenth row without raising 13 fails to compile,
    // while raising 13 without adding a row leaves a value-initialised pair: `createNote` with a
    // null string. A new intent needs its own row here as well as its enumerator.
    static constexpr std::array<std::pair<E, const char*>, 13> table{{
        {E::createNote, "create_note"},
        {E::moveNoteToDrawer, "move_note_to_drawer"},
        {E::createTask, "create_task"},
        {E::createReminder, "set_reminder"},
        {E::createCalendarEvent, "create_calendar_event"},
        {E::startWorkTimer, "start_work_timer"},
        {E::pauseWorkTimer, "pause_work_timer"},
        {E::resumeWorkTimer, "resume_work_timer"},
        {E::stopWorkTimer, "stop_work_timer"},
        {E::runAIResearch, "run_ai_research"},
        {E::openRecentMeeting, "open_recent_meeting"},
        {E::agentCapabilitiesOverview, "agent_capabilities_overview"},
        {E::agentWorkflow, "agent_workflow"},
    }};
};

QString toString(AssistantActionIntent intent);  // the raw value
// The result is optional, so test it before use; "set_reminder" gives `createReminder`.
std::optional<AssistantActionIntent> assistantActionIntentFromString(const QString& raw);

enum class AssistantActionExecutionMode { direct, confirmRequired };
enum class AssistantConversationRoutingMode { conversational, conversationalWithTools, explicitAction, researchArticle };
enum class AssistantActionResolvedFeature { notes, tasks, reminders, calendar, workTimer, aiResearch, meetings, unknown };
enum class AssistantActionResultKind { actionResult, researchResult, clarification };

template <>
struct RawValueTable<AssistantActionExecutionMode> {
    using E = AssistantActionExecutionMode;
    static constexpr std::array<std::pair<E, const char*>, 2> table{{{E::direct, "direct"}, {E::confirmRequired, "confirmRequired"}}};
};
template <>
struct RawValueTable<AssistantConversationRoutingMode> {
    using E = AssistantConversationRoutingMode;
    // These strings use underscores, unlike the camelCase ones of the three smaller tables around
    // it: `explicitAction` is "explicit_action", yet `confirmRequired` stays "confirmRequired".
    static constexpr std::array<std::pair<E, const char*>, 4> table{{{E::conversational, "conversational"},
                                                                     {E::conversationalWithTools, "conversational_with_tools"},
                                                                     {E::explicitAction, "explicit_action"},
                                                                     {E::researchArticle, "research_article"}}};
};
template <>
struct RawValueTable<AssistantActionResolvedFeature> {
    using E = AssistantActionResolvedFeature;
    static constexpr std::array<std::pair<E, const char*>, 8> table{{{E::notes, "notes"},
                                                                     {E::tasks, "tasks"},
                                                                     {E::reminders, "reminders"},
                                                                     {E::calendar, "calendar"},
                                                                     {E::workTimer, "workTimer"},
                                                                     {E::aiResearch, "aiResearch"},
                                                                     {E::meetings, "meetings"},
                                                                     {E::unknown, "unknown"}}};
};
template <>
struct RawValueTable<AssistantActionResultKind> {
    using E = AssistantActionResultKind;
    static constexpr std::array<std::pair<E, const char*>, 3> table{
        {{E::actionResult, "actionResult"}, {E::researchResult, "researchResult"}, {E::clarification, "clarification"}}};
};

struct AssistantActionRequest {
    // Drawn anew for a request built without an explicit id; a copy keeps the id of its source.
    QUuid id = freshRecordIdentifier();
    AssistantActionIntent intent = AssistantActionIntent::agentWorkflow;
    QString title;
    QString details;
    // Holds one value per key, so inserting a key again replaces the earlier value.
    QMap<QString, QString> payload;
    // Starts true, so skipping confirmation takes an explicit false. It is stored apart from
    // `executionMode`: setting one does not change the other.
    bool requiresConfirmation = true;
    std::optional<AssistantActionExecutionMode> executionMode;
    // Empty differs from `unknown`, which is a value with its own raw string.
    std::optional<AssistantActionResolvedFeature> resolvedFeature;
    std::optional<AssistantActionResultKind> resultKind;
    std::optional<AssistantFileOperationContext> fileOperation;  // of an agent file workflow
    std::optional<QString> clarificationPrompt;
    bool isPartial = false;  // details are missing; `clarificationPrompt` asks for them

    // A payload flag is set only when its value is exactly "true"; a missing key, "TRUE" or
    // "yes" is not set.
    bool payloadFlagIsSet(const QString& key) const;

    // Compares every member, `id` included: a copy equals its source, but two requests with the
    // same text and different ids are unequal.
    friend bool operator==(const AssistantActionRequest&, const AssistantActionRequest&) = default;
};

}  // namespace ploxen
