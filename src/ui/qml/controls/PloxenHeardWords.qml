pragma Singleton
import QtQml

// The words that texts a page keeps across the user's visits elsewhere said last, by the keys
// they are kept as (PloxenAnnouncedText.keptAs): the page made again showing the same words says
// nothing of them, and words that went are forgotten.
QtObject {
    property var words: ({})
    function said(key) { return words[key] || "" }
    function remember(key, text) { words[key] = text }
    function forget(key) { delete words[key] }
}
