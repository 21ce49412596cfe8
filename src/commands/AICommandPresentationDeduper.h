#pragma once

// Keeps one recording from presenting the same or a similar AI-command result twice on one
// surface within a short window: an answer a recording already showed in the panel is not shown
// there again when a second road of the same recording reaches it. Topics count as the same when
// they are equal or similar after normalisation (case, accents, punctuation and filler words
// ignored). Another recording never repeats one before it: a user who asks again, after closing
// or missing the answer, gets it again. A plain value; its holder keeps it between calls on one
// thread.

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
    // True when `recording` already presented a similar topic on `surface` within the window;
    // otherwise the presentation is recorded.
    bool shouldSuppress(const QString& topic, const QUuid& recording, const QString& surface,
                        const QDateTime& now = QDateTime::currentDateTimeUtc(), double window = defaultWindowSeconds);

    static QString normalizedTopicKey(const QString& topic);
    static QSet<QString> topicTokenSet(const QString& topic);

private:
    struct PresentationRecord {
        QString topicKey;
        QSet<QString> topicTokens;
        QUuid recording;
        QString surface;
        QDateTime timestamp;
    };

    static bool isSimilar(const QString& key, const QSet<QString>& tokens, const PresentationRecord& record);
    static bool isWithin(const PresentationRecord& record, const QDateTime& now, double window);

    std::vector<PresentationRecord> records_;
};

}  // namespace ploxen
