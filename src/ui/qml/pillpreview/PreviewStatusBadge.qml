import QtQuick

// "Dictating in <application>" in a small dark capsule, with the application's icon when known.
Item {
    id: badge
    property string iconSource: ""
    property string text: ""
    implicitHeight: capsule.height

    Rectangle {
        id: capsule
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(row.implicitWidth + 16, badge.width)
        height: row.implicitHeight + 8
        radius: height / 2
        color: Qt.rgba(0.06, 0.06, 0.07, 0.99)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.04)

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5

            Image {
                objectName: "badgeIcon"
                anchors.verticalCenter: parent.verticalCenter
                visible: badge.iconSource !== ""
                source: badge.iconSource
                width: 15
                height: 15
                smooth: true
                mipmap: true
            }

            Text {
                objectName: "badgeText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, badge.width - 16 - (badge.iconSource !== "" ? 20 : 0))
                textFormat: Text.PlainText
                text: badge.text
                // 8.6 points, to the nearest whole pixel (pixel sizes are integral here); it may
                // shrink to 90 % before it is cut off.
                font.pixelSize: 9
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.68)
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                elide: Text.ElideRight
            }
        }
    }
}
