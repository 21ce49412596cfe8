import QtQuick
import Ploxen.Controls

// What a screen reader hears of a setup checklist while its step shows: each check whose status
// changes is said with its title ("Key press test: Received"), once. The statuses the checklist
// showed as its step came are read with the step; its rows, made anew at every change, cannot
// tell a change themselves.
PloxenAnnouncement {
    id: news
    // The rows as the step's page gives them: {title, status, ...}.
    property var rows: []
    // Each check's status as last shown, by its title; none before the first look.
    property var shown: null
    function look() {
        const now = {}
        const changed = []
        for (const row of news.rows || []) {
            now[row.title] = row.status
            if (news.shown && news.shown[row.title] !== undefined && news.shown[row.title] !== row.status && row.status.length > 0)
                changed.push(row.title + ": " + row.status)
        }
        news.shown = now
        if (changed.length > 0)
            news.announce(changed.join(". "))
    }
    onRowsChanged: look()
    Component.onCompleted: look()
}
