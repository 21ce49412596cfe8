import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ploxen.Controls

// The account popover: sign-in and sign-up with e-mail, password reset, browser sign-in with the
// providers the backend offers, and the signed-in account with its sign-out. Everything it shows
// and does comes from `popover` (AccountPopoverModel).
Item {
    id: root
    required property var popover
    // A dialog wherever it shows (the central card, the sidebar's popover, the tray's window),
    // named by its title ("Sign In", "Create Account").
    Accessible.role: Accessible.Dialog
    Accessible.name: popover.title
    readonly property color textColor: "#f0f0f4"
    readonly property color mutedColor: "#9a9aa6"
    readonly property color accentColor: "#7c5cff"
    readonly property color backgroundColor: "#1b1c22"
    readonly property color fieldColor: Qt.rgba(0.06, 0.06, 0.08, 0.5)
    readonly property color borderColor: Qt.rgba(1, 1, 1, 0.05)
    readonly property color greenColor: "#35c46a"
    readonly property color blueColor: "#4a9dff"

    // Where the pointing tail goes: under the bubble (the anchor below it) or, for a popover that
    // hangs below its anchor, on top; `tailX` is its offset from the leading edge.
    property bool tailOnTop: false
    property int tailX: 34

    width: 280
    implicitWidth: 280
    implicitHeight: bubble.height + (popover.showsAnchorTail ? 14 : 0)

    Connections {
        target: root.popover
        function onFocusEmailRequested() { emailField.forceActiveFocus() }
        function onAnnounced(words) { accountNews.announce(words) }
    }
    // What the user's own action did that the form coming back does not say (signed out).
    PloxenAnnouncement { id: accountNews; objectName: "accountAnnouncement" }

    Shortcut {
        // With no field focused the pasted text still lands in a field; a focused field pastes
        // on its own.
        sequences: [StandardKey.Paste]
        onActivated: root.popover.pasteFromClipboard()
    }

    Rectangle {
        id: bubble
        objectName: "bubble"
        y: root.popover.showsAnchorTail && root.tailOnTop ? 14 : 0
        width: parent.width
        height: column.implicitHeight + 32
        radius: 14
        color: root.backgroundColor
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16

            Image {
                objectName: "brandLogo"
                visible: root.popover.showsBrandLogo
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 150
                Layout.maximumHeight: 40
                fillMode: Image.PreserveAspectFit
                smooth: true
                source: "qrc:/icons/ploxen-menubar-icon.png"
            }

            RowLayout {
                Layout.fillWidth: true
                PloxenText {
                    objectName: "title"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: root.popover.title
                    color: root.textColor
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                // A dot turning round a ring, made only while loading and turned by a main-thread
                // animation: the style's busy indicator runs render-thread animators, which never
                // finish in a window that has been hidden, and kept the main thread's animation
                // timer ticking 60 times a second for good after a sign-in.
                Loader {
                    objectName: "loadingIndicator"
                    active: root.popover.isLoading
                    visible: active
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    sourceComponent: Item {
                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: "transparent"
                            border.width: 2
                            border.color: Qt.rgba(1, 1, 1, 0.18)
                        }
                        Rectangle {
                            x: (parent.width - width) / 2
                            width: 4
                            height: 4
                            radius: 2
                            color: root.textColor
                        }
                        RotationAnimation on rotation {
                            from: 0
                            to: 360
                            duration: 900
                            loops: Animation.Infinite
                        }
                    }
                }
            }

            // Nobody can sign in while no backend is configured: where to set it.
            PloxenText {
                objectName: "backendMissingHint"
                visible: root.popover.backendMissingHint !== "" && !root.popover.isSignedIn
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: root.popover.backendMissingHint
                color: root.mutedColor
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }

            // Signed out: the form.
            ColumnLayout {
                objectName: "form"
                visible: !root.popover.isSignedIn
                Layout.fillWidth: true
                spacing: 12

                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    Text { text: "Email"; color: root.mutedColor; font.pixelSize: 11 }
                    TextField {
                        id: emailField
                        objectName: "emailField"
                        Accessible.name: "Email"
                        Layout.fillWidth: true
                        text: root.popover.email
                        placeholderText: "you@example.com"
                        font.pixelSize: 13
                        color: root.textColor
                        onTextEdited: root.popover.email = text
                        onActiveFocusChanged: if (activeFocus) root.popover.focusedField = "email"
                        background: Rectangle { radius: 6; color: root.fieldColor; border.width: 1; border.color: root.borderColor }
                    }
                }
                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    Text { text: "Password"; color: root.mutedColor; font.pixelSize: 11 }
                    TextField {
                        objectName: "passwordField"
                        // The name the accessibility bus reads, which never gets the text.
                        property string secretName: "Password"
                        Accessible.name: "Password"
                        Layout.fillWidth: true
                        text: root.popover.password
                        echoMode: TextInput.Password
                        placeholderText: "••••••••"
                        font.pixelSize: 13
                        color: root.textColor
                        onTextEdited: root.popover.password = text
                        onActiveFocusChanged: if (activeFocus) root.popover.focusedField = "password"
                        onAccepted: if (root.popover.submitEnabled) root.popover.submit()
                        background: Rectangle { radius: 6; color: root.fieldColor; border.width: 1; border.color: root.borderColor }
                    }
                }
                Text {
                    objectName: "errorLine"
                    visible: root.popover.errorMessage !== ""
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: root.popover.errorMessage
                    color: "#ff5c5c"
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                    // Room for what a sign-out could not finish, read in full.
                    maximumLineCount: 6
                    elide: Text.ElideRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                RowLayout {
                    objectName: "successLine"
                    visible: root.popover.showSuccess
                    spacing: 6
                    Text { text: "✓"; color: root.greenColor; font.pixelSize: 12 }
                    PloxenText { objectName: "successText"; textFormat: Text.PlainText; text: root.popover.successText; color: root.greenColor; font.pixelSize: 12 }
                }
                // Where the browser sign-in stands, and how to start it again.
                Text {
                    objectName: "socialStatusLine"
                    visible: root.popover.socialSignInStatus !== ""
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: root.popover.socialSignInStatus
                    color: root.textColor
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                    maximumLineCount: 4
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                RowLayout {
                    objectName: "resetLine"
                    visible: root.popover.showResetSuccess
                    Layout.fillWidth: true
                    spacing: 6
                    Text { text: "✉"; color: root.greenColor; font.pixelSize: 11; Layout.alignment: Qt.AlignTop }
                    PloxenText {
                        Layout.fillWidth: true
                        text: "If an account exists for this email, a password reset link has been sent."
                        color: root.greenColor
                        font.pixelSize: 11
                        wrapMode: Text.WordWrap
                        maximumLineCount: 3
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Button {
                        objectName: "submitButton"
                        Layout.fillWidth: true
                        text: root.popover.submitTitle
                        enabled: root.popover.submitEnabled
                        onClicked: root.popover.submit()
                        topPadding: 10
                        bottomPadding: 10
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: parent.text
                            color: "white"
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            horizontalAlignment: Text.AlignHCenter
                        }
                        background: Rectangle { radius: 6; color: root.accentColor; opacity: parent.enabled ? 1 : 0.5 }
                    }
                    RowLayout {
                        objectName: "providerRow"
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: root.popover.providers
                            delegate: Button {
                                required property string modelData
                                objectName: "provider_" + modelData
                                Layout.fillWidth: true
                                // A sign-in waiting for the browser keeps its button: a click starts over.
                                text: root.popover.activeSocialProvider === modelData && !root.popover.providersEnabled
                                      ? "…" : root.popover.providerButtonTitle(modelData)
                                enabled: root.popover.providersEnabled
                                highlighted: root.popover.suggestedProvider === modelData
                                readonly property bool isApple: modelData === "apple"
                                topPadding: 9
                                bottomPadding: 9
                                contentItem: Text {
                                    textFormat: Text.PlainText
                                    text: parent.text
                                    color: parent.isApple ? "black" : Qt.rgba(0.94, 0.94, 0.96, 0.9)
                                    font.pixelSize: 12
                                    font.weight: Font.DemiBold
                                    horizontalAlignment: Text.AlignHCenter
                                    elide: Text.ElideRight
                                }
                                background: Rectangle {
                                    radius: 7
                                    color: parent.isApple ? "white" : Qt.rgba(1, 1, 1, 0.055)
                                    border.width: parent.isApple ? 0 : (parent.highlighted ? 2 : 1)
                                    border.color: parent.highlighted ? root.accentColor : Qt.rgba(1, 1, 1, 0.1)
                                }
                                ToolTip.visible: hovered
                                ToolTip.text: root.popover.providerTooltip(modelData)
                                onClicked: root.popover.socialSignIn(modelData)
                            }
                        }
                    }
                    Button {
                        objectName: "modeSwitch"
                        flat: true
                        Layout.alignment: Qt.AlignHCenter
                        text: root.popover.modeSwitchTitle
                        font.pixelSize: 11
                        palette.buttonText: root.mutedColor
                        onClicked: root.popover.toggleMode()
                    }
                    Button {
                        objectName: "forgotPassword"
                        flat: true
                        Layout.alignment: Qt.AlignHCenter
                        visible: !root.popover.isSignUp
                        enabled: root.popover.forgotPasswordEnabled
                        text: "Forgot password?"
                        font.pixelSize: 11
                        palette.buttonText: root.blueColor
                        onClicked: root.popover.forgotPassword()
                    }
                }
            }

            // Signed in: the account and its sign-out.
            ColumnLayout {
                objectName: "signedIn"
                visible: root.popover.isSignedIn
                Layout.fillWidth: true
                spacing: 12
                RowLayout {
                    spacing: 8
                    Text { text: "●"; color: root.accentColor; font.pixelSize: 13 }
                    PloxenText { objectName: "accountEmail"; textFormat: Text.PlainText; text: root.popover.accountEmail; color: root.textColor; font.pixelSize: 13 }
                }
                // A sign-in no keyring kept: it lasts until the application quits.
                Text {
                    objectName: "sessionNotice"
                    visible: root.popover.sessionNotice !== ""
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: root.popover.sessionNotice
                    color: root.textColor
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                PloxenText {
                    objectName: "signedInErrorLine"
                    visible: root.popover.showError && root.popover.errorMessage !== ""
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: root.popover.errorMessage
                    color: "#ff5c5c"
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                    maximumLineCount: 3
                }
                Button {
                    objectName: "signOutButton"
                    flat: true
                    Layout.fillWidth: true
                    text: "Sign Out"
                    font.pixelSize: 13
                    palette.buttonText: Qt.rgba(0.6, 0.6, 0.65, 0.88)
                    onClicked: root.popover.signOut()
                }
            }
        }
    }

    // The tail: 20 by 12, filled like the bubble and outlined like it on its two slanted sides,
    // overlapping the bubble's edge by a point so no border shows across its base.
    component SidebarPopoverTail: Canvas {
        id: tailShape
        property color fillColor
        // On top of the bubble, pointing up; otherwise under it, pointing down.
        property bool pointsUp: false
        width: 20
        height: 12
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const baseY = tailShape.pointsUp ? height : 0
            const tipY = tailShape.pointsUp ? 0 : height
            ctx.beginPath()
            ctx.moveTo(0, baseY)
            ctx.lineTo(width / 2, tipY)
            ctx.lineTo(width, baseY)
            ctx.closePath()
            ctx.fillStyle = tailShape.fillColor
            ctx.fill()
            ctx.beginPath()
            ctx.moveTo(0, baseY)
            ctx.lineTo(width / 2, tipY)
            ctx.lineTo(width, baseY)
            ctx.strokeStyle = Qt.rgba(1, 1, 1, 0.08)
            ctx.lineWidth = 1
            ctx.stroke()
        }
        onPointsUpChanged: requestPaint()
        onFillColorChanged: requestPaint()
    }

    SidebarPopoverTail {
        id: tail
        objectName: "anchorTail"
        visible: root.popover.showsAnchorTail
        x: root.tailX
        y: root.tailOnTop ? bubble.y - 11 : bubble.y + bubble.height - 1
        fillColor: root.backgroundColor
        pointsUp: root.tailOnTop
    }
}
