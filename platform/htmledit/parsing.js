// Runs as a document of the HTML view is created, before it is parsed. A shown
// page is laid out again at each pause of the parser, and a page loaded at all
// is laid out when it has loaded, shown or not: a large document would take a
// time growing with the square of its size to load, and a hidden view would lay
// it out for nothing. The document stays out of the screen's layout until the
// view's script (htmledit.js) lets it in, once parsed and where it shows;
// printing lays it out as always.
(function () {
    'use strict';
    const unlaid = new CSSStyleSheet();
    unlaid.replaceSync('@media screen { html { display: none !important; } }');
    document.adoptedStyleSheets = [unlaid];
    window.corvenaUnlaid = unlaid;
})();
