#include "agent/AgentLoopbackRoutes.h"

#include "platform/Unbound.h"
#include "platform/Log.h"
#include "platform/RawValues.h"

#include <QDateTime>
#include <QTextBoundaryFinder>

#include <cmath>
#include <limits>

namespace ploxen {

namespace {

const QString kLoopbackRoutesTag = QStringLiteral("[PloxenLocalAPI]");

QString loopbackUuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// A JSON number that is a whole number within 64 bits.
std::optional<qint64> loopbackWholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(d);
}

// A decimal with an optional sign, nothing else.
std::optional<qint64> loopbackDecimal(const QString& text)
{
    QString digits = text;
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        digits.remove(0, 1);
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return text.toLongLong();
}

bool isLegacyConnectorWriteEndpoint(const QString& method, const QString& path)
{
    static const QSet<QString> paths{
        QStringLiteral("/connectors/google/calendar/create"),
        QStringLiteral("/connectors/outlook/calendar/create"),
        QStringLiteral("/connectors/notion/page/create"),
        QStringLiteral("/connectors/deliver"),
    };
    return method == QLatin1String("POST") && paths.contains(path);
}

}  // namespace

AgentLoopbackRoutes::AgentLoopbackRoutes(Operations operations, TuskelAgentWorkspace workspace, QString home,
                                         AgentLoopbackUserRequests& userRequests, const Clock& clock)
    : ops_(std::move(operations))
    , workspace_(std::move(workspace))
    , home_(std::move(home))
    , userRequests_(userRequests)
    , clock_(clock)
{
}

AgentLoopbackResponse AgentLoopbackRoutes::unavailable(const QString& what)
{
    logUnbound(QStringLiteral("agent loopback route: ") + what);
    return AgentLoopbackResponse::error(503, what + QStringLiteral(" is not running."));
}

QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::route(AgentLoopbackRequest request)
{
    const QString& m = request.method;
    const QString& p = request.path;
    const bool get = m == QLatin1String("GET");
    const bool post = m == QLatin1String("POST");

    if (get && p == QLatin1String("/health"))
        co_return AgentLoopbackResponse{200, {{QStringLiteral("status"), QStringLiteral("ok")},
                                              {QStringLiteral("service"), QStringLiteral("tuskel-local-api")}}};
    if (get && p == QLatin1String("/knowledge/search"))
        co_return co_await knowledgeSearch(std::move(request));
    if (get && p == QLatin1String("/agent/files/list"))
        co_return filesList(request);
    if (get && p == QLatin1String("/agent/files/search"))
        co_return co_await filesSearch(std::move(request));
    if (get && p == QLatin1String("/agent/desktop/context"))
        co_return desktopContext();
    if (get && p == QLatin1String("/agent/desktop/finder-selection"))
        co_return desktopFinderSelection();
    if (get && p == QLatin1String("/agent/desktop/browser-page"))
        co_return co_await desktopBrowserPage();
    if (get && p == QLatin1String("/agent/desktop/selection"))
        co_return desktopSelection();
    if (get && p == QLatin1String("/agent/desktop/screen-text"))
        co_return co_await screenText();
    if (get && p == QLatin1String("/agent/desktop/clipboard"))
        co_return co_await clipboardRead();
    if (post && p == QLatin1String("/agent/desktop/clipboard"))
        co_return clipboardWrite(request);
    if (post && p == QLatin1String("/agent/images/ocr"))
        co_return co_await imageOCR(std::move(request));
    if (post && p == QLatin1String("/agent/files/create-folder"))
        co_return co_await filesCreateFolder(std::move(request));
    if (post && p == QLatin1String("/agent/files/move"))
        co_return co_await filesMove(std::move(request));
    if (post && p == QLatin1String("/agent/files/match"))
        co_return co_await filesMatch(std::move(request));
    if (post && p == QLatin1String("/agent/files/read"))
        co_return co_await filesRead(std::move(request));
    if (get && p == QLatin1String("/agent/files/undo"))
        co_return filesUndoable();
    if (post && p == QLatin1String("/agent/files/undo"))
        co_return co_await filesUndo(std::move(request));
    if (get && p == QLatin1String("/notes/list"))
        co_return notesList(request);
    if (post && p == QLatin1String("/notes/create"))
        co_return notesCreate(request);
    if (get && p == QLatin1String("/reminders/list"))
        co_return remindersList();
    if (post && p == QLatin1String("/reminders/create"))
        co_return remindersCreate(request);
    if (post && p == QLatin1String("/calendar/create"))
        co_return co_await calendarCreate(std::move(request));
    if (get && p == QLatin1String("/calendar/events"))
        co_return co_await calendarEvents();
    if (get && p == QLatin1String("/connectors/status"))
        co_return co_await connectorsStatus();
    if (post && p == QLatin1String("/connectors/session"))
        co_return co_await connectorSession(std::move(request));
    if (post && p == QLatin1String("/connectors/action"))
        co_return co_await connectorAction(std::move(request));
    if (post && p == QLatin1String("/agent/llm/v1/chat/completions"))
        co_return co_await chatCompletion(std::move(request));
    if ((get || post) && p == QLatin1String("/agent/web/search"))
        co_return co_await webSearch(std::move(request));
    if (isLegacyConnectorWriteEndpoint(m, p))
        co_return AgentLoopbackResponse{
            410,
            {{QStringLiteral("error"), QStringLiteral("Use /connectors/action with explicit confirmation for connector writes.")},
             {QStringLiteral("code"), QStringLiteral("CONNECTOR_LEGACY_WRITE_ENDPOINT_REMOVED")}}};
    co_return AgentLoopbackResponse::error(404, QStringLiteral("Not found: ") + m + QLatin1Char(' ') + p);
}

