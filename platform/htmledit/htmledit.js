// The page side of the HTML view. Runs in the program's own script world, apart
// from the document's scripts (which are off): it pushes the editing state and the
// document's events to the program and runs the program's commands.
(function () {
    'use strict';
    if (window.corvena)
        return;

    const DEFAULT_COLORS = {
        bgColor: '#ffffff', fgColor: '#000000', linkColor: '#0000ff', alinkColor: '#ff0000', vlinkColor: '#800080'
    };
    const STATE_COMMANDS = ['bold', 'italic', 'underline', 'justifyLeft', 'justifyCenter', 'justifyRight'];
    const ENABLED_COMMANDS = ['cut', 'copy', 'paste', 'undo', 'redo', 'selectAll'];

    let bridge = null;
    const outbox = [];
    let pushPending = false;
    let design = false;
    let generation = 0;
    // The font set at the caret of a document nobody typed into yet: the page
    // keeps it across clicks until the first input (the browser would drop it
    // at the first change of the selection).
    let pristine = false;
    let typingFont = {};
    let reapplying = false;
    // The sheet that keeps the document out of the screen's layout (parsing.js).
    let unlaid = window.corvenaUnlaid || null;
    const sheets = { borders: new CSSStyleSheet(), details: new CSSStyleSheet() };
    sheets.borders.replaceSync(
        'table:not([border]), table[border="0"], table:not([border]) td, table[border="0"] td,' +
        'table:not([border]) th, table[border="0"] th { outline: 1px dotted #a0a0a0; outline-offset: -1px; }');
    sheets.details.replaceSync(
        'form { outline: 1px dashed #a0a0a0; outline-offset: -1px; }' +
        'a[name]:not([href])::before { content: "\\2693"; color: #808080; }');

    function normalColor(value) {
        if (!value)
            return '';
        if (/^[0-9a-f]{6}$/i.test(value))
            value = '#' + value;
        const ctx = normalColor.ctx || (normalColor.ctx = document.createElement('canvas').getContext('2d'));
        ctx.fillStyle = '#000000';
        ctx.fillStyle = value;
        const c = ctx.fillStyle;
        if (c.charAt(0) === '#')
            return c;
        const m = /rgba?\((\d+),\s*(\d+),\s*(\d+)/.exec(c);
        return m ? '#' + [m[1], m[2], m[3]].map(n => (+n).toString(16).padStart(2, '0')).join('') : '';
    }

    function cellOf(node) {
        for (; node && node !== document.body; node = node.parentNode) {
            if (node.nodeName === 'TD' || node.nodeName === 'TH')
                return node;
        }
        return null;
    }

    function range() {
        const sel = document.getSelection();
        return sel && sel.rangeCount ? sel.getRangeAt(0) : null;
    }

    // The image the selection holds, or the link the caret is in.
    function selectedElement() {
        const r = range();
        if (!r)
            return null;
        if (r.startContainer === r.endContainer && r.endOffset - r.startOffset === 1) {
            const node = r.startContainer.childNodes[r.startOffset];
            if (node && node.nodeName === 'IMG')
                return node;
        }
        let node = r.startContainer;
        for (; node && node !== document.body; node = node.parentNode) {
            if (node.nodeName === 'A' && node.hasAttribute('href'))
                return node;
        }
        return null;
    }

    function query(fn, name) {
        try {
            return document[fn](name);
        } catch (e) {
            return fn === 'queryCommandValue' ? '' : false;
        }
    }

    function currentState() {
        const r = range();
        const collapsed = !r || r.collapsed;
        const state = {
            generation: generation, design: design, inTable: false, checked: {}, enabled: {}, element: null
        };
        for (const name of STATE_COMMANDS)
            state.checked[name] = query('queryCommandState', name) === true;
        for (const name of ENABLED_COMMANDS)
            state.enabled[name] = query('queryCommandEnabled', name) === true;
        // Clipboard commands follow the selection; pasting needs an editable document.
        state.enabled.copy = !collapsed;
        state.enabled.cut = design && !collapsed;
        state.enabled.paste = design && !!r;
        state.enabled.selectAll = !!document.body;
        if (r) {
            const cell = cellOf(r.startContainer);
            state.inTable = design && !!cell;
        }
        state.fontName = String(query('queryCommandValue', 'fontName') || '').replace(/^["']|["']$/g, '');
        state.fontSize = String(query('queryCommandValue', 'fontSize') || '');
        state.foreColor = normalColor(String(query('queryCommandValue', 'foreColor') || ''));
        const element = selectedElement();
        if (element && element.nodeName === 'IMG')
            state.element = { tag: 'IMG', src: element.getAttribute('src') || '', alt: element.getAttribute('alt') || '' };
        else if (element)
            state.element = { tag: 'A', href: element.getAttribute('href') || '' };
        return state;
    }

    function send(kind, detail) {
        // The view reads no state with the first message: reading it would lay
        // out the whole document.
        const message = [kind, detail || {}, kind === 'ready' ? {} : currentState()];
        if (bridge)
            bridge.receive(message[0], message[1], message[2]);
        else
            outbox.push(message);
    }

    // Selection and input changes come in bursts: one push per burst. The state
    // is read from the layout: a document still out of it pushes once laid out.
    function schedulePush() {
        if (pushPending || unlaid)
            return;
        pushPending = true;
        Promise.resolve().then(function () {
            pushPending = false;
            send('display');
        });
    }

    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.bridge;
        while (outbox.length) {
            const m = outbox.shift();
            bridge.receive(m[0], m[1], m[2]);
        }
    });
    // The document is parsed: the view can work on it without waiting for its
    // pictures, which may come from slow servers.
    send('ready', { url: location.href });

    function reapplyTypingFont() {
        const r = range();
        if (pristine && !reapplying && r && r.collapsed && Object.keys(typingFont).length) {
            reapplying = true;
            for (const name in typingFont)
                document.execCommand(name, false, typingFont[name]);
            reapplying = false;
        }
    }

    // Lets the document into the screen's layout: once set up where it shows,
    // when it comes to show, or for a selection or a command, which work on the layout.
    function layOut() {
        if (!unlaid)
            return;
        document.adoptedStyleSheets = document.adoptedStyleSheets.filter(sheet => sheet !== unlaid);
        unlaid = null;
        // The caret placed without a layout is placed again, and the typing font
        // given meanwhile takes effect.
        if (pristine && document.body && atStart())
            placeCaret(document.body, 0);
        reapplyTypingFont();
    }

    // The caret the view places at the start of a new document.
    function atStart() {
        const r = range();
        return !r || (r.collapsed && r.startContainer === document.body && r.startOffset === 0);
    }

    document.addEventListener('visibilitychange', function () {
        if (!document.hidden) {
            layOut();
            schedulePush();
        }
    });
    document.addEventListener('selectionchange', function () {
        if (!atStart())
            layOut();
        reapplyTypingFont();
        schedulePush();
    });
    document.addEventListener('input', function () {
        if (!reapplying) {
            pristine = false;
            typingFont = {};
        }
        schedulePush();
    });
    document.addEventListener('mousedown', function (e) {
        // A click on an image selects it, so its properties and the image command act on it.
        if (design && e.target.nodeName === 'IMG') {
            const r = document.createRange();
            r.selectNode(e.target);
            const sel = document.getSelection();
            sel.removeAllRanges();
            sel.addRange(r);
            e.preventDefault();
        }
    }, true);
    document.addEventListener('mouseup', function (e) { send('mouseup', { button: e.button }); }, true);
    document.addEventListener('dblclick', function () { send('dblclick'); }, true);
    // The presses and releases the document has seen: the view reads it only after
    // all it gave (a release comes after the text of its press).
    let keysSeen = 0;
    document.addEventListener('keydown', function () { ++keysSeen; }, true);
    document.addEventListener('keyup', function () { ++keysSeen; }, true);
    document.addEventListener('mouseover', function () { send('mouseover'); }, true);
    // Neither links (image-map areas included) nor forms take the view away from its document.
    document.addEventListener('click', function (e) {
        if (e.target.closest && e.target.closest('a[href], area[href]'))
            e.preventDefault();
    }, true);
    document.addEventListener('submit', function (e) { e.preventDefault(); }, true);
    // A refresh header would navigate once the document has loaded, to addresses
    // the page cannot refuse (about:blank): stopping the page then cancels it.
    window.addEventListener('load', function () {
        if (document.querySelector('meta[http-equiv="refresh" i]'))
            window.stop();
    });

    function escapeAttribute(text) {
        return String(text).replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
    }

    function placeCaret(node, offset) {
        const r = document.createRange();
        r.setStart(node, offset);
        r.collapse(true);
        const sel = document.getSelection();
        sel.removeAllRanges();
        sel.addRange(r);
    }

    function tableContext() {
        const r = range();
        if (!design || !r)
            return null;
        const start = cellOf(r.startContainer);
        if (!start)
            return null;
        const table = start.closest('table');
        let end = cellOf(r.endContainer);
        if (!end || end.closest('table') !== table)
            end = start;
        const rowOf = cell => Array.prototype.indexOf.call(table.rows, cell.parentNode);
        const r1 = rowOf(start), r2 = rowOf(end);
        return {
            table: table,
            index: Array.prototype.indexOf.call(document.getElementsByTagName('table'), table),
            rows: [Math.min(r1, r2), Math.max(r1, r2)],
            cols: [Math.min(start.cellIndex, end.cellIndex), Math.max(start.cellIndex, end.cellIndex)],
        };
    }

    function newCell(like) {
        const cell = document.createElement(like ? like.nodeName : 'TD');
        cell.appendChild(document.createElement('br'));
        return cell;
    }

    // Replaces the table through the editing commands, so the change is one undo
    // step, then puts the caret into the given cell of the new table.
    function replaceTable(ctx, copy, row, col) {
        const r = document.createRange();
        r.selectNode(ctx.table);
        const sel = document.getSelection();
        sel.removeAllRanges();
        sel.addRange(r);
        if (!copy) {
            document.execCommand('delete', false, null);
            return;
        }
        document.execCommand('insertHTML', false, copy.outerHTML);
        const table = document.getElementsByTagName('table')[ctx.index];
        if (!table || !table.rows.length)
            return;
        const tr = table.rows[Math.max(0, Math.min(row, table.rows.length - 1))];
        const cell = tr.cells[Math.max(0, Math.min(col, tr.cells.length - 1))];
        if (cell)
            placeCaret(cell, 0);
    }

    const tableOps = {
        insertRow: function (ctx) {
            const copy = ctx.table.cloneNode(true);
            const current = copy.rows[ctx.rows[0]];
            const tr = document.createElement('tr');
            for (const cell of current.cells) {
                const added = newCell(cell);
                if (cell.colSpan > 1)
                    added.colSpan = cell.colSpan;
                tr.appendChild(added);
            }
            current.parentNode.insertBefore(tr, current);
            replaceTable(ctx, copy, ctx.rows[0], 0);
        },
        insertCol: function (ctx) {
            const copy = ctx.table.cloneNode(true);
            const col = ctx.cols[0];
            for (const tr of copy.rows)
                tr.insertBefore(newCell(tr.cells[col] || tr.cells[tr.cells.length - 1]), tr.cells[col] || null);
            replaceTable(ctx, copy, ctx.rows[0], col);
        },
        deleteRows: function (ctx) {
            const copy = ctx.table.cloneNode(true);
            for (let i = ctx.rows[1]; i >= ctx.rows[0]; --i)
                copy.rows[i].remove();
            replaceTable(ctx, copy.rows.length ? copy : null, ctx.rows[0], 0);
        },
        deleteCols: function (ctx) {
            const copy = ctx.table.cloneNode(true);
            for (const tr of Array.from(copy.rows)) {
                for (let i = ctx.cols[1]; i >= ctx.cols[0]; --i) {
                    if (tr.cells[i])
                        tr.cells[i].remove();
                }
                if (!tr.cells.length)
                    tr.remove();
            }
            replaceTable(ctx, copy.rows.length ? copy : null, ctx.rows[0], ctx.cols[0]);
        },
    };

    window.corvena = {
        setup: function (options) {
            generation = options.generation;
            design = !!options.design;
            document.designMode = design ? 'on' : 'off';
            pristine = design;
            typingFont = {};
            this.styles(options.borders, options.details);
            if (document.body)
                placeCaret(document.body, 0);
            // Laid out once, as set up, where the view shows: the page learns
            // that it was hidden only later.
            if (options.shown && !document.hidden)
                layOut();
            schedulePush();
        },
        keys: function () {
            return keysSeen;
        },
        shown: function () {
            layOut();
            schedulePush();
        },
        styles: function (borders, details) {
            const list = [];
            if (borders)
                list.push(sheets.borders);
            if (details)
                list.push(sheets.details);
            if (unlaid)
                list.push(unlaid);
            document.adoptedStyleSheets = list;
        },
        exec: function (name, value) {
            const r = range();
            const typing = pristine && r && r.collapsed && (name === 'fontName' || name === 'fontSize');
            if (typing)
                typingFont[name] = value;
            // The font for what is typed next is given when the document is laid out.
            if (typing && unlaid)
                return true;
            layOut();
            const done = document.execCommand(name, false, value === undefined ? null : value);
            schedulePush();
            return done;
        },
        // A word without markup (a mail-merge placeholder) goes in as typed text, in
        // the formatting at the caret: the browser puts inserted HTML outside the
        // font element the caret ends.
        paste: function (html) {
            return this.exec(/^[^<>&\s]+$/.test(html) ? 'insertText' : 'insertHTML', html);
        },
        table: function (op) {
            layOut();
            const ctx = tableContext();
            if (ctx)
                tableOps[op](ctx);
            schedulePush();
            return !!ctx;
        },
        image: function (src, alt) {
            layOut();
            const element = selectedElement();
            if (element && element.nodeName === 'IMG') {
                element.setAttribute('src', src);
                if (alt)
                    element.setAttribute('alt', alt);
                else
                    element.removeAttribute('alt');
            } else {
                let html = '<img src="' + escapeAttribute(src) + '"';
                if (alt)
                    html += ' alt="' + escapeAttribute(alt) + '"';
                document.execCommand('insertHTML', false, html + '>');
            }
            schedulePush();
        },
        link: function (href) {
            layOut();
            const element = selectedElement();
            if (element && element.nodeName === 'A')
                element.setAttribute('href', href);
            else
                document.execCommand('createLink', false, href);
            schedulePush();
        },
        find: function (text, matchCase, backward) {
            layOut();
            return window.find(text, matchCase, backward, true, false, false, false);
        },
        // Every node of the document in order: the comments around the HTML
        // element belong to the message as much as the element itself.
        html: function () {
            const parts = [];
            for (const node of document.childNodes) {
                if (node.nodeType === Node.DOCUMENT_TYPE_NODE)
                    parts.push(new XMLSerializer().serializeToString(node));
                else if (node.nodeType === Node.ELEMENT_NODE)
                    parts.push(node.outerHTML);
                else if (node.nodeType === Node.COMMENT_NODE)
                    parts.push('<!--' + node.data + '-->');
            }
            return parts.join('\n');
        },
        // The text as rendered.
        text: function () {
            layOut();
            return document.body ? document.body.innerText : '';
        },
        bodyAttribute: function (name) {
            return document.body ? document.body.getAttribute(name) : null;
        },
        setBodyAttribute: function (name, value) {
            document.body.setAttribute(name, value);
        },
        removeBodyAttribute: function (name) {
            document.body.removeAttribute(name);
        },
        color: function (name) {
            return normalColor(document[name]) || DEFAULT_COLORS[name];
        },
        setColor: function (name, value) {
            document[name] = value;
        },
    };
})();
