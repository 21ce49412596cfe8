import QtQuick
import QtQuick.Window
import QtWebEngine
import QtWebChannel
import Ploxen.Theme

// The summary workspace: a fixed window whose whole content is the workspace page. Only the page
// and the fallback page may be shown in it; links leave through the page's own messages.
Window {
    id: root
    width: 800
    height: 900
    minimumWidth: 800
    maximumWidth: 800
    minimumHeight: 900
    maximumHeight: 900
    title: "Summary Workspace"

    required property QtObject profile
    required property QtObject bridge

    signal navigationFinished(url url)
    signal navigationFailed(url url, string error)
    // A navigation away from the page, or a new window, that was not allowed.
    signal navigationRefused(url url)
    signal scriptFinished(int token, var result)

    function loadUrl(address) { view.url = address }
    function stopLoading() { view.stop() }
    function isLoading() { return view.loading }
    // Runs `script` and reports {ok: true} or {error: text}: a throwing script would otherwise
    // look like one that returned nothing.
    function run(token, script) {
        view.runJavaScript("(function () { try { " + script + "\n; return { ok: true }; } catch (e) { return { error: String(e) }; } })()",
                           function (result) { root.scriptFinished(token, result) })
    }

    // The page takes the application's own light or dark look, not the desktop's.
    function applyLook() {
        view.runJavaScript("document.documentElement.dataset.look = '" + Theme.colorScheme + "'")
    }
    Connections {
        target: Theme
        function onAppearanceChanged() { root.applyLook() }
    }

    function evaluate(token, script) {
        view.runJavaScript(script, function (result) { root.scriptFinished(token, result) })
    }

    // The page reaches the bridge through Qt's channel script, put in before the page's own.
    Component.onCompleted: root.profile.userScripts.collection = [{
        name: "qwebchannel",
        sourceUrl: "qrc:/qtwebchannel/qwebchannel.js",
        injectionPoint: WebEngineScript.DocumentCreation,
        worldId: WebEngineScript.MainWorld
    }]

    WebChannel { id: channel }

    WebEngineView {
        id: view
        objectName: "summaryWorkspacePage"
        anchors.fill: parent
        backgroundColor: Theme.lightMode ? "#ffffff" : "#1b1b20"
        // Keys go to the page, so its buttons and links are reached with Tab.
        focus: true
        profile: root.profile
        webChannel: channel
        Component.onCompleted: channel.registerObject("summaryWorkspaceBridge", root.bridge)

        onNavigationRequested: function (request) {
            if (request.url.toString().startsWith("summary-workspace://app/")) {
                request.accept()
            } else {
                request.reject()
                root.navigationRefused(request.url)
            }
        }
        // New windows are never opened: leaving the request unanswered ignores it.
        onNewWindowRequested: function (request) { root.navigationRefused(request.requestedUrl) }
        onLoadingChanged: function (info) {
            if (info.status === WebEngineView.LoadSucceededStatus) {
                root.applyLook()
                root.navigationFinished(info.url)
            }
            else if (info.status === WebEngineView.LoadFailedStatus)
                root.navigationFailed(info.url, info.errorString)
        }
    }
}
