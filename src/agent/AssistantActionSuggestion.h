#pragma once

// What an answer offers besides its text: follow-up chips, and compact lists of notes and
// reminders shown as rows. Stored with the chat message; JSON form in
// agent/AssistantPayloadCoding.h.

#include "agent/AssistantActionRequest.h"
#include "platform/RawValues.h"
#include "platform/RecordIdentifier.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

namespace ploxen {

enum class AssistantActionSuggestionType { createEvent, createReminder, createTask, addToNotes, createReport, runResearch, openSource, openWorkspaceDocument };
enum class AssistantStructuredResultKind { notes, reminders, mixed };
enum class AssistantStructuredResultRowKind { note, reminder };
enum class AssistantStructuredResultRowAction { edit, remove, copy, duplicate, openInEditor };

template <>
struct RawValueTable<AssistantActionSuggestionType> {
    using E = AssistantActionSuggestionType;
    static constexpr std::array<std::pair<E, const char*>, 8> table{{{E::createEvent, "createEvent"},
                                                                     {E::createReminder, "createReminder"},
                                                                     {E::createTask, "createTask"},
                                                                     {E::addToNotes, "addToNotes"},
                                                                     {E::createReport, "createReport"},
                                                                     {E::runResearch, "runResearch"},
                                                                     {E::openSource, "openSource"},
                                                                     {E::openWorkspaceDocument, "openWorkspaceDocument"}}};
};
template <>
struct RawValueTable<AssistantStructuredResultKind> {
    using E = AssistantStructuredResultKind;
    static constexpr std::array<std::pair<E, const char*>, 3> table{{{E::notes, "notes"}, {E::reminders, "reminders"}, {E::mixed, "mixed"}}};
};
template <>
struct RawValueTable<AssistantStructuredResultRowKind> {
    using E = AssistantStructuredResultRowKind;
    static constexpr std::array<std::pair<E, const char*>, 2> table{{{E::note, "note"}, {E::reminder, "reminder"}}};
};
// `remove` is the case "delete" (a C++ keyword).
template <>
struct RawValueTable<AssistantStructuredResultRowAction> {
    using E = AssistantStructuredResultRowAction;
    static constexpr std::array<std::pair<E, const char*>, 5> table{
        {{E::edit, "edit"}, {E::remove, "delete"}, {E::copy, "copy"}, {E::duplicate, "duplicate"}, {E::openInEditor, "openInEditor"}}};
};

struct AssistantActionSuggestion {
    QUuid id = freshRecordIdentifier();
    AssistantActionSuggestionType type = AssistantActionSuggestionType::createTask;
    QString title;
    QString promptTemplate;  // the request the chip issues, or puts into the composer
    std::optional<QString> sourceRef;
    std::optional<AssistantActionExecutionMode> executionMode;

    // Events and reminders go to the composer for the user to edit before they run.
    bool prefersComposerDraftBeforeExecution() const
    {
        return type == AssistantActionSuggestionType::createEvent || type == AssistantActionSuggestionType::createReminder;
    }
    // A chip that opens a summary-workspace document, run directly.
    static AssistantActionSuggestion openWorkspaceDocument(QString title, QString promptTemplate, const QUuid& documentID);

    friend bool operator==(const AssistantActionSuggestion&, const AssistantActionSuggestion&) = default;
};

struct AssistantStructuredResultRow {
    QUuid id = freshRecordIdentifier();
    AssistantStructuredResultRowKind kind = AssistantStructuredResultRowKind::note;
    QUuid sourceId;  // the note or reminder shown
    QString title;
    QString body;
    std::optional<QString> secondaryText;
    std::optional<bool> isDone;  // reminders only
    friend bool operator==(const AssistantStructuredResultRow&, const AssistantStructuredResultRow&) = default;
};

struct AssistantStructuredResultPayload {
    QString title;
    AssistantStructuredResultKind kind = AssistantStructuredResultKind::notes;
    QList<AssistantStructuredResultRow> rows;
    std::optional<QString> footer;
    friend bool operator==(const AssistantStructuredResultPayload&, const AssistantStructuredResultPayload&) = default;
};

}  // namespace ploxen
