#pragma once

// The structured summary of a meeting, as the meeting subsystem produces it. A meeting session
// stores it whole and compares it as a whole; the parts whose members only the meeting subsystem
// reads (bullets, bullet sections, action items) are carried here as the JSON objects it wrote.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

struct MeetingBulletItem {
    QJsonObject json {};

    QJsonObject toJson() const { return json; }
    static std::optional<MeetingBulletItem> fromJson(const QJsonValue& value);
    friend bool operator==(const MeetingBulletItem&, const MeetingBulletItem&) = default;
};

struct MeetingBulletSection {
    QJsonObject json {};

    QJsonObject toJson() const { return json; }
    static std::optional<MeetingBulletSection> fromJson(const QJsonValue& value);
    friend bool operator==(const MeetingBulletSection&, const MeetingBulletSection&) = default;
};

struct MeetingActionItem {
    QJsonObject json {};

    QJsonObject toJson() const { return json; }
    static std::optional<MeetingActionItem> fromJson(const QJsonValue& value);
    friend bool operator==(const MeetingActionItem&, const MeetingActionItem&) = default;
};

struct MeetingSummaryDocument {
    QString title {};
    std::optional<QString> contextLine {};
    QString overview {};
    QList<MeetingBulletSection> keyPointSections {};
    QList<MeetingActionItem> actionItems {};
    QList<MeetingBulletItem> decisions {};
    QList<MeetingBulletItem> risksAndBlockers {};
    QStringList openQuestions {};
    QStringList nextSteps {};

    QJsonObject toJson() const;
    // Every member but "contextLine" is required; a member of the wrong form fails the document.
    static std::optional<MeetingSummaryDocument> fromJson(const QJsonValue& value);
    friend bool operator==(const MeetingSummaryDocument&, const MeetingSummaryDocument&) = default;
};

}  // namespace ploxen
