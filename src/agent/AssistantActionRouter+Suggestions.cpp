// The follow-up chips under an assistant answer, read from the user's query alone (and the
// answer's sources for a report), with the request each chip sends back when tapped; and the
// subject of an article request, which the chips and the research actions share.

#include "agent/AssistantActionRouter.h"

#include "agent/AgentResearchSuggestions.h"

#include "platform/Regex.h"
#include "text/TextTools.h"

#include <initializer_list>

namespace ploxen {

namespace {

bool suggestionMentions(const QString& lowered, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (lowered.contains(QString::fromUtf8(word)))
            return true;
    return false;
}

bool mentionsResearch(const QString& lowered, const AssistantActionRouter::RoutingServices& services)
{
    for (const QString& phrase : services.researchPhrases)
        if (lowered.contains(phrase))
            return true;
    return suggestionMentions(lowered, {"article", "latest news", "paper"});
}

AssistantActionSuggestion chip(AssistantActionSuggestionType type, const char* title, QString prompt, AssistantActionExecutionMode mode)
{
    AssistantActionSuggestion suggestion;
    suggestion.id = QUuid::createUuid();
    suggestion.type = type;
    suggestion.title = QString::fromUtf8(title);
    suggestion.promptTemplate = std::move(prompt);
    suggestion.executionMode = mode;
    return suggestion;
}

// Whether the query names the user's calendar or diary by that word.
bool namesTheCalendar(const QString& lowered)
{
    static const Regex calendar(QStringLiteral(R"(\b(?:calendars?|diary|diaries)\b)"));
    return calendar.matches(lowered.left(AssistantActionRouter::kPatternTextCap));
}

// Whether the subject of the chips is the first source's title where that title only labels where
// the answer came from: a note's drawer ("Work"), a reminder's due time, "Dictation". A chip made
// of it would save the label, not what the answer said.
bool subjectIsASourceLabel(const QList<AssistantSourceReference>& sourceRefs)
{
    if (sourceRefs.isEmpty() || TextTools::graphemeCount(sourceRefs.first().title.trimmed()) <= 2)
        return false;
    switch (sourceRefs.first().sourceType) {
    case AssistantKnowledgeSourceType::note:
    case AssistantKnowledgeSourceType::reminder:
    case AssistantKnowledgeSourceType::dictation:
        return true;
    default:
        return false;
    }
}

struct EventPrompt {
    QString prompt;
    // The calendar read an event from the query itself.
    bool asked = false;
};

// The command a Create Event chip puts in the composer: the event as the user asked for it, in
// their words with the time they said ("create calendar task lunch with Anna tomorrow at noon");
// else the subject of the query, starting in an hour unless it names a time of its own. A query
// that names the calendar but no event the calendar could read gets none: its subject would be the
// asking itself ("I need a reminder in my calendar").
std::optional<EventPrompt> calendarEventPrompt(const QString& query, const QString& subject, bool fromSources,
                                               const AssistantActionRouter::RoutingServices& services)
{
    const QString prefix = QStringLiteral("create calendar task ");
    const Date now = services.now ? services.now() : Date::fromDateTime(QDateTime::currentDateTimeUtc());
    if (services.detectCalendarEvent) {
        if (const auto asked = services.detectCalendarEvent(query, now); asked && !asked->words.isEmpty())
            return EventPrompt{prefix + asked->words, true};
        if (!fromSources && namesTheCalendar(query.toLower()))
            return std::nullopt;
    }
    const bool namesTime = services.readEventWords && services.readEventWords(subject, now).start.has_value();
    return EventPrompt{prefix + subject + (namesTime ? QString() : QStringLiteral(" in 60 minutes"))};
}

}  // namespace

// The subjects are those of the research suggestions, so a chip and a research run agree on them.
QString AssistantActionRouter::normalizedArticleTopic(const QString& text)
{
    return AgentResearchSuggestions::normalizedArticleTopic(text);
}

QString AssistantActionRouter::conciseSuggestionSubject(const QString& query, const QList<AssistantSourceReference>& sourceRefs)
{
    return AgentResearchSuggestions::conciseSuggestionSubject(query, sourceRefs);
}

QString AssistantActionRouter::reportSuggestionTopic(const QString& query, const QList<AssistantSourceReference>& sourceRefs)
{
    const QString topic = normalizedArticleTopic(query);
    return TextTools::graphemeCount(topic) > 2 ? topic : conciseSuggestionSubject(query, sourceRefs);
}

QString AssistantActionRouter::researchSuggestionQuery(const QString& query, const RoutingServices& services)
{
    return AgentResearchSuggestions::researchSuggestionQuery(query, looksLikeArticleRequest(query, services));
}

QList<AssistantActionSuggestion> AssistantActionRouter::suggestInlineActions(const QString& query,
                                                                             const QList<AssistantSourceReference>& sourceRefs,
                                                                             const RoutingServices& services, const ReportOffer& canOfferReport)
{
    using T = AssistantActionSuggestionType;
    using M = AssistantActionExecutionMode;
    const QString lowered = query.toLower();
    const QString subject = conciseSuggestionSubject(query, sourceRefs);
    const std::optional<EventPrompt> event = calendarEventPrompt(query, subject, !sourceRefs.isEmpty(), services);
    const QString task = QStringLiteral("create task ") + subject;
    const QString note = QStringLiteral("note: ") + subject;
    const bool research = mentionsResearch(lowered, services);
    const bool anyKeyword = research || suggestionMentions(lowered, {"meeting", "calendar", "schedule", "task", "todo", "to do", "note",
                                                                     "remember", "shopping", "reminder"});

    // Under an answer from the user's notes, reminders or dictations the subject would be the
    // source's label: only an event the query itself names is offered of the chips that save one.
    const bool labelled = subjectIsASourceLabel(sourceRefs);
    QList<AssistantActionSuggestion> chips;
    // An event the calendar reads in the query is offered whatever it calls the calendar ("my diary").
    if (event && (event->asked || (!labelled && suggestionMentions(lowered, {"meeting", "calendar", "schedule"}))))
        chips.append(chip(T::createEvent, "Create Event", event->prompt, M::confirmRequired));
    if (!labelled && suggestionMentions(lowered, {"task", "todo", "to do"}))
        chips.append(chip(T::createTask, "Create Task", task, M::direct));
    if (!labelled && suggestionMentions(lowered, {"note", "remember", "shopping"}))
        chips.append(chip(T::addToNotes, "Add to Notes", note, M::direct));
    if (canOfferReport ? canOfferReport(lowered, sourceRefs) : AgentResearchSuggestions::canOfferCreateReportSuggestion(lowered, sourceRefs))
        chips.append(chip(T::createReport, "Create Report", reportSuggestionTopic(query, sourceRefs), M::direct));
    if (research)
        chips.append(chip(T::runResearch, "Run Research", researchSuggestionQuery(query, services), M::direct));
    // The fallback offers the calendar too, so it needs an event to offer.
    if (chips.isEmpty() && anyKeyword && event && !labelled)
        return {chip(T::createEvent, "Create Event", event->prompt, M::confirmRequired), chip(T::createTask, "Create Task", task, M::confirmRequired),
                chip(T::addToNotes, "Add to Notes", note, M::confirmRequired)};
    if (chips.size() > 4)
        chips.resize(4);
    return chips;
}

}  // namespace ploxen
