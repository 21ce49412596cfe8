import QtQuick

// A list model that follows a list of rows (objects with an `id` and fields of fixed types) in
// place: a row whose fields change is updated, not made anew, so its delegate, and the keyboard
// focus in it, stays while its texts change (a due time counting); only rows that come or go are
// made or removed, and a row that moves keeps its delegate.
ListModel {
    id: model
    function sync(rows) {
        const wanted = rows.map(r => r.id)
        for (let i = count - 1; i >= 0; --i) {
            if (wanted.indexOf(get(i).id) < 0)
                remove(i)
        }
        for (let i = 0; i < rows.length; ++i) {
            let at = -1
            for (let j = i; j < count; ++j) {
                if (get(j).id === rows[i].id) {
                    at = j
                    break
                }
            }
            if (at < 0) {
                insert(i, rows[i])
                continue
            }
            if (at !== i)
                move(at, i, 1)
            const current = get(i)
            for (const key in rows[i]) {
                if (current[key] !== rows[i][key])
                    setProperty(i, key, rows[i][key])
            }
        }
    }
}
