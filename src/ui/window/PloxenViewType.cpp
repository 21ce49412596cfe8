/*
 * Answers questions about a section from one constant table: its title, symbol and identifier are
 * looked up by position, and the way back from a title or an identifier is a search through the
 * same rows. The how-to steps are built apart from the table, on each call, because they carry the
 * captions of the current shortcuts.
 */
#include "ui/window/PloxenViewType.h"

#include "settings/ShortcutCaptions.h"

namespace ploxen::PloxenViewTypes {

namespace {

struct Section {
    PloxenViewType view;
    const char* id;
    const char* title;
    const char* icon;
};

// Rows must stand in the order of the enum, because sectionOf uses the enum's number as the index:
// reminders is 4 and so reads the fifth row. A section added to the enum without its row here, or
// put in another place, would read a wrong row or past the end.
constexpr Section kSections[] = {
    {PloxenViewType::home, "home", "Home", "house"},
    {PloxenViewType::assistant, "assistant", "Assistant", "bubble.left.and.text.bubble.right"},
    {PloxenViewType::history, "history", "History", "clock"},
    {PloxenViewType::notes, "notes", "Notes", "note.text"},
    {PloxenViewType::reminders, "reminders", "Reminders", "bell"},
    {PloxenViewType::researchHistory, "researchHistory", "AI Research", "sparkles.rectangle.stack"},
    {PloxenViewType::workTimer, "workTimer", "Work Timer", "timer"},
    {PloxenViewType::meetings, "meetings", "Meetings", "mic.circle"},
    {PloxenViewType::dictionary, "dictionary", "Dictionary", "square.stack"},
};

const Section& sectionOf(PloxenViewType view)
{
    return kSections[static_cast<int>(view)];
}

}  // namespace

QString rawValue(PloxenViewType view)
{
    return QString::fromLatin1(sectionOf(view).title);
}

std::optional<PloxenViewType> fromRawValue(const QString& title)
{
    // Compares exactly, so "notes" finds nothing here while "Notes" does; fromId is the one that
    // takes "notes".
    for (const Section& section : kSections) {
        if (title == QLatin1StringView(section.title))
            return section.view;
    }
    return std::nullopt;
}

QString icon(PloxenViewType view)
{
    return QString::fromLatin1(sectionOf(view).icon);
}

QString id(PloxenViewType view)
{
    return QString::fromLatin1(sectionOf(view).id);
}

std::optional<PloxenViewType> fromId(const QString& id)
{
    for (const Section& section : kSections) {
        if (id == QLatin1StringView(section.id))
            return section.view;
    }
    return std::nullopt;
}

// Captions are read anew on every call, so text built earlier keeps the old key names after a
// binding changes.
std::optional<QStringList> howToSteps(PloxenViewType view)
{
    const QString command = ShortcutCaptions::action(ShortcutAction::aiCommandMode);
    const QString meeting = ShortcutCaptions::action(ShortcutAction::meetingMode);
    const auto steps = [](const QString& a, const QString& b, const QString& c) { return QStringList{a, b, c}; };
    // Names every section and has no default, which lets a compiler that checks switches point out
    // a section added later.
    switch (view) {
    case PloxenViewType::assistant:
        return steps(QStringLiteral("Open Assistant and click into the chat input."),
                     QStringLiteral("Type naturally or press %1 to speak.").arg(command), QStringLiteral("Release to submit and continue in chat."));
    case PloxenViewType::notes:
        return steps(QStringLiteral("Press %1.").arg(command), QStringLiteral("Say note followed by your content."),
                     QStringLiteral("Release to save it in Notes."));
    case PloxenViewType::reminders:
        return steps(QStringLiteral("Press %1.").arg(command), QStringLiteral("Say remind me plus time and task."),
                     QStringLiteral("Release to schedule it."));
    case PloxenViewType::researchHistory:
        return steps(QStringLiteral("Press %1 from anywhere.").arg(command), QStringLiteral("Ask your research question."),
                     QStringLiteral("Release and open the result in AI Research."));
    case PloxenViewType::workTimer:
        return steps(QStringLiteral("Press %1.").arg(command), QStringLiteral("Say start work timer plus what you are working on."),
                     QStringLiteral("Release to start tracking."));
    case PloxenViewType::meetings:
        // The same shortcut starts and stops a recording, so its caption goes into two steps; the
        // other sections use the command shortcut once.
        return steps(QStringLiteral("Press %1 to start meeting recording immediately.").arg(meeting),
                     QStringLiteral("Press %1 again to stop recording.").arg(meeting), QStringLiteral("Review transcript and summary in Meetings."));
    case PloxenViewType::home:
    case PloxenViewType::history:
    case PloxenViewType::dictionary:
        break;
    }
    return std::nullopt;
}

}  // namespace ploxen::PloxenViewTypes
