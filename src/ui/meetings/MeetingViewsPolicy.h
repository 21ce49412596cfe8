#pragma once

// The meeting screen's pure decisions, from plain inputs: what the control dock offers (its
// primary slot and four secondary controls), which of its four contents the transcript card
// shows, the previews of the insights panel (overview paragraph, top key points, the job line,
// the recent-meeting cards) and what a connector would send for the meeting.

#include "meetings/MeetingPostProcessingCoordinator.h"
#include "records/MeetingKeyPointsDocument.h"
#include "records/MeetingSession.h"
#include "records/MeetingSummaryDocument.h"
#include "speech/GroqCloudProvider.h"

#include <QList>
#include <QVariantMap>
#include <QString>

#include <optional>

namespace ploxen::MeetingViewsPolicy {

struct DockInputs {
    bool isRecording = false;
    bool isPaused = false;
    bool canExport = false;
    bool isSaving = false;
    bool isSummarizing = false;
    bool isExtractingKeyPoints = false;
    bool isFinalizingTranscription = false;
    bool isPreparingToRecord = false;
    MeetingTranscriptionReadiness readiness;
};

enum class DockAction { none, start, blockedStart, stop, pause, resume, summary, keyPoints, clear, recent };
QString dockActionName(DockAction action);  // "start", "blockedStart"... ("" for none)

// The centre of the dock: one button, and while recording the round pause/resume button beside
// "Stop". "Saving" takes no action but is not drawn disabled; "Checking" is disabled.
struct DockPrimary {
    QString title;
    QString icon;
    bool danger = false;
    DockAction action = DockAction::none;
    bool disabled = false;
    std::optional<QString> roundIcon;  // present only while recording
    DockAction roundAction = DockAction::none;
    friend bool operator==(const DockPrimary&, const DockPrimary&) = default;
};
DockPrimary dockPrimary(const DockInputs& inputs);

struct DockSecondary {
    QString caption;
    QString icon;
    DockAction action = DockAction::none;
    bool disabled = false;
    // What a screen reader says: the side panel's tabs carry the short captions "Summary",
    // "Key Points" and "Recent", so the dock names what its control does.
    QString accessibleName;
    friend bool operator==(const DockSecondary&, const DockSecondary&) = default;
};
// Summary, key points, clear, recent, in that order.
QList<DockSecondary> dockSecondaries(const DockInputs& inputs);

enum class TranscriptContent { rows, error, orbHint, orbReadiness };
// Rows once a segment exists; else the error; else the orb with the start hint (or "Recording in
// progress") when a start is possible or a recording runs; else the orb with the readiness.
TranscriptContent transcriptContent(bool hasSegments, bool hasError, bool canStartRecording, bool isRecording);
QString transcriptContentName(TranscriptContent content);  // "rows", "error", "orbHint", "orbReadiness"

// The orb's level: clamped to 0...1 (not a number: 0).
double clampedAudioLevel(double level);

// The summary card's paragraph: the document's concise overview (the overview as stored when
// that is empty; 4 lines), else the plain summary's concise paragraph (5 lines), else none
// ("No summary yet").
struct SummaryPreview {
    QString paragraph;
    int lineLimit = 4;
    friend bool operator==(const SummaryPreview&, const SummaryPreview&) = default;
};
std::optional<SummaryPreview> summaryPreview(const std::optional<MeetingSummaryDocument>& document, const std::optional<QString>& fallbackText);

// The first three key points: the document's items in section order, or else the plain text cut
// at bullets ("•", "- ") and line breaks; their Markdown reads as plain text.
QList<MeetingBulletItem> topKeyPoints(const std::optional<MeetingKeyPointsDocument>& document, const std::optional<QString>& fallbackText);

// The job line of the insights panel while a job runs: its detail message when present (even
// empty), else its message; none when no job runs.
std::optional<QString> processingMessage(const std::optional<MeetingProcessingStatus>& status);

// A recent meeting's card: the summary document's title as plain text (its date text when blank), the date
// line "<date> • m:ss" and the preview (the concise overview or summary, else the trimmed
// transcript). `dateText` is the meeting's date and time as the locale writes it.
QString recentCardTitle(const MeetingSession& session, const QString& dateText);
QString recentDurationText(double seconds);
QString recentPreview(const MeetingSession& session);

// A full document page: the title, the context line ("" for none: shown only when it holds a
// character) and its sections in order, each {title, paragraphs} (the overview: {text, heading}),
// {title, items} (bullets {headline, detail}), {title, blocks} (titled bullet lists) or {title,
// groups} (action items by priority: {priority, title, items: {headline, detail, owner}}).
// Details and owners show when they hold a character. Every text the model wrote shows its
// Markdown as plain text (text/MarkdownPlainText): the words without their marks.
QVariantMap summaryDocumentPage(const MeetingSummaryDocument& document);
QVariantMap keyPointsDocumentPage(const MeetingKeyPointsDocument& document);
// The plain-text stand-in when there is no document: the text, its Markdown read as plain text,
// trimmed; else none.
std::optional<QString> plainTextFallback(const std::optional<QString>& text);

// What a connector receives for the meeting on screen.
QString connectorTitle(const std::optional<MeetingSummaryDocument>& document);
QString connectorBody(const std::optional<MeetingSummaryDocument>& document, const std::optional<QString>& summaryText, const QString& transcript);
bool hasConnectorPayload(const QString& body);

}  // namespace ploxen::MeetingViewsPolicy
