// The workspace page: shows one document at a time and posts button presses and link clicks to
// the application. Markdown is rendered without raw HTML and sanitised before it reaches the DOM.
(function () {
    'use strict';
    var markdown = window.markdownit({ html: false, linkify: true });
    var bridge = null;
    var shown = null;

    function post(message) {
        if (bridge)
            bridge.post(message);
    }

    function byId(id) { return document.getElementById(id); }

    function link(url, text) {
        var anchor = document.createElement('a');
        anchor.href = url;
        anchor.textContent = text;
        return anchor;
    }

    function exportPayload() {
        var body = byId('body');
        return {
            title: shown.title,
            plainText: body.innerText,
            html: body.innerHTML,
            markdownText: shown.markdown
        };
    }

    function applyPayload(doc) {
        // Another document opens at its top, not where the last one was left.
        var another = !shown || shown.id !== doc.id || shown.markdown !== doc.markdown;
        shown = doc;
        document.title = doc.title || 'Summary Workspace';
        byId('title').textContent = doc.title;
        byId('meta').textContent = doc.metaLine;
        // Images go: the page's policy would not load them anyway, and the exported HTML (a mail
        // draft, a pasted document) must not fetch them from a place the text names.
        byId('body').innerHTML = window.DOMPurify.sanitize(markdown.render(doc.markdown), { FORBID_TAGS: ['img', 'picture', 'source'] });

        var actions = byId('actions');
        actions.textContent = '';
        (doc.actions || []).forEach(function (action) {
            var button = document.createElement('button');
            button.type = 'button';
            button.textContent = action.label;
            button.dataset.actionId = action.id;
            if (action.emphasized)
                button.className = 'emphasized';
            button.addEventListener('click', function () {
                post({ type: 'action', actionId: action.id, exportPayload: exportPayload() });
            });
            actions.appendChild(button);
        });

        var sources = byId('sources');
        sources.textContent = '';
        (doc.sources || []).forEach(function (source) {
            var row = document.createElement('p');
            row.appendChild(source.url ? link(source.url, source.title) : document.createTextNode(source.title));
            if (source.detail) {
                var detail = document.createElement('span');
                detail.className = 'detail';
                detail.textContent = ' · ' + source.detail;
                row.appendChild(detail);
            }
            sources.appendChild(row);
        });
        if (another)
            window.scrollTo(0, 0);
    }

    // Every link leaves through the application, which decides whether it may open.
    document.addEventListener('click', function (event) {
        var anchor = event.target.closest ? event.target.closest('a[href]') : null;
        if (!anchor)
            return;
        event.preventDefault();
        post({ type: 'openURL', url: anchor.href });
    });

    window.__TUSKEL_SUMMARY_WORKSPACE__ = { applyPayload: applyPayload };

    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.summaryWorkspaceBridge;
        post({ type: 'ready' });
    });
})();
