#pragma once

// The sheet that sends one note to Notion (a new page), to Slack (a message) or to a connected
// calendar (an event) (NoteConnectorActionSheet.qml): it first makes sure the connector the
// request needs is connected (re-reading the states when it opens, offering the browser sign-in
// when it is missing), lets the user pick or type the destination, and sends only on the user's
// press of the submit button, with the note's text as the editor holds it at that press. Every
// step ends in the status line; a delivered result closes this sheet 0.8 s later (never a newer
// one). Main thread only.

#include "platform/Scheduler.h"
#include "records/AssistantConnectorProvider.h"
#include "records/ConnectorDelivery.h"
#include "records/NoteEntry.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QVariantList>

#include <functional>
#include <optional>

namespace ploxen {

class ConnectorManager;

enum class NoteConnectorActionKind { notion, slack, calendar };

// A request of the board for one note; a fresh id each time, so asking twice shows a new sheet.
struct NoteConnectorActionRequest {
    QUuid id = QUuid::createUuid();
    NoteConnectorActionKind kind = NoteConnectorActionKind::notion;
    NoteEntry note;
};

// What a sheet that sends something other than a note says and sends (a meeting's summary):
// its titles, the subtitle, the event's start and title, the tint, the line under the Notion
// field and the payload, fixed when the sheet is made.
struct ConnectorSheetVariant {
    QString notionTitle = QStringLiteral("Send to Notion");
    QString calendarTitle = QStringLiteral("Create calendar event");
    QString tint = QStringLiteral("blue");  // "blue" or "cyan"
    QString notionHint = QStringLiteral("Ploxen asks every time so nothing goes to the wrong workspace.");
    qint64 eventStartOffsetSeconds = 3600;
    // The title and body sent; none: the note's title and text.
    std::optional<std::pair<QString, QString>> payload;
    // The event's first title; none: the note's title.
    std::optional<QString> eventTitle;
    // A delivered result reads green when its message holds one of these.
    QStringList successWords{QStringLiteral("sent"), QStringLiteral("created")};
};

class NoteConnectorActionSheetModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString kind READ kindText CONSTANT)
    Q_PROPERTY(QString headerTitle READ headerTitle CONSTANT)
    Q_PROPERTY(QString kindSymbol READ kindSymbol CONSTANT)
    // The line under the header: the note's title, or the request's own.
    Q_PROPERTY(QString noteTitle READ subtitle CONSTANT)
    Q_PROPERTY(QString tint READ tint CONSTANT)
    Q_PROPERTY(QString notionHint READ notionHint CONSTANT)
    // The destination (Notion) or channel (Slack) field, its options ({id, title, subtitle,
    // selected}, the first five) and its load button.
    Q_PROPERTY(QString destinationText READ destinationText WRITE setDestinationText NOTIFY changed)
    Q_PROPERTY(QVariantList options READ optionRows NOTIFY changed)
    Q_PROPERTY(bool isLoadingOptions READ isLoadingOptions NOTIFY changed)
    Q_PROPERTY(QString loadButtonTitle READ loadButtonTitle NOTIFY changed)
    // The calendar: the connected providers' names, the chosen one's index, the event.
    Q_PROPERTY(QStringList calendarProviders READ calendarProviderNames NOTIFY changed)
    Q_PROPERTY(int selectedCalendarIndex READ selectedCalendarIndex WRITE setSelectedCalendarIndex NOTIFY changed)
    Q_PROPERTY(QString eventTitle READ eventTitle WRITE setEventTitle NOTIFY changed)
    Q_PROPERTY(QDateTime eventStart READ eventStart WRITE setEventStart NOTIFY changed)
    // The start as the field shows it, "yyyy-MM-dd HH:mm" in local time; other text changes nothing.
    Q_PROPERTY(QString eventStartText READ eventStartText WRITE setEventStartText NOTIFY changed)
    Q_PROPERTY(int durationMinutes READ durationMinutes WRITE setDurationMinutes NOTIFY changed)
    // The status line ("" for none) and whether it reads as a success.
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY changed)
    Q_PROPERTY(bool statusIsSuccess READ statusIsSuccess NOTIFY changed)
    Q_PROPERTY(bool isRefreshingConnectorState READ isRefreshingConnectorState NOTIFY changed)
    Q_PROPERTY(bool providerReady READ providerReady NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY changed)
    Q_PROPERTY(QString submitTitle READ submitTitle NOTIFY changed)
    Q_PROPERTY(QString dismissTitle READ dismissTitle NOTIFY changed)
    // "checking", "connect" or "submit", and the connect buttons: {id, title, opening}.
    Q_PROPERTY(QString footerMode READ footerMode NOTIFY changed)
    Q_PROPERTY(QVariantList connectButtons READ connectButtons NOTIFY changed)
    Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY changed)

