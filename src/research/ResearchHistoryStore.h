#pragma once

// The signed-in account's answered research questions, newest first, at most 100: question, answer
// in canonical Markdown, sources and time. The answer panel and the agent add an entry after an
// answer was shown; the research history page lists, retries (updates), deletes and clears them.
//
// Stored form, in the account's own suite under "researchHistory": data holding one compact JSON
// array of entry objects in list order, each {"id": upper-case UUID text, "question", "answer",
// "sources": [{"title", "url", "snippet"}], "timestamp": seconds since 2001-01-01 UTC}; every key
// is required. An entry that cannot be read is kept under "researchHistory.undecodableElements"
// and the rest loads (StoredCollectionCoding), so one bad entry never costs the others, not even
// at the next save.
//
// The list follows the account: it reloads when the account changes. Adds are taken only for the
// store's own current lease; a write while signed out or after the account changed (before the
// reload) is skipped. Main thread only.

#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/NotificationCenter.h"
#include "research/ResearchRecords.h"
#include "settings/AccountDataScope.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

struct ResearchHistorySource {
    QString title;
    QString url;  // the absolute address text
    QString snippet;

    QJsonObject toJson() const;
    static std::optional<ResearchHistorySource> fromJson(const QJsonValue& value);
    friend bool operator==(const ResearchHistorySource&, const ResearchHistorySource&) = default;
};

struct ResearchHistoryEntry {
    QUuid id;
    QString question;
    QString answer;  // canonical Markdown
    QList<ResearchHistorySource> sources;
    Date timestamp;

    // The same id and question with the three given values.
    ResearchHistoryEntry updated(QString answer, QList<ResearchHistorySource> sources, Date timestamp) const;

    QJsonObject toJson() const;
    static std::optional<ResearchHistoryEntry> fromJson(const QJsonValue& value);
    friend bool operator==(const ResearchHistoryEntry&, const ResearchHistoryEntry&) = default;
};

class ResearchHistoryStore : public QObject {
    Q_OBJECT

public:
    static const QString historyKey;  // "researchHistory"
    static constexpr int maxHistoryItems = 100;

    // `scope` and `clock` must outlive the store; the store observes the scope's account changes.
    ResearchHistoryStore(AccountDataScope& scope, const Clock& clock, QObject* parent = nullptr);
    static ResearchHistoryStore& shared();

    const QList<ResearchHistoryEntry>& history() const { return history_; }
    const AccountDataLease& accountLease() const { return lease_; }

    // `lease` is the one taken when the research started.
    void addEntry(const QString& question, const QString& answer, const QList<PaperResult>& sources, const AccountDataLease& lease);
    void updateEntry(const QUuid& id, const QString& answer, const QList<PaperResult>& sources, Date timestamp);
    void updateEntry(const QUuid& id, const QString& answer, const QList<ResearchHistorySource>& sources, Date timestamp);
    void deleteEntry(const QUuid& id);
    void clearAll();

    static QList<ResearchHistorySource> historySources(const QList<PaperResult>& results);

Q_SIGNALS:
    void historyChanged();

private:
    void reload();
    void save();
    void setHistory(QList<ResearchHistoryEntry> history);

    AccountDataScope& scope_;
    const Clock& clock_;
    AccountDataLease lease_;
    QList<ResearchHistoryEntry> history_;
    NotificationCenter::Token accountObserver_;
};

}  // namespace ploxen