// --- Notes, reminders, calendar, memory ---

AgentLoopbackResponse AgentLoopbackRoutes::notesList(const AgentLoopbackRequest& request) const
{
    if (!ops_.notes)
        return unavailable(QStringLiteral("Notes"));
    // A negative limit lists nothing.
    const qint64 limit = std::max<qint64>(0, loopbackDecimal(request.query.value(QStringLiteral("limit"))).value_or(10));
    const QList<NoteEntry> notes = ops_.notes();
    QJsonArray items;
    for (qsizetype i = 0; i < notes.size() && i < limit; ++i) {
        const NoteEntry& note = notes[i];
        items.append(QJsonObject{{QStringLiteral("id"), loopbackUuidText(note.id)},
                                 {QStringLiteral("text"), note.text},
                                 {QStringLiteral("createdAt"), internetDate(note.createdAt)},
                                 {QStringLiteral("section"), toString(note.section)}});
    }
    return {200, {{QStringLiteral("notes"), items}, {QStringLiteral("total"), items.size()}}};
}

AgentLoopbackResponse AgentLoopbackRoutes::notesCreate(const AgentLoopbackRequest& request) const
{
    const std::optional<QString> text = request.bodyText(QStringLiteral("text"));
    if (!text)
        return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'text' field"));
    if (!ops_.addNote)
        return unavailable(QStringLiteral("Notes"));
    const std::optional<QUuid> id = ops_.addNote(*text);
    if (!id)
        return AgentLoopbackResponse::error(400, QStringLiteral("Failed to create note (empty text?)"));
    return {201, {{QStringLiteral("id"), loopbackUuidText(*id)}, {QStringLiteral("message"), QStringLiteral("Note created")}}};
}

AgentLoopbackResponse AgentLoopbackRoutes::remindersList() const
{
    if (!ops_.reminders)
        return unavailable(QStringLiteral("Reminders"));
    QJsonArray items;
    for (const ReminderEntry& reminder : ops_.reminders()) {
        QJsonObject item{{QStringLiteral("id"), loopbackUuidText(reminder.id)},
                         {QStringLiteral("text"), reminder.text},
                         {QStringLiteral("createdAt"), internetDate(reminder.createdAt)},
                         {QStringLiteral("dueAt"), internetDate(reminder.dueAt)}};
        if (reminder.recurrence) {
            item.insert(QStringLiteral("recurrenceMinutes"), static_cast<double>(reminder.recurrence->intervalMinutes()));
            item.insert(QStringLiteral("recurrenceLabel"), reminder.recurrence->label());
        }
        items.append(item);
    }
    return {200, {{QStringLiteral("reminders"), items}, {QStringLiteral("total"), items.size()}}};
}