public:
    static constexpr int kNotionOptionLimit = 8;
    static constexpr int kSlackOptionLimit = 20;
    static constexpr int kShownOptions = 5;
    static constexpr Duration kCloseAfterDelivery = std::chrono::milliseconds(800);

    template <typename T>
    using Done = std::function<void(T)>;
    // The connector manager's calls the sheet makes; each answers once, on the main thread.
    struct Operations {
        std::function<bool(AssistantConnectorProvider)> isConnected;
        // False where no connector backend exists: nothing can connect.
        std::function<bool()> canConnect = [] { return true; };
        // True when the states were read.
        std::function<void(Done<bool>)> refreshStatesFromCloud;
        std::function<void(AssistantConnectorProvider, Done<ConnectorConnectResult>)> connectResult;
        // Waits for the browser sign-in to end; true when connected.
        std::function<void(AssistantConnectorProvider, Done<bool>)> pollConnectionAfterBrowserAuth;
        // The options, or nothing when they could not be loaded.
        std::function<void(QString query, int limit, Done<std::optional<QList<ConnectorPickerOption>>>)> searchNotionDestinations;
        std::function<void(int limit, Done<std::optional<QList<ConnectorPickerOption>>>)> listSlackChannels;
        // The writes, each named by the user's press (`nonce`): one press retried is one write.
        std::function<void(QString title, QString body, QString destination, QString nonce, Done<ConnectorDeliveryResult>)> deliverNote;
        std::function<void(QString channel, QString text, QString nonce, Done<ConnectorDeliveryResult>)> sendSlackMessage;
        std::function<void(AssistantConnectorProvider, QString title, QDateTime start, QDateTime end, QString notes, QString nonce,
                           Done<ConnectorDeliveryResult>)>
            deliverCalendarEvent;

        // Over a connector manager: its states, its browser sign-in (polled after 1, 2, 3 and
        // 5 s), its listings and deliveries; one that cannot connect at all answers every call
        // with its sentence.
        static Operations over(ConnectorManager& manager, Scheduler& scheduler);
    };

    using Variant = ConnectorSheetVariant;

    struct Services {
        Operations operations;
        Scheduler& scheduler;
        // The note's text as the editor holds it now (the note as opened when none).
        std::function<QString()> currentText;
        std::function<void()> onDismiss = [] {};
        Variant variant {};
    };

    NoteConnectorActionSheetModel(NoteConnectorActionRequest request, Services services, QObject* parent = nullptr);

    // The first line of the trimmed text, trimmed, cut to 80 characters; "Ploxen note" for none.
    static QString noteTitle(const QString& text);

    const NoteConnectorActionRequest& request() const { return request_; }
    QString kindText() const;
    QString headerTitle() const;
    QString kindSymbol() const;
    QString noteTitle() const { return noteTitle(request_.note.text); }
    QString subtitle() const;
    QString tint() const { return s_.variant.tint; }
    QString notionHint() const { return s_.variant.notionHint; }
    QString destinationText() const;
    void setDestinationText(const QString& text);
    QVariantList optionRows() const;
    bool isLoadingOptions() const;
    QString loadButtonTitle() const;
    QList<AssistantConnectorProvider> connectedCalendarProviders() const;
    QStringList calendarProviderNames() const;
    int selectedCalendarIndex() const;
    void setSelectedCalendarIndex(int index);
    AssistantConnectorProvider selectedCalendarProvider() const { return selectedCalendar_; }
    QString eventTitle() const { return eventTitle_; }
    void setEventTitle(const QString& title);
    QDateTime eventStart() const { return eventStart_; }
    void setEventStart(const QDateTime& start);
    QString eventStartText() const;
    void setEventStartText(const QString& text);
    int durationMinutes() const { return duration_; }
    void setDurationMinutes(int minutes);
    QString statusMessage() const { return status_.value_or(QString()); }
    bool statusIsSuccess() const;
    bool isRefreshingConnectorState() const { return refreshing_; }
    bool providerReady() const;
    bool canSubmit() const;
    bool isSubmitting() const { return submitting_; }
    QString submitTitle() const;
    QString dismissTitle() const { return providerReady() ? QStringLiteral("Cancel") : QStringLiteral("Close"); }
    QString footerMode() const;
    QVariantList connectButtons() const;
    bool isConnecting() const { return connecting_.has_value(); }
    std::optional<QString> selectedValue() const;

    // What the user typed into the sheet and has not sent: the destination or channel, and an
    // event title other than the one the sheet opened with; none while nothing was typed.
    struct Typed {
        QString notionDestination;
        QString slackChannel;
        std::optional<QString> eventTitle;
    };
    std::optional<Typed> typed() const;
    // Takes back what a sheet of the same request typed on an earlier page.
    void restore(const Typed& typed);

    // The sheet came on screen: the event title (unless one typed earlier came back), the first
    // connected calendar, then the check.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void chooseOption(const QString& optionId);
    Q_INVOKABLE void loadOptions();
    Q_INVOKABLE void startConnection(const QString& providerId);
    Q_INVOKABLE void refreshConnectorStateOnOpen();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void dismiss() { s_.onDismiss(); }

