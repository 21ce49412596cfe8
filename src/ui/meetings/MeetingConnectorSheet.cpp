#include "ui/meetings/MeetingConnectorSheet.h"

namespace ploxen {

NoteConnectorActionSheetModel* makeMeetingConnectorSheet(const MeetingConnectorActionRequest& request,
                                                         NoteConnectorActionSheetModel::Operations operations, Scheduler& scheduler,
                                                         std::function<void()> dismiss, QObject* parent)
{
    NoteConnectorActionKind kind = NoteConnectorActionKind::notion;
    switch (request.kind) {
    case MeetingConnectorActionKind::notion: kind = NoteConnectorActionKind::notion; break;
    case MeetingConnectorActionKind::slack: kind = NoteConnectorActionKind::slack; break;
    case MeetingConnectorActionKind::calendar: kind = NoteConnectorActionKind::calendar; break;
    }
    NoteConnectorActionSheetModel::Variant variant;
    variant.notionTitle = QStringLiteral("Send summary to Notion");
    variant.calendarTitle = QStringLiteral("Schedule follow-up");
    variant.tint = QStringLiteral("cyan");
    variant.notionHint = QStringLiteral("Ploxen asks every time so summaries go to the right place.");
    variant.eventStartOffsetSeconds = 86400;
    variant.payload = std::make_pair(request.title, request.body);
    variant.successWords = {QStringLiteral("sent"), QStringLiteral("synced"), QStringLiteral("created")};
    variant.eventTitle = request.title.isEmpty() ? QStringLiteral("Meeting follow-up") : request.title;
    NoteConnectorActionRequest sheetRequest{request.id, kind, NoteEntry{}};
    sheetRequest.note.text = request.body;
    NoteConnectorActionSheetModel::Services services{std::move(operations), scheduler, [body = request.body] { return body; }, std::move(dismiss),
                                                     std::move(variant)};
    return new NoteConnectorActionSheetModel(std::move(sheetRequest), std::move(services), parent);
}

}  // namespace ploxen
