#pragma once

// The pill on screen: a painted item that draws its view with OverlayPillPainter, hosts the
// compact waveform of the recording looks where the view places it, and reports hover and clicks.
// For a screen reader it is a text named by the notice it shows (none while it shows none).

#include <QQuickPaintedItem>

#include <functional>

namespace ploxen {

class CompactWaveformItem;
class OverlayPillView;
class OverlayWindowHostEvents;
class UiTimer;

class OverlayPillItem final : public QQuickPaintedItem {
    Q_OBJECT
public:
    explicit OverlayPillItem(QQuickItem* parent = nullptr);
    ~OverlayPillItem() override;

    void setView(OverlayPillView* view);
    void setEvents(OverlayWindowHostEvents* events) { events_ = events; }
    OverlayPillView* view() const { return view_; }
    CompactWaveformItem* compactWaveform() const { return compactWaveform_; }

    void paint(QPainter* painter) override;

protected:
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

    // The name it has on the accessibility bus.
    QString accessibleWords() const { return accessibleWords_; }
    // What a screen reader was last told unasked of the recording: "Listening" as it starts (a
    // chord key's gap after the press, so that a press that turns into a chord says nothing),
    // "Recording stopped" as a recording it said ends; empty before the first.
    QString announcedWords() const { return announcedWords_; }

private:
    void syncHostedViews();
    void syncAccessibleWords();
    void announceRecording();
    void announce(const QString& words);

    OverlayPillView* view_ = nullptr;
    OverlayWindowHostEvents* events_ = nullptr;
    CompactWaveformItem* compactWaveform_ = nullptr;
    // Qt Quick's accessibility properties of this item (its `Accessible` attached object); none
    // where this Qt offers none.
    QObject* accessible_ = nullptr;
    QString accessibleWords_;
    // Two notifications that come to show in turn with the words of each start and end of a
    // recording: a reader announces each at once, though the keyboard stays in the user's field,
    // and reads its words a moment later, by when the next words may have come (in the other).
    struct Announcement {
        QQuickItem* item = nullptr;
        QObject* accessible = nullptr;
    };
    Announcement announcements_[2];
    int nextAnnouncement_ = 0;
    QString announcedWords_;
    bool recording_ = false;
    // The longest a person takes between the trigger key and a chord's other key: the meeting
    // chord pressed trigger key first starts a recording for that long.
    static constexpr double kChordKeyGapSeconds = 0.2;
    UiTimer* sayListening_ = nullptr;
    bool listeningSaid_ = false;
};

}  // namespace ploxen