Q_SIGNALS:
    void changed();

private:
    void setStatus(std::optional<QString> status, bool success = false);
    QString unavailableSentence() const;
    void loadNotionDestinations();
    void loadSlackChannels();
    // The answer to a load: the options kept in `options`, or the status saying none were found
    // or none could be loaded.
    Done<std::optional<QList<ConnectorPickerOption>>> optionsLoaded(bool NoteConnectorActionSheetModel::*loading,
                                                                   QList<ConnectorPickerOption> NoteConnectorActionSheetModel::*options,
                                                                   const QString& what, const QString& typed, const QString& provider);
    void deliveryFinished(const ConnectorDeliveryResult& result);
    bool isConnected(AssistantConnectorProvider provider) const { return s_.operations.isConnected(provider); }

    NoteConnectorActionRequest request_;
    Services s_;
    QString notionDestination_;
    std::optional<QString> selectedNotion_;
    QList<ConnectorPickerOption> notionOptions_;
    bool loadingNotion_ = false;
    QString slackChannel_;
    std::optional<QString> selectedSlack_;
    QList<ConnectorPickerOption> slackOptions_;
    bool loadingSlack_ = false;
    QString eventTitle_;
    // The event title holds the sheet's own title or the user's, once the sheet appeared.
    bool titled_ = false;
    QDateTime eventStart_;
    int duration_ = 30;
    AssistantConnectorProvider selectedCalendar_ = AssistantConnectorProvider::googleCalendar;
    std::optional<QString> status_;
    bool statusSuccess_ = false;
    bool submitting_ = false;
    bool refreshing_ = false;
    std::optional<AssistantConnectorProvider> connecting_;
    TimerHandle closeTimer_;
    QString pressNonce_;
};

}  // namespace ploxen