AgentLoopbackResponse AgentLoopbackRoutes::remindersCreate(const AgentLoopbackRequest& request) const
{
    const std::optional<QString> text = request.bodyText(QStringLiteral("text"));
    if (!text)
        return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'text' field"));
    if (!ops_.addReminder || !ops_.reminders)
        return unavailable(QStringLiteral("Reminders"));
    const Date now = Date::fromDateTime(clock_.wallNow());
    std::optional<Date> due = parseInternetDate(request.body.value(QStringLiteral("dueAt")).toString());
    if (!due) {
        const std::optional<qint64> minutes = loopbackWholeNumber(request.body.value(QStringLiteral("inMinutes")));
        due = now.addingSeconds(minutes ? static_cast<double>(*minutes) * 60.0 : 1800.0);
    }
    std::optional<ReminderRecurrence> recurrence;
    if (const auto every = loopbackWholeNumber(request.body.value(QStringLiteral("recurrenceMinutes"))))
        recurrence = ReminderRecurrence::make(*every);

    if (ops_.addReminder(*text, *due, recurrence))
        return {201, {{QStringLiteral("message"), QStringLiteral("Reminder created")}}};
    // The store answers none for a reminder it already holds (same text, recurrence and due time
    // within a minute): that one is stored all the same. Anything else was refused.
    const QString wanted = text->trimmed();
    for (const ReminderEntry& existing : ops_.reminders()) {
        if (!existing.isDone && existing.text.compare(wanted, Qt::CaseInsensitive) == 0 && existing.recurrence == recurrence
            && std::fabs(existing.dueAt.secondsSince(*due)) < 60.0)
            return {201, {{QStringLiteral("message"), QStringLiteral("Reminder created")}}};
    }
    return AgentLoopbackResponse::error(400, QStringLiteral("Failed to create reminder (empty text or nobody signed in?)"));
}

QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::calendarCreate(AgentLoopbackRequest request) const
{
    const std::optional<QString> title = request.bodyText(QStringLiteral("title"));
    if (!title)
        co_return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'title' field"));
    if (!ops_.createCalendarEvent)
        co_return unavailable(QStringLiteral("The calendar"));
    const std::optional<Date> start = parseInternetDate(request.body.value(QStringLiteral("startDate")).toString());
    const std::optional<qint64> duration = loopbackWholeNumber(request.body.value(QStringLiteral("durationMinutes")));
    const QJsonValue notes = request.body.value(QStringLiteral("notes"));
    const Date startsAt = start.value_or(Date::fromDateTime(clock_.wallNow()).addingSeconds(3600));
    const int minutes =
        static_cast<int>(std::clamp<qint64>(duration.value_or(30), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    const std::optional<QString> eventNotes = notes.isString() ? std::optional<QString>(notes.toString()) : std::nullopt;
    const auto result = co_await ops_.createCalendarEvent(*title, startsAt, minutes, eventNotes);
    if (!result)
        co_return AgentLoopbackResponse::error(500, QStringLiteral("Failed to create event: ") + result.error());
    co_return AgentLoopbackResponse{
        201, {{QStringLiteral("message"), QStringLiteral("Calendar event created")}, {QStringLiteral("title"), *title}}};
}

QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::calendarEvents() const
{
    if (!ops_.searchKnowledge)
        co_return unavailable(QStringLiteral("The local memory index"));
    const QList<AssistantKnowledgeRecord> records = co_await ops_.searchKnowledge(QStringLiteral("meeting calendar event"), 10);
    QJsonArray events;
    for (const AssistantKnowledgeRecord& record : records) {
        if (record.sourceType != AssistantKnowledgeSourceType::meeting && record.sourceType != AssistantKnowledgeSourceType::connector)
            continue;
        // The index also returns recent records that match none of the words; those are no events.
        const QString text = (record.title + QLatin1Char(' ') + record.snippet).toLower();
        if (!text.contains(QLatin1String("meeting")) && !text.contains(QLatin1String("calendar")) && !text.contains(QLatin1String("event")))
            continue;
        events.append(QJsonObject{{QStringLiteral("title"), record.title},
                                  {QStringLiteral("snippet"), record.snippet},
                                  {QStringLiteral("timestamp"), internetDate(record.timestamp)}});
    }
    co_return AgentLoopbackResponse{200, {{QStringLiteral("events"), events}, {QStringLiteral("total"), events.size()}}};
}

QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::knowledgeSearch(AgentLoopbackRequest request) const
{
    const QString q = request.query.value(QStringLiteral("q"));
    if (q.isEmpty())
        co_return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'q' parameter"));
    if (!ops_.searchKnowledge)
        co_return unavailable(QStringLiteral("The local memory index"));
    const qint64 limit = loopbackDecimal(request.query.value(QStringLiteral("limit"), QStringLiteral("5"))).value_or(5);
    const QList<AssistantKnowledgeRecord> records =
        co_await ops_.searchKnowledge(q, static_cast<int>(std::clamp<qint64>(limit, 1, 1000)));
    QJsonArray results;
    for (const AssistantKnowledgeRecord& record : records) {
        results.append(QJsonObject{{QStringLiteral("title"), record.title},
                                   {QStringLiteral("snippet"), record.snippet},
                                   {QStringLiteral("sourceType"), rawValueOf(record.sourceType)},
                                   {QStringLiteral("timestamp"), internetDate(record.timestamp)},
                                   {QStringLiteral("confidence"), record.confidence}});
    }
    co_return AgentLoopbackResponse{200, {{QStringLiteral("results"), results}, {QStringLiteral("total"), results.size()}}};
}

// --- The model and the web, for the runtime's agent loop ---

QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::chatCompletion(AgentLoopbackRequest request) const
{
    const QJsonValue messages = request.body.value(QStringLiteral("messages"));
    if (!messages.isArray() || messages.toArray().isEmpty())
        co_return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'messages' array"));
    for (const QJsonValue& message : messages.toArray()) {
        const QJsonObject object = message.toObject();
        if (!message.isObject() || !object.value(QStringLiteral("role")).isString() || !object.value(QStringLiteral("content")).isString())
            co_return AgentLoopbackResponse::error(400, QStringLiteral("Each message needs a 'role' and a 'content' text"));
    }
    if (!ops_.chatCompletion)
        co_return unavailable(QStringLiteral("The agent's model"));
    auto result = co_await ops_.chatCompletion(request.body);
    if (!result)
        co_return result.error();
    co_return AgentLoopbackResponse{200, result.value()};
}

QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::webSearch(AgentLoopbackRequest request) const
{
    QString q = request.query.value(QStringLiteral("q"));
    if (const auto fromBody = request.bodyText(QStringLiteral("query")))
        q = *fromBody;
    q = q.trimmed();
    if (q.isEmpty())
        co_return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'q' parameter"));
    if (!ops_.webSearch)
        co_return unavailable(QStringLiteral("Web search"));
    qint64 limit = loopbackDecimal(request.query.value(QStringLiteral("limit"))).value_or(8);
    if (const auto fromBody = loopbackWholeNumber(request.body.value(QStringLiteral("limit"))))
        limit = *fromBody;
    auto result = co_await ops_.webSearch(q, static_cast<int>(std::clamp<qint64>(limit, 1, 20)));
    if (!result)
        co_return result.error();
    co_return AgentLoopbackResponse{200, {{QStringLiteral("query"), q},
                                          {QStringLiteral("results"), result.value()},
                                          {QStringLiteral("total"), result.value().size()}}};
}

// --- Shared rules ---

std::optional<AgentLoopbackResponse> AgentLoopbackRoutes::confirmationMissing(const AgentLoopbackRequest& request,
                                                                              const QSet<QString>& tools) const
{
    const QJsonValue id = request.body.value(QStringLiteral("confirmedActionId"));
    if (userRequests_.confirms(id.isString() ? std::optional<QString>(id.toString()) : std::nullopt, tools))
        return std::nullopt;
    return confirmationRefusal();
}

AgentLoopbackResponse AgentLoopbackRoutes::confirmationRefusal()
{
    return AgentLoopbackResponse{
        409, {{QStringLiteral("error"), QStringLiteral("This change waits for your confirmation in Ploxen.")},
              {QStringLiteral("code"), QStringLiteral("CONFIRMATION_REQUIRED")}}};
}

const QSet<QString>& AgentLoopbackRoutes::moveTools()
{
    static const QSet<QString> tools{QStringLiteral("move_file"), QStringLiteral("rename_file"), QStringLiteral("batch_move_files")};
    return tools;
}

const QSet<QString>& AgentLoopbackRoutes::createFolderTools()
{
    static const QSet<QString> tools{QStringLiteral("create_folder")};
    return tools;
}

const QSet<QString>& AgentLoopbackRoutes::undoTools()
{
    static const QSet<QString> tools{QStringLiteral("undo_file_operation")};
    return tools;
}

const QSet<QString>& AgentLoopbackRoutes::clipboardWriteTools()
{
    static const QSet<QString> tools{QStringLiteral("set_clipboard")};
    return tools;
}

std::pair<int, int> AgentLoopbackRoutes::plainTextMetrics(const QString& text)
{
    const auto isLineBreak = [](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
    };
    int lines = 0;
    int words = 0;
    bool inLine = false;
    bool inWord = false;
    for (const QChar c : text) {
        const bool lineBreak = isLineBreak(c);
        const bool space = lineBreak || c.isSpace();
        if (lineBreak)
            inLine = false;
        else if (!inLine) {
            inLine = true;
            ++lines;
        }
        if (space)
            inWord = false;
        else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return {std::max(lines, 1), words};
}

std::optional<Date> AgentLoopbackRoutes::parseInternetDate(const QString& text)
{
    // yyyy-MM-ddTHH:mm:ss followed by Z or ±hh:mm, exactly.
    const auto digitsAt = [&](int from, int count) {
        for (int i = from; i < from + count; ++i) {
            if (i >= text.size() || !text[i].isDigit() || text[i].unicode() > 0x7F)
                return false;
        }
        return true;
    };
    if (text.size() < 20 || !digitsAt(0, 4) || text[4] != QLatin1Char('-') || !digitsAt(5, 2) || text[7] != QLatin1Char('-')
        || !digitsAt(8, 2) || (text[10] != QLatin1Char('T') && text[10] != QLatin1Char('t')) || !digitsAt(11, 2)
        || text[13] != QLatin1Char(':') || !digitsAt(14, 2) || text[16] != QLatin1Char(':') || !digitsAt(17, 2))
        return std::nullopt;
    const QString zone = text.mid(19);
    const bool utc = zone == QLatin1String("Z") || zone == QLatin1String("z");
    const bool offset = zone.size() == 6 && (zone[0] == QLatin1Char('+') || zone[0] == QLatin1Char('-')) && digitsAt(20, 2)
                        && zone[3] == QLatin1Char(':') && digitsAt(23, 2);
    if (!utc && !offset)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text.left(19) + (utc ? QStringLiteral("Z") : zone), Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return Date::fromDateTime(parsed);
}

QString AgentLoopbackRoutes::internetDate(Date date)
{
    QDateTime utc = date.toDateTime().toUTC();
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

int AgentLoopbackRoutes::characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString AgentLoopbackRoutes::firstCharacters(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    qsizetype end = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
        ++taken;
    }
    return text.left(end);
}

}  // namespace ploxen
