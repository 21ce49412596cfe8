#pragma once

// One agent answer for its view: the sections to show and their texts, decided once from the
// answer's render payload, and the row actions of its files. The files' ages follow the clock: one
// ticker on the UI clock counts them from its latest half-minute tick and has every answer with
// dated files say them again at the next, so two views of one file always say the same age.

#include "agent/AssistantAgentRenderPayload.h"
#include "platform/Date.h"
#include "ui/agent/AgentTurnContent.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace ploxen {

class AgentTurnContentModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showsProgress READ showsProgress CONSTANT)
    Q_PROPERTY(QString progressHeader READ progressHeader CONSTANT)
    Q_PROPERTY(QVariantList progressTraces READ progressTraces CONSTANT)
    Q_PROPERTY(bool showsToolCalls READ showsToolCalls CONSTANT)
    Q_PROPERTY(QString toolCallsHeader READ toolCallsHeader CONSTANT)
    Q_PROPERTY(QVariantList toolTraces READ toolTraces CONSTANT)
    Q_PROPERTY(QVariantMap strip READ strip CONSTANT)
    Q_PROPERTY(QVariantList summaryCards READ summaryCards CONSTANT)
    Q_PROPERTY(bool showsFoundFiles READ showsFoundFiles CONSTANT)
    Q_PROPERTY(QString foundFilesHeader READ foundFilesHeader CONSTANT)
    Q_PROPERTY(QVariantList files READ files NOTIFY agesChanged)
    Q_PROPERTY(QVariantList fileGroups READ fileGroups NOTIFY agesChanged)
    Q_PROPERTY(bool showsReasoning READ showsReasoning CONSTANT)
    Q_PROPERTY(QString reasoningSnippet READ reasoningSnippet CONSTANT)
    Q_PROPERTY(QString reasoningText READ reasoningText CONSTANT)
    Q_PROPERTY(QVariantList confirmations READ confirmations CONSTANT)
    Q_PROPERTY(QVariantMap repairAdvice READ repairAdvice CONSTANT)
    Q_PROPERTY(QVariantList errors READ errors CONSTANT)
    Q_PROPERTY(QString markdown READ markdown CONSTANT)

public:
    struct FileActions {
        std::function<bool(const QUrl&)> openUrl;
        std::function<void(const QString&)> reveal;
        std::function<void(const QString&)> copyText;
    };

    // Between two ticks of the files' ages, on the wall clock.
    static constexpr double kAgeRefreshSeconds = 30;

    // `onRetry` absent: errors show no retry button (the chat bubble passes none).
    AgentTurnContentModel(const AssistantAgentRenderPayload& payload, AgentTurnContent::Presentation presentation,
                          std::function<void(const QString&)> onRetry, FileActions fileActions, QObject* parent = nullptr);
    ~AgentTurnContentModel() override;

    bool showsProgress() const { return content_.showsProgress(); }
    QString progressHeader() const { return content_.progressHeader(); }
    QVariantList progressTraces() const;
    bool showsToolCalls() const { return content_.showsToolCalls(); }
    QString toolCallsHeader() const;
    QVariantList toolTraces() const;
    // Empty when no strip shows; else title, state, summary, subtitle, pills, guardrails.
    QVariantMap strip() const { return strip_; }
    // The plan card and then the receipt card: kind ("plan", "receipt"), title, subtitle, path,
    // detail, badge, isWarning and, for the receipt, lists [{title, tint, items, more}].
    QVariantList summaryCards() const { return summaryCards_; }
    bool showsFoundFiles() const { return content_.showsFoundFiles(); }
    QString foundFilesHeader() const { return content_.foundFilesHeader(); }
    // The answer's plain file results (none when it has groups). Both lists are made when first
    // read: an answer whose found files do not show never dates its files.
    QVariantList files() const;
    // [{id, title, count, size, subtitle, hiddenNote, files, paths}] in their order.
    QVariantList fileGroups() const;
    bool showsReasoning() const { return content_.showsReasoning(); }
    QString reasoningSnippet() const;
    QString reasoningText() const { return content_.reasoningDetails.value_or(QString()); }
    QVariantList confirmations() const;
    QVariantMap repairAdvice() const;
    QVariantList errors() const;
    QString markdown() const { return content_.visibleMarkdown(); }

    Q_INVOKABLE void retry() const;
    // Opens the file with its default application, or reveals it when it could run something.
    Q_INVOKABLE void openFile(const QString& path) const;
    Q_INVOKABLE void revealFile(const QString& path) const;
    Q_INVOKABLE void copyPath(const QString& path) const;

Q_SIGNALS:
    // The files' ages were said again and one of them reads differently.
    void agesChanged();

private:
    // The moment the ages are counted from, the same for every answer.
    static Date ageReference();
    static void tickAges();
    static void scheduleAgeTick();
    QVariantList buildFiles() const;
    QVariantList buildFileGroups() const;
    void refreshAges();

    AgentTurnContent content_;
    std::function<void(const QString&)> onRetry_;
    FileActions fileActions_;
    QVariantMap strip_;
    QVariantList summaryCards_;
    QList<AssistantAgentFileGroupPayload> groupPayloads_;
    QList<AssistantAgentFileResultPayload> resultPayloads_;
    mutable std::optional<QVariantList> files_;
    mutable std::optional<QVariantList> fileGroups_;
};

}  // namespace ploxen
