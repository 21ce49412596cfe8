// A row of a reply's key-points or next-steps card: its marker (the category badge, a dot or the
// step's number), the text shown, which rows are buttons and what a click hands on, and the
// lighter fills under the pointer.

#include "../controls/QmlControlsFixture.h"

namespace ploxen {
namespace {

class AssistantBulletRowView : public test::QmlControlsFixture {
protected:
    // The row of `properties` 360 wide; the document sits beside the chat's views so it finds them.
    QQuickItem* showRow(const QByteArray& properties)
    {
        // What the row handed on, as "action:<id>" and "text:<text>".
        const QByteArray record = "property var handed: []; onTapAction: s => handed = handed.concat(['action:' + s.id]); "
                                  "onTapTextAction: t => handed = handed.concat(['text:' + t]); ";
        if (!showWindow("AssistantBulletRow { objectName: \"row\"; x: 10; y: 10; width: 360; " + record + properties + " }", 400, 120,
                        QStringLiteral("qrc:/qml/assistant/AssistantBulletRowHost.qml")))
            return nullptr;
        return find("row");
    }
    static QStringList handed(QQuickItem* row) { return row->property("handed").toStringList(); }
    bool shows(const char* name) const
    {
        QQuickItem* item = find(name);
        return item && item->isVisible();
    }
    void click(QQuickItem* row)
    {
        const QPointF at = row->mapToScene(QPointF(row->width() - 40, row->height() / 2));
        sendMouse(QEvent::MouseMove, at);
        sendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        sendMouse(QEvent::MouseButtonRelease, at);
    }
};

TEST_F(AssistantBulletRowView, TheMarkerIsTheBadgeADotOrTheStepsNumber)
{
    struct Case {
        const char* properties;
        const char* marker;
        const char* shown;
    };
    const Case cases[] = {
        {"text: 'Note: buy milk'; badgeText: 'Note'; mainText: 'buy milk'", "assistantBulletBadge", "buy milk"},
        {"text: 'Deadline: Friday'", "assistantBulletDot", "Deadline: Friday"},
        {"text: 'Task: call Anna'; badgeText: 'Task'; mainText: 'call Anna'; index: 2; style: AssistantBulletRow.RowStyle.Step",
         "assistantBulletBadge", "call Anna"},
        {"text: 'Call Anna'; index: 2; style: AssistantBulletRow.RowStyle.Step", "assistantBulletNumber", "Call Anna"},
    };
    for (const Case& c : cases) {
        QQuickItem* row = showRow(c.properties);
        ASSERT_TRUE(row) << c.properties;
        for (const char* marker : {"assistantBulletBadge", "assistantBulletDot", "assistantBulletNumber"})
            EXPECT_EQ(shows(marker), std::string_view(marker) == c.marker) << c.properties << " " << marker;
        EXPECT_EQ(find("assistantBulletText")->property("text").toString(), QString::fromUtf8(c.shown)) << c.properties;
        EXPECT_FALSE(shows("assistantBulletAction")) << c.properties;
    }
    // A step's number sits in a 24-point square, the badge's text is the label.
    showRow("text: 'Call Anna'; index: 12; style: AssistantBulletRow.RowStyle.Step");
    EXPECT_EQ(find("assistantBulletNumber")->width(), 24);
    showRow("text: 'Note: buy milk'; badgeText: 'Note'; mainText: 'buy milk'");
    EXPECT_GT(find("assistantBulletBadge")->width(), 14);
}

TEST_F(AssistantBulletRowView, OnlyARowWithASuggestionOrAStepThatSendsItsTextIsAButton)
{
    // A plain key point and a step that hands nothing on are static.
    for (const char* properties : {"text: 'Deadline: Friday'", "text: 'Call Anna'; index: 1; style: AssistantBulletRow.RowStyle.Step"}) {
        QQuickItem* row = showRow(properties);
        ASSERT_TRUE(row);
        EXPECT_FALSE(row->property("isActionable").toBool()) << properties;
        click(row);
        EXPECT_EQ(handed(row), QStringList()) << properties;
    }

    // A step hands on the text shown, without its badge.
    QQuickItem* step = showRow("text: 'Task: call Anna'; badgeText: 'Task'; mainText: 'call Anna'; index: 1; "
                               "style: AssistantBulletRow.RowStyle.Step; offersTextAction: true");
    ASSERT_TRUE(step);
    click(step);
    EXPECT_EQ(handed(step), QStringList{QStringLiteral("text:call Anna")});

    // A key point with a suggestion shows its pill and hands on the suggestion, wherever clicked.
    QQuickItem* point = showRow("text: 'Set a reminder in 10 minutes'; actionSuggestion: ({ id: 'S1', title: 'Set Reminder' })");
    ASSERT_TRUE(point);
    EXPECT_TRUE(shows("assistantBulletAction"));
    click(point);
    EXPECT_EQ(handed(point), QStringList{QStringLiteral("action:S1")});
}

TEST_F(AssistantBulletRowView, ThePointerLightensARowThatActs)
{
    struct Case {
        const char* properties;
        double rest;
        double hovered;
    };
    const Case cases[] = {
        {"text: 'Set a reminder'; actionSuggestion: ({ id: 'S1', title: 'Set Reminder' })", 0.05, 0.08},
        {"text: 'Call Anna'; index: 1; style: AssistantBulletRow.RowStyle.Step; offersTextAction: true", 0.012, 0.04},
        {"text: 'Deadline: Friday'", 0.03, 0.03},
    };
    for (const Case& c : cases) {
        QQuickItem* row = showRow(c.properties);
        ASSERT_TRUE(row);
        EXPECT_FALSE(row->property("isHovered").toBool());
        EXPECT_DOUBLE_EQ(row->property("backgroundOpacity").toDouble(), c.rest) << c.properties;
        sendMouse(QEvent::MouseMove, centreOf(row));
        EXPECT_TRUE(row->property("isHovered").toBool()) << c.properties;
        EXPECT_DOUBLE_EQ(row->property("backgroundOpacity").toDouble(), c.hovered) << c.properties;
        sendMouse(QEvent::MouseMove, QPointF(395, 115));
        EXPECT_FALSE(row->property("isHovered").toBool()) << c.properties;
    }
}

}  // namespace
}  // namespace ploxen
