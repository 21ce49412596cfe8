#include "ui/window/PloxenViewType.h"

namespace ploxen::PloxenViewTypes {

namespace {

struct Section {
    PloxenViewType view;
    const char* id;
    const char* title;
    const char* icon;
};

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

std::optional<QStringList> howToSteps(PloxenViewType view, const QString& triggerKeyCaption)
{
    const auto steps = [&](const char* a, const char* b, const char* c) {
        QStringList out;
        for (const char* step : {a, b, c})
            out << QString::fromUtf8(step).replace(QStringLiteral("Fn"), triggerKeyCaption);
        return out;
    };
    switch (view) {
    case PloxenViewType::assistant:
        return steps("Open Assistant and click into the chat input.", "Type naturally or press Fn + Control to speak.", "Release to submit and continue in chat.");
    case PloxenViewType::notes:
        return steps("Press Fn + Control.", "Say note followed by your content.", "Release to save it in Notes.");
    case PloxenViewType::reminders:
        return steps("Press Fn + Control.", "Say remind me plus time and task.", "Release to schedule it.");
    case PloxenViewType::researchHistory:
        return steps("Press Fn + Control from anywhere.", "Ask your research question.", "Release and open the result in AI Research.");
    case PloxenViewType::workTimer:
        return steps("Press Fn + Control.", "Say start work timer plus what you are working on.", "Release to start tracking.");
    case PloxenViewType::meetings:
        return steps("Press Fn + Shift to start meeting recording immediately.", "Press Fn + Shift again to stop recording.", "Review transcript and summary in Meetings.");
    case PloxenViewType::home:
    case PloxenViewType::history:
    case PloxenViewType::dictionary:
        break;
    }
    return std::nullopt;
}

}  // namespace ploxen::PloxenViewTypes
