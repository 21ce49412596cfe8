/*
 * Holds the state behind a sheet that sends a note to Notion, Slack or a calendar, and runs the
 * connector calls through a set of replaceable callbacks. Opening it starts a connection check;
 * the answer either loads the destinations, leaves a status line or lets the sheet offer a browser
 * sign-in. Answers arrive later, so each callback holds a weak pointer to the model and returns
 * when the sheet is gone. The busy flags keep a step from starting twice, and a change to what the
 * sheet shows is announced through the one changed signal.
 */
#include "ui/notes/NoteConnectorActionSheetModel.h"

#include "assistant/ConnectorManager.h"
#include "platform/Unbound.h"
#include "platform/Async.h"
#include "text/TextTools.h"

#include <QRegularExpression>
#include <QVariantMap>

#include <algorithm>
#include <memory>

namespace ploxen {

namespace {

using Provider = AssistantConnectorProvider;
using Kind = NoteConnectorActionKind;

// The order counts: connectedCalendarProviders keeps it, so with both connected Google is the
// first and becomes the calendar chosen on opening.
const QList<Provider>& calendarProviders()
{
    static const QList<Provider> providers{Provider::googleCalendar, Provider::outlookCalendar};
    return providers;
}

// What the sheet says for `provider` without a connector manager bound, as a delivery result.
ConnectorDeliveryResult unavailable(Provider provider)
{
    logUnbound(QStringLiteral("note connector sheet operations"));
    return {ConnectorDeliveryResult::Kind::unavailable,
            AssistantConnectorProviders::displayName(provider) + QStringLiteral(" could not be reached.")};
}

// Runs `task` and hands its value to `done`, unless the manager is gone by then.
template <typename T, typename Done>
void answerWhenDone(ConnectorManager* manager, QCoro::Task<T> task, Done done, const char* label)
{
    // The coroutine gets its pointer, task and reply as parameters, not captures: parameters are
    // moved into the coroutine's frame, while captures would die with the temporary lambda at the
    // first suspension.
    startDetached(
        [](QPointer<ConnectorManager> alive, QCoro::Task<T> running, Done reply) -> QCoro::Task<void> {
            T value = co_await std::move(running);
            // The manager is checked after the wait, because it can be destroyed while the task
            // runs; the reply is then dropped, not called with a failure.
            if (alive)
                reply(std::move(value));
        }(QPointer<ConnectorManager>(manager), std::move(task), std::move(done)),
        QString::fromLatin1(label));
}

// The options of a listing, or nothing when they could not be loaded.
std::optional<QList<ConnectorPickerOption>> loadedOptions(const ConnectorOptionsResult& result)
{
    // Keeps a failed listing apart from an empty one: nothing means it could not be loaded, an
    // empty list means there was nothing to find, and optionsLoaded words the two differently.
    if (!result)
        return std::nullopt;
    return result.value();
}

}  // namespace

// Binds each operation to the manager by plain pointer, so the manager must outlive the returned
// operations. The guard in answerWhenDone covers just the answer of a call already running, not a
// new call made after the manager is gone.
NoteConnectorActionSheetModel::Operations NoteConnectorActionSheetModel::Operations::over(ConnectorManager& manager, Scheduler& scheduler)
{
    Q_UNUSED(scheduler);
    ConnectorManager* m = &manager;
    Operations ops;
    ops.isConnected = [m](Provider p) { return m->state(p).isConnected(); };
    ops.canConnect = [m] { return m->canConnect(); };
    ops.refreshStatesFromCloud = [m](Done<bool> done) {
        // Without a backend there is no state to read, so this answers true at once, within the
        // call. The sheet then asks canConnect itself and shows the sentence for an unreachable
        // connector instead of a failed check.
        if (!m->canConnect()) {
            done(true);
            return;
        }
        answerWhenDone(m, m->refreshStatesFromCloud(), std::move(done), "connector sheet refresh");
    };
    ops.connectResult = [m](Provider p, Done<ConnectorConnectResult> done) { answerWhenDone(m, m->connectResult(p), std::move(done), "connector sheet connect"); };
    ops.pollConnectionAfterBrowserAuth = [m](Provider p, Done<bool> done) {
        answerWhenDone(m, m->pollConnectionAfterBrowserAuth(p), std::move(done), "connector sheet sign-in wait");
    };
    ops.searchNotionDestinations = [m](QString query, int limit, Done<std::optional<QList<ConnectorPickerOption>>> done) {
        answerWhenDone(m, m->searchNotionDestinations(std::move(query), limit),
                       [done = std::move(done)](const ConnectorOptionsResult& result) { done(loadedOptions(result)); }, "connector sheet Notion search");
    };
    ops.listSlackChannels = [m](int limit, Done<std::optional<QList<ConnectorPickerOption>>> done) {
        answerWhenDone(m, m->listSlackChannels(limit),
                       [done = std::move(done)](const ConnectorOptionsResult& result) { done(loadedOptions(result)); }, "connector sheet Slack channels");
    };
    // The deliveries write into the user's account; the sheet calls them only from the user's
    // press of its submit button, and names that press with `nonce`.
    ops.deliverNote = [m](QString title, QString body, QString destination, QString nonce, Done<ConnectorDeliveryResult> done) {
        answerWhenDone(m, m->deliverNote(Provider::notion, ConnectorNotePayload{std::move(title), std::move(body)}, std::move(destination), std::move(nonce)),
                       std::move(done), "connector sheet Notion page");
    };
    ops.sendSlackMessage = [m](QString channel, QString text, QString nonce, Done<ConnectorDeliveryResult> done) {
        answerWhenDone(m, m->sendSlackMessage(std::move(channel), std::move(text), std::nullopt, std::move(nonce)), std::move(done),
                       "connector sheet Slack message");
    };
    ops.deliverCalendarEvent = [m](Provider p, QString title, QDateTime start, QDateTime end, QString notes, QString nonce,
                                   Done<ConnectorDeliveryResult> done) {
        answerWhenDone(m, m->deliverCalendarEvent(p, ConnectorCalendarEventPayload{std::move(title), std::move(start), std::move(end), std::move(notes)},
                                                  std::move(nonce)),
                       std::move(done), "connector sheet calendar event");
    };
    return ops;
}

// The start is computed from s_, not from the services parameter, which has been moved from by
// then; this relies on s_ being declared before eventStart_. With the default offset of 3600
// seconds a sheet made at 14:20 proposes 15:20.
NoteConnectorActionSheetModel::NoteConnectorActionSheetModel(NoteConnectorActionRequest request, Services services, QObject* parent)
    : QObject(parent)
    , request_(std::move(request))
    , s_(std::move(services))
    , eventStart_(s_.scheduler.clock().wallNow().addSecs(s_.variant.eventStartOffsetSeconds))
{
}

// A payload's own title takes precedence, so the line under the header names what will be sent
// rather than the note behind it.
QString NoteConnectorActionSheetModel::subtitle() const
{
    return s_.variant.payload ? s_.variant.payload->first : noteTitle();
}

// Trimming first skips blank lines at the top, so "\n\n Plan \nmore" gives "Plan". The cut counts
// graphemes, not UTF-16 units, so an emoji or accented letter at the limit is not split in half.
QString NoteConnectorActionSheetModel::noteTitle(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QString first = trimmed.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n"))).value(0).trimmed();
    if (first.isEmpty())
        return QStringLiteral("Ploxen note");
    return TextTools::graphemes(first).mid(0, 80).join(QString());
}

namespace {

// What differs between the three kinds of request.
struct KindLook {
    // These go through fromLatin1, so they must stay within Latin-1. The name is the kind that the
    // QML side reads through the kind property.
    const char* name;
    const char* title;
    const char* symbol;
    const char* submit;
};

// The table's entries are static, so the returned reference stays valid. Any kind other than
// notion and slack gets the calendar entry, so a new kind needs its own case here.
const KindLook& look(Kind kind)
{
    static const KindLook notion{"notion", "Send to Notion", "doc.text", "Create page"};
    static const KindLook slack{"slack", "Share to Slack", "bubble.left.and.bubble.right", "Send message"};
    static const KindLook calendar{"calendar", "Create calendar event", "calendar.badge.plus", "Create event"};
    return kind == Kind::notion ? notion : (kind == Kind::slack ? slack : calendar);
}

}  // namespace

QString NoteConnectorActionSheetModel::kindText() const
{
    return QString::fromLatin1(look(request_.kind).name);
}

QString NoteConnectorActionSheetModel::headerTitle() const
{
    // The variant can rename the Notion and calendar sheets but has no Slack title, so Slack falls
    // through to the fixed table.
    switch (request_.kind) {
    case Kind::notion: return s_.variant.notionTitle;
    case Kind::calendar: return s_.variant.calendarTitle;
    case Kind::slack: break;
    }
    return QString::fromLatin1(look(request_.kind).title);
}

QString NoteConnectorActionSheetModel::kindSymbol() const
{
    return QString::fromLatin1(look(request_.kind).symbol);
}

// --- Fields --------------------------------------------------------------------------------------

QString NoteConnectorActionSheetModel::destinationText() const
{
    return request_.kind == Kind::slack ? slackChannel_ : notionDestination_;
}

// Edits the field of the request's kind and drops the picked option once the text no longer
// matches it. Having picked "Roadmap", typing "Roadmap 2" clears the pick, and submit then sends
// the typed text instead of the option's value.
void NoteConnectorActionSheetModel::setDestinationText(const QString& text)
{
    const bool slack = request_.kind == Kind::slack;
    QString& field = slack ? slackChannel_ : notionDestination_;
    if (field == text)
        return;
    field = text;
    // Typing keeps the picked value only while the text is still the picked option's title: typed
    // as another option's title, the field would show one destination and send another.
    const QList<ConnectorPickerOption>& options = slack ? slackOptions_ : notionOptions_;
    std::optional<QString>& selected = slack ? selectedSlack_ : selectedNotion_;
    if (selected && std::none_of(options.begin(), options.end(), [&](const ConnectorPickerOption& o) {
            return o.value == *selected && o.title == text;
        }))
        selected.reset();
    Q_EMIT changed();
}

// The value to send for the picked option, as opposed to its title in the field; nothing while the
// destination is just typed text.
std::optional<QString> NoteConnectorActionSheetModel::selectedValue() const
{
    return request_.kind == Kind::slack ? selectedSlack_ : selectedNotion_;
}

QVariantList NoteConnectorActionSheetModel::optionRows() const
{
    const QList<ConnectorPickerOption>& options = request_.kind == Kind::slack ? slackOptions_ : notionOptions_;
    const std::optional<QString> selected = selectedValue();
    QVariantList out;
    // The list is cut for display alone: a Slack load may hold 20 options and show 5, while
    // chooseOption and setDestinationText still search the full list.
    for (const ConnectorPickerOption& option : options.mid(0, kShownOptions))
        out.append(QVariantMap{{QStringLiteral("id"), option.id},
                               {QStringLiteral("title"), option.title},
                               {QStringLiteral("subtitle"), option.subtitle.value_or(QString())},
                               {QStringLiteral("selected"), selected && *selected == option.value}});
    return out;
}

// Sets title and value together, so the field shows the destination that will be sent. An id that
// is not in the list, for instance from rows shown before a reload, changes nothing.
void NoteConnectorActionSheetModel::chooseOption(const QString& optionId)
{
    const bool slack = request_.kind == Kind::slack;
    const QList<ConnectorPickerOption>& options = slack ? slackOptions_ : notionOptions_;
    for (const ConnectorPickerOption& option : options) {
        if (option.id != optionId)
            continue;
        (slack ? slackChannel_ : notionDestination_) = option.title;
        (slack ? selectedSlack_ : selectedNotion_) = option.value;
        Q_EMIT changed();
        return;
    }
}

bool NoteConnectorActionSheetModel::isLoadingOptions() const
{
    return request_.kind == Kind::slack ? loadingSlack_ : loadingNotion_;
}

QString NoteConnectorActionSheetModel::loadButtonTitle() const
{
    if (request_.kind == Kind::slack)
        return loadingSlack_ ? QStringLiteral("Loading") : QStringLiteral("Channels");
    return loadingNotion_ ? QStringLiteral("Finding") : QStringLiteral("Find");
}

// Asks the connector states anew on each call instead of caching them, so the result can differ
// before and after a check or a sign-in. Indexes into it hold only for the current states.
QList<AssistantConnectorProvider> NoteConnectorActionSheetModel::connectedCalendarProviders() const
{
    QList<Provider> out;
    for (const Provider p : calendarProviders()) {
        if (isConnected(p))
            out.append(p);
    }
    return out;
}

QStringList NoteConnectorActionSheetModel::calendarProviderNames() const
{
    QStringList out;
    for (const Provider p : connectedCalendarProviders())
        out.append(AssistantConnectorProviders::displayName(p));
    return out;
}

// Gives -1 when the chosen calendar is not connected, since indexOf finds nothing; the setter
// ignores such an index.
int NoteConnectorActionSheetModel::selectedCalendarIndex() const
{
    return int(connectedCalendarProviders().indexOf(selectedCalendar_));
}

void NoteConnectorActionSheetModel::setSelectedCalendarIndex(int index)
{
    const QList<Provider> connected = connectedCalendarProviders();
    if (index < 0 || index >= connected.size() || connected[index] == selectedCalendar_)
        return;
    selectedCalendar_ = connected[index];
    Q_EMIT changed();
}

void NoteConnectorActionSheetModel::setEventTitle(const QString& title)
{
    if (eventTitle_ == title)
        return;
    eventTitle_ = title;
    Q_EMIT changed();
}

// An invalid date is refused here, so neither the field nor the delivery can replace a good start
// with one that has no time.
void NoteConnectorActionSheetModel::setEventStart(const QDateTime& start)
{
    if (eventStart_ == start || !start.isValid())
        return;
    eventStart_ = start;
    Q_EMIT changed();
}

// Converted to local time because setEventStartText parses the text as local time; both must use
// the same pattern for the text to read back.
QString NoteConnectorActionSheetModel::eventStartText() const
{
    return eventStart_.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Text such as "2025-02-30 10:00" parses as invalid and leaves the start alone. A valid text sets
// the seconds to zero, as the pattern has none.
void NoteConnectorActionSheetModel::setEventStartText(const QString& text)
{
    const QDateTime parsed = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm"));
    if (parsed.isValid())
        setEventStart(parsed);
    else
        Q_EMIT changed();  // the field shows the start again
}

// Integer division rounds down to a quarter of an hour before the clamp: 50 becomes 45, 10 becomes
// 0 and then 15, and 200 becomes 195 and then 180.
void NoteConnectorActionSheetModel::setDurationMinutes(int minutes)
{
    const int stepped = std::clamp(minutes / 15 * 15, 15, 180);
    if (duration_ == stepped)
        return;
    duration_ = stepped;
    Q_EMIT changed();
}

// --- Readiness and footer ------------------------------------------------------------------------

bool NoteConnectorActionSheetModel::providerReady() const
{
    // While the states are being re-read the stored ones may be out of date, so nothing counts as
    // ready until the answer is in.
    if (refreshing_)
        return false;
    switch (request_.kind) {
    case Kind::notion: return isConnected(Provider::notion);
    case Kind::slack: return isConnected(Provider::slack);
    // One connected calendar is not enough: it has to be the chosen one, as that is where submit
    // sends the event.
    case Kind::calendar: return connectedCalendarProviders().contains(selectedCalendar_);
    }
    return false;
}

// A calendar event needs a title and a ready provider. For the other kinds a picked value takes
// precedence over the text in the field, as in submit, and blanks alone do not count as a
// destination.
bool NoteConnectorActionSheetModel::canSubmit() const
{
    if (request_.kind == Kind::calendar)
        return !eventTitle_.trimmed().isEmpty() && providerReady();
    return !selectedValue().value_or(destinationText()).trimmed().isEmpty();
}

QString NoteConnectorActionSheetModel::submitTitle() const
{
    return submitting_ ? QStringLiteral("Working") : QString::fromLatin1(look(request_.kind).submit);
}

QString NoteConnectorActionSheetModel::footerMode() const
{
    // Checked before providerReady, which is false during the check too; otherwise the connect
    // buttons would flash up on each opening.
    if (refreshing_)
        return QStringLiteral("checking");
    return providerReady() ? QStringLiteral("submit") : QStringLiteral("connect");
}

QVariantList NoteConnectorActionSheetModel::connectButtons() const
{
    QList<Provider> providers;
    switch (request_.kind) {
    case Kind::notion: providers = {Provider::notion}; break;
    case Kind::slack: providers = {Provider::slack}; break;
    case Kind::calendar:
        // With no calendar connected both are offered; once one is, just the chosen calendar gets
        // a button.
        providers = connectedCalendarProviders().isEmpty() ? calendarProviders() : QList<Provider>{selectedCalendar_};
        break;
    }
    QVariantList out;
    for (const Provider p : providers) {
        const bool opening = connecting_ == p;
        out.append(QVariantMap{{QStringLiteral("id"), AssistantConnectorProviders::id(p)},
                               {QStringLiteral("title"), opening ? QStringLiteral("Opening")
                                                                 : QStringLiteral("Connect ") + AssistantConnectorProviders::displayName(p)},
                               {QStringLiteral("opening"), opening}});
    }
    return out;
}

// Replaces message and success mark together, so a later status never inherits the green of an
// earlier one; callers that leave out the second argument get a plain message. It also emits
// changed, so flags set just before a call reach the view with it.
void NoteConnectorActionSheetModel::setStatus(std::optional<QString> status, bool success)
{
    status_ = std::move(status);
    statusSuccess_ = success;
    Q_EMIT changed();
}

bool NoteConnectorActionSheetModel::statusIsSuccess() const
{
    // Only a delivery's own success reads green: a sign-in failure such as "consent was refused"
    // holds "sent" too.
    if (!statusSuccess_ || !status_)
        return false;
    // The words are matched with their case, anywhere in the message, so a variant with its own
    // delivery wording must list words that appear in it as written.
    const QStringList& words = s_.variant.successWords;
    return std::any_of(words.begin(), words.end(), [this](const QString& word) { return status_->contains(word); });
}

// --- Operations ----------------------------------------------------------------------------------

QString NoteConnectorActionSheetModel::unavailableSentence() const
{
    switch (request_.kind) {
    case Kind::notion: return unavailable(Provider::notion).message;
    case Kind::slack: return unavailable(Provider::slack).message;
    case Kind::calendar:
        return AssistantConnectorProviders::displayName(Provider::googleCalendar) + QStringLiteral(" and ")
               + AssistantConnectorProviders::displayName(Provider::outlookCalendar)
               + QStringLiteral(" could not be reached.");
    }
    return {};
}

// Collects unsent input so that restore can hand it to another sheet. The event title counts only
// once titled_ is set, as before that it is still empty and would pass for an edit. A title the
// user has emptied does differ from the default and is kept as an empty one.
std::optional<NoteConnectorActionSheetModel::Typed> NoteConnectorActionSheetModel::typed() const
{
    Typed typed{notionDestination_, slackChannel_, std::nullopt};
    if (titled_ && eventTitle_ != s_.variant.eventTitle.value_or(noteTitle()))
        typed.eventTitle = eventTitle_;
    if (typed.notionDestination.isEmpty() && typed.slackChannel.isEmpty() && !typed.eventTitle)
        return std::nullopt;
    return typed;
}

// Brings back the texts but no picked option, so submit sends the text itself until the user picks
// again. Setting titled_ makes a later appeared keep the restored title; restoring after appeared
// simply overwrites the default.
void NoteConnectorActionSheetModel::restore(const Typed& typed)
{
    notionDestination_ = typed.notionDestination;
    slackChannel_ = typed.slackChannel;
    if (typed.eventTitle) {
        eventTitle_ = *typed.eventTitle;
        titled_ = true;
    }
    Q_EMIT changed();
}

// Chooses the calendar from the states known so far, so the sheet has something to show at once;
// the check started at the end corrects the choice if that calendar turns out not to be connected.
void NoteConnectorActionSheetModel::appeared()
{
    if (!titled_)
        eventTitle_ = s_.variant.eventTitle.value_or(noteTitle());
    titled_ = true;
    if (const QList<Provider> connected = connectedCalendarProviders(); !connected.isEmpty())
        selectedCalendar_ = connected.first();
    Q_EMIT changed();
    refreshConnectorStateOnOpen();
}

void NoteConnectorActionSheetModel::refreshConnectorStateOnOpen()
{
    // A sign-in under way sets its own status and checks the connection itself; a refresh here
    // would wipe that status.
    if (refreshing_ || connecting_)
        return;
    // Set before the call, because the answer can come within it, as it does without a backend;
    // set afterwards, the flag would stay on for good.
    refreshing_ = true;
    setStatus(std::nullopt);
    QPointer<NoteConnectorActionSheetModel> self(this);
    s_.operations.refreshStatesFromCloud([self](bool ok) {
        if (!self)
            return;
        const QList<Provider> connected = self->connectedCalendarProviders();
        // A choice that is still connected is kept, so checking again does not undo what the user
        // picked.
        if (!connected.isEmpty() && !connected.contains(self->selectedCalendar_))
            self->selectedCalendar_ = connected.first();
        // Cleared before the branches below, since each of them can return and loading options
        // should follow a finished check.
        self->refreshing_ = false;
        if (!ok) {
            self->setStatus(QStringLiteral("Connection check failed. Open Connections and try again."));
            return;
        }
        if (!self->s_.operations.canConnect()) {
            // Nothing can connect in this build: said at once, not after a connect attempt.
            self->setStatus(self->unavailableSentence());
            return;
        }
        Q_EMIT self->changed();
        if (self->request_.kind == Kind::notion && self->isConnected(Provider::notion))
            self->loadNotionDestinations();
        else if (self->request_.kind == Kind::slack && self->isConnected(Provider::slack))
            self->loadSlackChannels();
    });
}

// Runs in two steps: the first answer tells whether the sign-in page opened, the second whether
// the user finished there. connecting_ stays set across both, which blocks a second sign-in and a
// refresh; each way out while the sheet lives clears it.
void NoteConnectorActionSheetModel::startConnection(const QString& providerId)
{
    const std::optional<Provider> provider = AssistantConnectorProviders::fromId(providerId);
    if (!provider || connecting_)
        return;
    const Provider p = *provider;
    const QString name = AssistantConnectorProviders::displayName(p);
    connecting_ = p;
    setStatus(QStringLiteral("Opening ") + name + QStringLiteral("..."));
    QPointer<NoteConnectorActionSheetModel> self(this);
    s_.operations.connectResult(p, [self, p, name](const ConnectorConnectResult& result) {
        if (!self)
            return;
        if (!result.success) {
            self->connecting_.reset();
            self->setStatus(result.message);
            return;
        }
        self->setStatus(name + QStringLiteral(" opened in your browser. Finish sign-in there, then Ploxen will check again."));
        self->s_.operations.pollConnectionAfterBrowserAuth(p, [self, p, name](bool connected) {
            if (!self)
                return;
            // Cleared before the status is set, so the changed signal from setStatus already shows
            // the button as usable again.
            self->connecting_.reset();
            if (!connected) {
                self->setStatus(QStringLiteral("Finish sign-in in your browser, then use Check connection."));
                return;
            }
            self->setStatus(name + QStringLiteral(" connected."));
            const Kind kind = self->request_.kind;
            // The states are asked again here, so a calendar is chosen only if it is listed as
            // connected too. A provider that does not fit the request's kind gets the status line
            // and nothing else.
            if (kind == Kind::calendar && self->connectedCalendarProviders().contains(p)) {
                self->selectedCalendar_ = p;
                // The signal from setStatus went out before the calendar changed, so a second one
                // is needed for the picker to follow.
                Q_EMIT self->changed();
            } else if (p == Provider::slack && kind == Kind::slack) {
                self->loadSlackChannels();
            } else if (p == Provider::notion && kind == Kind::notion) {
                self->loadNotionDestinations();
            }
        });
    });
}

// The load button's entry. A calendar request has no options to load, so it does nothing there.
void NoteConnectorActionSheetModel::loadOptions()
{
    if (!providerReady())
        return;
    if (request_.kind == Kind::notion)
        loadNotionDestinations();
    else if (request_.kind == Kind::slack)
        loadSlackChannels();
}

// Searches with the text now in the field, so the same load serves the first listing and a search
// the user typed. The flag turns away a second press while one is running.
void NoteConnectorActionSheetModel::loadNotionDestinations()
{
    if (loadingNotion_)
        return;
    loadingNotion_ = true;
    Q_EMIT changed();
    s_.operations.searchNotionDestinations(notionDestination_, kNotionOptionLimit,
                                           optionsLoaded(&NoteConnectorActionSheetModel::loadingNotion_, &NoteConnectorActionSheetModel::notionOptions_,
                                                         QStringLiteral("Notion destinations"), QStringLiteral("page"), QStringLiteral("Notion")));
}

// Unlike the Notion load this takes no query: what is typed in the channel field does not narrow
// the list.
void NoteConnectorActionSheetModel::loadSlackChannels()
{
    if (loadingSlack_)
        return;
    loadingSlack_ = true;
    Q_EMIT changed();
    s_.operations.listSlackChannels(kSlackOptionLimit,
                                    optionsLoaded(&NoteConnectorActionSheetModel::loadingSlack_, &NoteConnectorActionSheetModel::slackOptions_,
                                                  QStringLiteral("Slack channels"), QStringLiteral("channel"), QStringLiteral("Slack")));
}

// Builds one answer for both loads; the member pointers say which flag and which list it writes.
// The texts are captured by value, as the answer runs after the caller has returned.
NoteConnectorActionSheetModel::Done<std::optional<QList<ConnectorPickerOption>>> NoteConnectorActionSheetModel::optionsLoaded(
    bool NoteConnectorActionSheetModel::*loading, QList<ConnectorPickerOption> NoteConnectorActionSheetModel::*options, const QString& what,
    const QString& typed, const QString& provider)
{
    // "No Notion destinations found. Type a page name or reconnect Notion." and the like.
    const QString advice = QStringLiteral(". Type a ") + typed + QStringLiteral(" name or reconnect ") + provider + QStringLiteral(".");
    QPointer<NoteConnectorActionSheetModel> self(this);
    return [self, loading, options, what, advice](const std::optional<QList<ConnectorPickerOption>>& loaded) {
        if (!self)
            return;
        // Cleared for success and failure alike, or the load button would stay blocked. After a
        // failure the options loaded earlier remain; an empty result replaces them.
        self.data()->*loading = false;
        if (!loaded) {
            self->setStatus(QStringLiteral("Could not load ") + what + advice);
            return;
        }
        self.data()->*options = *loaded;
        if (loaded->isEmpty())
            self->setStatus(QStringLiteral("No ") + what + QStringLiteral(" found") + advice);
        else
            Q_EMIT self->changed();
    };
}

// Takes title, text and destination at the moment of the press and passes them on by kind. The
// guard on submitting_ turns away a second press until deliveryFinished has run.
void NoteConnectorActionSheetModel::submit()
{
    if (!canSubmit() || submitting_)
        return;
    submitting_ = true;
    setStatus(std::nullopt);
    // What the editor holds now, not the note as it was opened; a request's own payload as made.
    const QString text = s_.variant.payload ? s_.variant.payload->second : (s_.currentText ? s_.currentText() : request_.note.text);
    const QString title = s_.variant.payload ? s_.variant.payload->first : noteTitle(text);
    QPointer<NoteConnectorActionSheetModel> self(this);
    const auto finished = [self](const ConnectorDeliveryResult& result) {
        if (self)
            self->deliveryFinished(result);
    };
    // One press is one write: a retry after a failure keeps the press's name, so the backend
    // applies it once; after a delivery the next press is a new write.
    if (pressNonce_.isEmpty())
        pressNonce_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    switch (request_.kind) {
    case Kind::notion:
        // The picked option's value goes out when there is one, otherwise the typed text as it
        // stands.
        s_.operations.deliverNote(title, text, selectedNotion_.value_or(notionDestination_), pressNonce_, finished);
        break;
    case Kind::slack:
        s_.operations.sendSlackMessage(selectedSlack_.value_or(slackChannel_), text, pressNonce_, finished);
        break;
    case Kind::calendar:
        // The end is derived from the start: the default 30 minutes add 1800 seconds. The event
        // carries the title typed in the sheet, and the note's text or the payload's body goes
        // along as its notes.
        s_.operations.deliverCalendarEvent(selectedCalendar_, eventTitle_, eventStart_, eventStart_.addSecs(qint64(duration_) * 60), text,
                                           pressNonce_, finished);
        break;
    }
}

// Ends a submission. A failure leaves the sheet open with its message and keeps pressNonce_, so
// pressing again repeats the same write; a delivery clears it and starts the closing timer.
void NoteConnectorActionSheetModel::deliveryFinished(const ConnectorDeliveryResult& result)
{
    // Cleared first, so the signal from setStatus shows the result and the idle button together.
    submitting_ = false;
    const bool delivered = result.kind == ConnectorDeliveryResult::Kind::delivered;
    setStatus(result.message, delivered);
    if (!delivered)
        return;
    pressNonce_.clear();
    // Bound to this sheet: a sheet closed meanwhile, or replaced by a newer one, is not closed
    // again through it.
    QPointer<NoteConnectorActionSheetModel> self(this);
    closeTimer_ = s_.scheduler.schedule(kCloseAfterDelivery, [self] {
        if (self)
            self->s_.onDismiss();
    });
}

}  // namespace ploxen
