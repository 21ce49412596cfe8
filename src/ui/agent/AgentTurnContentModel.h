#pragma once

// One agent answer for its view: the sections to show and their texts, decided once from the
// answer's render payload, and the row actions of its files.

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
    Q_PROPERTY(QVariantList files READ files CONSTANT)
    Q_PROPERTY(QVariantList fileGroups READ fileGroups CONSTANT)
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

    // `onRetry` absent: errors show no retry button (the chat bubble passes none). `now` dates the
    // files' ages.
    AgentTurnContentModel(const AssistantAgentRenderPayload& payload, AgentTurnContent::Presentation presentation,
                          std::function<void(const QString&)> onRetry, FileActions fileActions, Date now,
                          QObject* parent = nullptr);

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

private:
    AgentTurnContent content_;
    std::function<void(const QString&)> onRetry_;
    FileActions fileActions_;
    QVariantMap strip_;
    QVariantList summaryCards_;
    QList<AssistantAgentFileGroupPayload> groupPayloads_;
    QList<AssistantAgentFileResultPayload> resultPayloads_;
    Date now_;
    mutable std::optional<QVariantList> files_;
    mutable std::optional<QVariantList> fileGroups_;
};

}  // namespace ploxen
