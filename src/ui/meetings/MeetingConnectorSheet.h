#pragma once

// The connector sheet of a meeting: the note sheet's machinery with the meeting's words, cyan,
// an event one day ahead and the request's title and body as they were when the chip was pressed.

#include "ui/meetings/MeetingScreenController.h"
#include "ui/notes/NoteConnectorActionSheetModel.h"

namespace ploxen {

NoteConnectorActionSheetModel* makeMeetingConnectorSheet(const MeetingConnectorActionRequest& request,
                                                         NoteConnectorActionSheetModel::Operations operations, Scheduler& scheduler,
                                                         std::function<void()> dismiss, QObject* parent);

}  // namespace ploxen
