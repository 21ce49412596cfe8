#pragma once

// Keeps the same or a similar AI-command result from being presented twice within a short window:
// a presentation repeats an earlier one of another interaction (another token, or either without
// one) when their topics are equal or similar after normalisation (case, accents, punctuation and
// filler words ignored). An interaction never repeats itself. A plain value; its holder keeps it
// between calls on one thread.

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace ploxen {

class AICommandPresentationDeduper {
public:
    static constexpr double defaultWindowSeconds = 45;

    void prune(const QDateTime& now = QDateTime::currentDateTimeUtc(), double window = defaultWindowSeconds);
    bool hasRecentSimilarTopic(const QString& topic, const QDateTime& now = QDateTime::currentDateTimeUtc(),
                               double window = defaultWindowSeconds) const;
    // True when the presentation repeats a recent one of another interaction; otherwise it is recorded.
    bool shouldSuppress(const QString& topic, const std::optional<QUuid>& token, const QDateTime& now = QDateTime::currentDateTimeUtc(),
                        double window = defaultWindowSeconds);

    static QString normalizedTopicKey(const QString& topic);
    static QSet<QString> topicTokenSet(const QString& topic);

private:
    struct PresentationRecord {
        QString topicKey;
        QSet<QString> topicTokens;
        std::optional<QUuid> token;
        QDateTime timestamp;
    };

    static bool isSimilar(const QString& key, const QSet<QString>& tokens, const PresentationRecord& record);
    static bool isWithin(const PresentationRecord& record, const QDateTime& now, double window);

    std::vector<PresentationRecord> records_;
};

}  // namespace ploxen
