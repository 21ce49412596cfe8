#include "ui/overlay/OverlayPillItem.h"

#include "platform/Log.h"
#include "ui/overlay/OverlayPillPainter.h"
#include "ui/overlay/OverlayPillView.h"
#include "ui/overlay/OverlayWindowHost.h"
#include "ui/theme/UiTimer.h"
#include "ui/visuals/Waveforms.h"

#include <QAccessible>
#include <QCursor>
#include <QHoverEvent>
#include <QMetaType>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqml.h>

namespace ploxen {

namespace {

// The `Accessible` attached object QML gives an item, made from C++: a painted item has no QML
// of its own to set it in, and until it has one the accessibility bus does not see the item.
// Qt Quick registers its QML types (that attached type among them) only when an engine first
// imports the module, so a short-lived engine imports it once.
QObject* accessibleAttachedObject(QQuickItem* item)
{
    static const QQmlAttachedPropertiesFunc make = [] {
        {
            QQmlEngine engine;
            QQmlComponent component(&engine);
            component.setData("import QtQuick\nQtObject {}", QUrl());
            delete component.create();
        }
        const QMetaType type = QMetaType::fromName("QQuickAccessibleAttached*");
        const QMetaObject* meta = type.isValid() ? type.metaObject() : nullptr;
        if (!meta)
            LogLine("[OverlayWindow]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("No accessibility properties for the pill: its notices are not on the accessibility bus"));
        return meta ? qmlAttachedPropertiesFunction(nullptr, meta) : nullptr;
    }();
    return make ? qmlAttachedPropertiesObject(item, make, true) : nullptr;
}

}  // namespace

OverlayPillItem::OverlayPillItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , compactWaveform_(new CompactWaveformItem(this))
    , sayListening_(new UiTimer(this))
{
    setAntialiasing(true);
    setFillColor(Qt::transparent);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setWidth(OverlayPillView::viewWidth);
    setHeight(OverlayPillView::viewHeight);
    compactWaveform_->setVisible(false);
    sayListening_->setInterval(kChordKeyGapSeconds);
    connect(sayListening_, &UiTimer::triggered, this, [this] {
        if (!recording_)
            return;
        listeningSaid_ = true;
        announce(QStringLiteral("Listening"));
    });
    accessible_ = accessibleAttachedObject(this);
    if (accessible_)
        accessible_->setProperty("role", QVariant::fromValue(QAccessible::StaticText));
    for (Announcement& announcement : announcements_) {
        // Owned by the pill wherever it stands in the scene.
        announcement.item = new QQuickItem(this);
        announcement.item->setParent(this);
        announcement.item->setObjectName(QStringLiteral("recordingAnnouncement"));
        announcement.item->setSize(QSizeF(1, 1));
        announcement.item->setVisible(false);
        announcement.accessible = accessibleAttachedObject(announcement.item);
        if (announcement.accessible)
            announcement.accessible->setProperty("role", QVariant::fromValue(QAccessible::Notification));
    }
}

OverlayPillItem::~OverlayPillItem() = default;

void OverlayPillItem::setView(OverlayPillView* view)
{
    if (view_)
        disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    if (!view_)
        return;
    connect(view_, &OverlayPillView::displayNeeded, this, [this] {
        syncAccessibleWords();
        announceRecording();
        update();
    });
    connect(view_, &OverlayPillView::hostedViewsChanged, this, [this] { syncHostedViews(); });
    connect(view_, &OverlayPillView::announcementRequested, this, [this](const QString& words) { announce(words); });
    syncHostedViews();
    syncAccessibleWords();
    update();
}

void OverlayPillItem::syncAccessibleWords()
{
    // The words the pill shows are what it says: a toast's (a delivery's or a failure's notice),
    // or the status of the processing and success looks ("Ploxen Loading", a hint, "Done"). The
    // recording looks show the user's own words or none.
    QString words;
    if (view_ && view_->isToastActive())
        words = OverlayPillPainter::toastDisplayText(*view_->toastText());
    else if (view_ && view_->state() == OverlayState::processing)
        words = view_->processingStatusText().trimmed();
    else if (view_ && view_->state() == OverlayState::success)
        words = view_->successStatusText().trimmed();
    if (words == accessibleWords_)
        return;
    accessibleWords_ = words;
    if (accessible_)
        accessible_->setProperty("name", words);
}

void OverlayPillItem::announceRecording()
{
    const bool recording = view_ && OverlayStates::isRecording(view_->state());
    if (recording == recording_)
        return;
    recording_ = recording;
    // The pill's own words are the user's while it records: the start and the end are said apart,
    // each once, by the notification coming to show again with its words. The start is said a
    // moment late, once the press is a recording's: the trigger key pressed first and a chord's
    // key just after (the meeting chord) records for that moment, and a press that was a chord's
    // is no dictation a reader hears begin and end.
    if (recording) {
        listeningSaid_ = false;
        sayListening_->restart();
        return;
    }
    if (sayListening_->isRunning()) {
        sayListening_->stop();
        return;
    }
    if (listeningSaid_)
        announce(QStringLiteral("Recording stopped"));
}

void OverlayPillItem::announce(const QString& words)
{
    announcedWords_ = words;
    Announcement& announcement = announcements_[nextAnnouncement_];
    nextAnnouncement_ = 1 - nextAnnouncement_;
    // Under the window's own root, which never hides: under the pill, each time the pill hid and
    // showed again the reader would hear the last words again, and none while it is hidden.
    if (window() && announcement.item->parentItem() != window()->contentItem())
        announcement.item->setParentItem(window()->contentItem());
    announcement.item->setVisible(false);
    if (announcement.accessible)
        announcement.accessible->setProperty("name", words);
    announcement.item->setVisible(!words.isEmpty());
}

void OverlayPillItem::syncHostedViews()
{
    if (!view_)
        return;
    const OverlayPillView::HostedView& compact = view_->compactWaveform();
    compactWaveform_->setVisible(compact.visible);
    compactWaveform_->setLevel(compact.level);
    compactWaveform_->setAnimationActive(compact.animationActive);
    if (compact.visible) {
        compactWaveform_->setPosition(compact.frame.topLeft());
        compactWaveform_->setSize(compact.frame.size());
    }
}

void OverlayPillItem::paint(QPainter* painter)
{
    if (view_)
        OverlayPillPainter::paint(*painter, *view_);
}

void OverlayPillItem::hoverEnterEvent(QHoverEvent* event)
{
    if (events_)
        events_->handleMouseEntered(mapToGlobal(event->position()));
}

void OverlayPillItem::hoverLeaveEvent(QHoverEvent* event)
{
    Q_UNUSED(event);
    if (events_)
        events_->handleMouseExited(QCursor::pos());
}

void OverlayPillItem::hoverMoveEvent(QHoverEvent* event)
{
    if (events_)
        events_->handleMouseMoved(event->position());
}

void OverlayPillItem::mousePressEvent(QMouseEvent* event)
{
    if (events_)
        events_->handleMouseDown(event->position());
    event->accept();
}

}  // namespace ploxen
