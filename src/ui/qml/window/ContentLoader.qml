import QtQuick

// A loader that makes its item from `wanted` with `properties` as the item's initial properties
// (so a page's required `page` is there from the start), and makes it again whenever either
// changes (once for changes that come together). An empty address shows nothing.
Loader {
    id: loader
    property url wanted
    property var properties: ({})
    property bool reloadPending: false

    function reload() {
        reloadPending = false
        if (wanted.toString().length === 0)
            setSource("")
        else
            setSource(wanted, properties)
    }
    function scheduleReload() {
        if (reloadPending)
            return
        reloadPending = true
        Qt.callLater(loader.reloadIfPending)
    }
    // A reload already made (the first, once the loader is complete) answers the changes that
    // were waiting for it: the page is not made a second time.
    function reloadIfPending() {
        if (reloadPending)
            reload()
    }
    onWantedChanged: scheduleReload()
    onPropertiesChanged: scheduleReload()
    Component.onCompleted: reload()
}
