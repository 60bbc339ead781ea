#include "HtmlEdit.h"

#include "Failure.h"
#include "Guard.h"
#include "FindDialog.h"
#include "HtmlEditBridge.h"
#include "HtmlEditPage.h"
#include "HtmlImageDialog.h"
#include "HtmlLinkDialog.h"
#include "PlatformLog.h"
#include "PrintDialog.h"
#include "RegularFile.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <algorithm>

// The page script lives in the program's static library: its resource is
// registered explicitly.
static void initResources()
{
    Q_INIT_RESOURCE(htmledit);
}

namespace {
// Writes all of bytes. A write cut short (a full disk) is followed by one that
// fails with the system's reason.
bool writeWhole(QFile& file, const QByteArray& bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

// Whether the PDF file was written to its end ("%%EOF" and a line end).
bool pdfIsWhole(const QString& path)
{
    QFile file;
    if (!RegularFile::open(file, path, QIODevice::ReadOnly) || file.size() < 8 || !file.seek(file.size() - 8))
        return false;
    return file.read(8).contains("%%EOF");
}

// Failure numbers of the view.
constexpr int kNotReady = 440;       // the page did not answer in time
constexpr int kNotSupported = 438;   // no such command
constexpr int kCannotLoad = 75;      // the document could not be handed to the page
// For the load, then again for the answer: generous, so a slow or busy machine
// still reads a large document, yet bounded, so a stuck page cannot hang the program.
// A load given while the page runs a long script can be held by the web engine for
// its own half-minute timeout on a busy machine: the wait outlasts it.
constexpr int kWaitMilliseconds = 60000;
// A printer gets each page as a picture at its resolution: paper needs no more than
// this, and more makes a long message take minutes and hundreds of megabytes (1200
// dots per inch, a PDF file's high resolution, is 16 times the work).
constexpr int kPrintDotsPerInch = 300;
// The page takes a key given to it as soon as it answers scripts again: a count
// that does not move for this long misses a key that never reached it.
constexpr int kKeyProgressMilliseconds = 2000;
// How many times a document that came without the view's script is loaded again.
constexpr int kScriptReloads = 2;
// A loaded document is asked this often whether the view's script ran in it, and
// for this long before it is taken for a page without it.
constexpr int kScriptPollMilliseconds = 100;
constexpr int kScriptWaitMilliseconds = 5000;
constexpr quint32 kWorld = QWebEngineScript::ApplicationWorld;
// Empties what the page shows: the document it holds is no longer the view's.
const QString kEmptyThePage = QStringLiteral("document.designMode = 'off';"
                                             "if (document.documentElement) document.documentElement.replaceChildren();");

QString resourceText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing resource %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// Names of the page's editing commands, and of the commands whose state it pushes.
QString commandName(int command)
{
    switch (command) {
    case HtmlEdit::DECMD_BOLD: return QStringLiteral("bold");
    case HtmlEdit::DECMD_ITALIC: return QStringLiteral("italic");
    case HtmlEdit::DECMD_UNDERLINE: return QStringLiteral("underline");
    case HtmlEdit::DECMD_COPY: return QStringLiteral("copy");
    case HtmlEdit::DECMD_CUT: return QStringLiteral("cut");
    case HtmlEdit::DECMD_PASTE: return QStringLiteral("paste");
    case HtmlEdit::DECMD_UNDO: return QStringLiteral("undo");
    case HtmlEdit::DECMD_REDO: return QStringLiteral("redo");
    case HtmlEdit::DECMD_SELECTALL: return QStringLiteral("selectAll");
    case HtmlEdit::DECMD_INDENT: return QStringLiteral("indent");
    case HtmlEdit::DECMD_OUTDENT: return QStringLiteral("outdent");
    case HtmlEdit::DECMD_JUSTIFYLEFT: return QStringLiteral("justifyLeft");
    case HtmlEdit::DECMD_JUSTIFYCENTER: return QStringLiteral("justifyCenter");
    case HtmlEdit::DECMD_JUSTIFYRIGHT: return QStringLiteral("justifyRight");
    case HtmlEdit::DECMD_ORDERLIST: return QStringLiteral("insertOrderedList");
    case HtmlEdit::DECMD_UNORDERLIST: return QStringLiteral("insertUnorderedList");
    case HtmlEdit::DECMD_SETFONTNAME: return QStringLiteral("fontName");
    case HtmlEdit::DECMD_SETFONTSIZE: return QStringLiteral("fontSize");
    case HtmlEdit::DECMD_SETFORECOLOR: return QStringLiteral("foreColor");
    default: return {};
    }
}

QString tableOperation(int command)
{
    switch (command) {
    case HtmlEdit::DECMD_INSERTROW: return QStringLiteral("insertRow");
    case HtmlEdit::DECMD_INSERTCOL: return QStringLiteral("insertCol");
    case HtmlEdit::DECMD_DELETEROWS: return QStringLiteral("deleteRows");
    case HtmlEdit::DECMD_DELETECOLS: return QStringLiteral("deleteCols");
    default: return {};
    }
}

QString colorProperty(HtmlEdit::DocumentColor which)
{
    switch (which) {
    case HtmlEdit::DocumentColor::Background: return QStringLiteral("bgColor");
    case HtmlEdit::DocumentColor::Text: return QStringLiteral("fgColor");
    case HtmlEdit::DocumentColor::Link: return QStringLiteral("linkColor");
    case HtmlEdit::DocumentColor::ActiveLink: return QStringLiteral("alinkColor");
    case HtmlEdit::DocumentColor::VisitedLink: return QStringLiteral("vlinkColor");
    }
    return {};
}

// "corvena.function(arguments...)", the arguments written as JSON.
QString scriptCall(const QString& function, const QVariantList& arguments)
{
    QString args = QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(arguments)).toJson(QJsonDocument::Compact));
    return QStringLiteral("corvena.%1(%2)").arg(function, args.mid(1, args.size() - 2));
}

bool clipboardHasContent()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && (data->hasText() || data->hasHtml() || data->hasImage());
}
}

HtmlEdit::HtmlEdit(QWidget* parent)
    : QWidget(parent)
    , m_page(new HtmlEditPage(this))
    , m_view(new QWebEngineView(this))
    , m_bridge(new HtmlEditBridge(this))
{
    initResources();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setPage(m_page);
    setFocusProxy(m_view);
    // The keys reach the widget the view makes for its page (its focus proxy).
    m_view->installEventFilter(this);
    for (QWidget* child : m_view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->installEventFilter(this);
    // The editor shows its own popup on the right button's release.
    m_view->setContextMenuPolicy(Qt::PreventContextMenu);

    auto* channel = new QWebChannel(this);
    channel->registerObject(QStringLiteral("bridge"), m_bridge);
    m_page->setWebChannel(channel, kWorld);
    QWebEngineScript script;
    script.setName(QStringLiteral("corvena-htmledit"));
    script.setWorldId(kWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + u'\n'
                         + resourceText(QStringLiteral(":/htmledit/htmledit.js")));
    // Before the document is parsed: it is laid out once parsed, and only where it shows.
    QWebEngineScript parsing;
    parsing.setName(QStringLiteral("corvena-htmledit-parsing"));
    parsing.setWorldId(kWorld);
    parsing.setInjectionPoint(QWebEngineScript::DocumentCreation);
    parsing.setRunsOnSubFrames(false);
    parsing.setSourceCode(resourceText(QStringLiteral(":/htmledit/parsing.js")));
    m_scripts = {script, parsing};
    installScripts();

    connect(m_page, &QWebEnginePage::loadFinished, this, &HtmlEdit::onLoadFinished);
    // A document the view did not load (the page can be taken to about:blank,
    // which it cannot refuse) is never read as the message. A jump to an anchor
    // keeps the document.
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) != QUrl::fromLocalFile(m_file))
            loseDocument(QStringLiteral("The HTML view was taken to another page"));
    });
    // A page whose renderer died holds no document until the next one is loaded.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        loseDocument(QStringLiteral("The page process of the HTML view ended"));
    });
    connect(m_bridge, &HtmlEditBridge::received, this, &HtmlEdit::received);
    connect(m_view, &QWebEngineView::printFinished, this, &HtmlEdit::printEnded);
    connect(m_page, &QWebEnginePage::pdfPrintingFinished, this,
            [this](const QString&, bool success) { printEnded(success); });
    // Validation is for a move to another control of the same window: another
    // window or a dialog taking the focus does not leave the view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inView = [this](const QWidget* w) { return w == m_view || m_view->isAncestorOf(w); };
        if (old && now && inView(old) && !inView(now) && now->window() == window())
            emit validate();
    });

    if (!m_folder.isValid())
        qWarning("html view: no temporary folder");
    m_file = m_folder.filePath(QStringLiteral("document.html"));
    // An empty document to start with; when even that cannot be handed to the
    // page, the readers report it.
    Guard::discardFailure(CORVENA_PLATFORM, "handing the first empty document to the page",
                          [this] { setDocumentHTML(QString()); });
}

HtmlEdit::~HtmlEdit() = default;

void HtmlEdit::setBrowseMode(bool on)
{
    m_browseMode = on;
    if (m_documentState == DocumentState::Ready)
        applySetup();
}

void HtmlEdit::setDocumentHTML(const QString& html)
{
    ++m_generation;
    // The previous document goes with its commands, states and the keys held for it.
    dropDocument();
    // A byte-order mark makes the page read the text as UTF-8 whatever the
    // document declares.
    QFile file(m_file);
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + html.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) || !writeWhole(file, bytes)) {
        // Nothing of an earlier message stays on show as if it were this one.
        m_page->triggerAction(QWebEnginePage::Stop);
        m_page->runJavaScript(kEmptyThePage, kWorld);
        throw Failure(kCannotLoad, QStringLiteral("Cannot hand the document to the page: %1").arg(file.errorString()));
    }
    file.close();
    m_documentState = DocumentState::Loading;
    m_scriptReloads = 0;
    m_keysGiven = 0;
    m_keysSeen = 0;
    holdKeys();
    m_page->loadDocument(documentUrl());
}

QUrl HtmlEdit::documentUrl() const
{
    QUrl url = QUrl::fromLocalFile(m_file);
    url.setQuery(QString::number(m_generation));
    return url;
}

void HtmlEdit::installScripts()
{
    QWebEngineScriptCollection& collection = m_page->scripts();
    for (const QWebEngineScript& script : std::as_const(m_scripts)) {
        for (const QWebEngineScript& installed : collection.find(script.name()))
            collection.remove(installed);
        collection.insert(script);
    }
}

void HtmlEdit::dropDocument()
{
    m_documentState = DocumentState::None;
    m_checkingScript = false;
    m_completed = false;
    m_pending.clear();
    m_state.clear();
    // Keys typed for a document that will not show them go nowhere.
    m_holdingKeys = false;
    ++m_keyWait;
    m_heldKeys.clear();
    // Readers waiting for a load stop waiting.
    emit loadSettled(QPrivateSignal());
}

void HtmlEdit::loseDocument(const QString& reason)
{
    if (m_documentState == DocumentState::None)
        return;
    qCWarning(CORVENA_PLATFORM) << "html view: the document is lost:" << reason;
    dropDocument();
    emit documentLost(reason);
}

void HtmlEdit::onLoadFinished(bool)
{
    // The page's script reports the parsed document, often just after this; a page
    // without it is found out here. A load that reports failure still holds the
    // document: the page stops itself to cancel a refresh header.
    if (m_page->url().query() == QString::number(m_generation))
        documentReady(false);
}

bool HtmlEdit::isCurrentDocument(const QUrl& url) const
{
    return url.adjusted(QUrl::RemoveQuery) == QUrl::fromLocalFile(m_file)
        && url.query() == QString::number(m_generation);
}

void HtmlEdit::documentReady(bool scriptRan)
{
    if (m_documentState != DocumentState::Loading)
        return;
    if (scriptRan) {
        setUpDocument();
        return;
    }
    if (m_checkingScript)
        return;
    m_checkingScript = true;
    m_scriptWait.setRemainingTime(kScriptWaitMilliseconds);
    checkScript();
}

void HtmlEdit::checkScript()
{
    // The view's script runs in a task of its own once the document is parsed, so
    // the load can be reported before it, and the report of an earlier load can come
    // while the page still holds that one: the page is asked what it holds. A page
    // that a new page process made (after the last one ended) can come without the
    // view's script: the web engine does not always give the new process the page's
    // scripts. Such a page neither edits nor can be read, so it is not taken for the
    // document.
    const int generation = m_generation;
    const QPointer<HtmlEdit> self(this);
    m_page->runJavaScript(
        QStringLiteral("[location.href, typeof corvena === 'object']"), kWorld, [self, generation](const QVariant& answer) {
            if (!self || self->m_generation != generation || self->m_documentState != DocumentState::Loading
                || !self->m_checkingScript)
                return;
            const QVariantList held = answer.toList();
            if (held.value(1).toBool() && self->isCurrentDocument(QUrl(held.value(0).toString()))) {
                self->setUpDocument();
                return;
            }
            if (!self->m_scriptWait.hasExpired()) {
                QTimer::singleShot(kScriptPollMilliseconds, self, [self, generation] {
                    if (self && self->m_generation == generation && self->m_checkingScript)
                        self->checkScript();
                });
                return;
            }
            self->m_checkingScript = false;
            self->reloadWithScripts();
        });
}

void HtmlEdit::reloadWithScripts()
{
    if (m_scriptReloads == kScriptReloads) {
        loseDocument(QStringLiteral("The page of the HTML view came without the view's script"));
        return;
    }
    ++m_scriptReloads;
    qCWarning(CORVENA_PLATFORM) << "html view: the page came without the view's script: it gets it again and the"
                                << "document once more";
    installScripts();
    // Held keys and commands given meanwhile wait for the document as loaded again.
    ++m_generation;
    m_page->loadDocument(documentUrl());
}

void HtmlEdit::setUpDocument()
{
    m_documentState = DocumentState::Ready;
    m_checkingScript = false;
    const int generation = m_generation;
    const QPointer<HtmlEdit> self(this);
    m_page->runJavaScript(scriptCall(QStringLiteral("setup"), {setupOptions()}), kWorld,
                          [self, generation](const QVariant&) {
                              if (!self || self->m_generation != generation)
                                  return;
                              self->m_completed = true;
                              emit self->DocumentComplete();
                              // What was typed meanwhile goes in after what the
                              // handlers asked of the page (the typing font).
                              if (self && self->m_generation == generation)
                                  self->holdKeysUntilThePageAnswers();
                          });
    const QStringList pending = std::exchange(m_pending, {});
    for (const QString& script : pending)
        m_page->runJavaScript(script, kWorld);
    emit loadSettled(QPrivateSignal());
}

void HtmlEdit::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page learns that it shows only later; the document is laid out now.
    call(QStringLiteral("shown"));
    // Before that, nothing typed would show. A document not yet complete holds
    // the keys until then anyway.
    if (m_completed)
        holdKeysUntilThePageAnswers();
}

bool HtmlEdit::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == m_view && static_cast<QChildEvent*>(event)->child()->isWidgetType())
            static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (m_holdingKeys) {
            m_heldKeys.emplace_back(static_cast<QKeyEvent*>(event)->clone());
            return true;
        }
        // The widget the view makes for its page hands each press and release of a
        // key to it; the releases of a held key's repeats and what only an input
        // method sends are not the page's key events.
        if (watched == m_view->focusProxy() && m_documentState == DocumentState::Ready
            && static_cast<QKeyEvent*>(event)->key() != 0
            && !(event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->isAutoRepeat()))
            ++m_keysGiven;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void HtmlEdit::holdKeys()
{
    m_holdingKeys = true;
    ++m_keyWait;
}

void HtmlEdit::holdKeysUntilThePageAnswers()
{
    if (m_documentState != DocumentState::Ready)
        return; // a document being loaded releases them once complete; none holds none
    holdKeys();
    const int wait = m_keyWait;
    const QPointer<HtmlEdit> self(this);
    m_page->runJavaScript(QStringLiteral("0"), kWorld, [self, wait](const QVariant&) {
        if (self && self->m_keyWait == wait)
            self->releaseKeys();
    });
}

void HtmlEdit::releaseKeys()
{
    m_holdingKeys = false;
    QWidget* target = m_view->focusProxy() ? m_view->focusProxy() : m_view;
    // A key given back that starts another wait is held again, in order.
    for (const auto& key : std::exchange(m_heldKeys, {}))
        QCoreApplication::sendEvent(target, key.get());
    emit keysReleased(QPrivateSignal());
}

QVariantMap HtmlEdit::setupOptions() const
{
    return {{QStringLiteral("generation"), m_generation},
            {QStringLiteral("shown"), isVisible()},
            {QStringLiteral("design"), !m_browseMode},
            {QStringLiteral("borders"), m_showBorders},
            {QStringLiteral("details"), m_showDetails}};
}

void HtmlEdit::applySetup()
{
    call(QStringLiteral("setup"), {setupOptions()});
}

void HtmlEdit::received(const QString& kind, const QVariantMap& detail, const QVariantMap& state)
{
    if (kind == QLatin1String("ready")) {
        if (isCurrentDocument(QUrl(detail.value(QStringLiteral("url")).toString())))
            documentReady(true);
        return;
    }
    // Messages of an earlier document, or from before the view set it up, are stale.
    if (state.value(QStringLiteral("generation")).toInt() != m_generation)
        return;
    m_state = state;
    if (kind == QLatin1String("display")) {
        emit DisplayChanged();
    } else if (kind == QLatin1String("mouseup")) {
        const int button = detail.value(QStringLiteral("button")).toInt();
        emit onmouseup(button == 2 ? Qt::RightButton : button == 1 ? Qt::MiddleButton : Qt::LeftButton);
    } else if (kind == QLatin1String("dblclick")) {
        emit ondblclick();
    } else if (kind == QLatin1String("keyup")) {
        emit onkeyup();
    } else if (kind == QLatin1String("mouseover")) {
        emit onmouseover();
    }
}

void HtmlEdit::runScript(const QString& script)
{
    if (m_documentState == DocumentState::Ready)
        m_page->runJavaScript(script, kWorld);
    else if (m_documentState == DocumentState::Loading)
        m_pending.append(script);
}

void HtmlEdit::call(const QString& function, const QVariantList& arguments)
{
    runScript(scriptCall(function, arguments));
}

QVariant HtmlEdit::evaluate(const QString& function, const QVariantList& arguments)
{
    awaitDocument(QDeadlineTimer(kWaitMilliseconds));
    return answer(scriptCall(function, arguments), QDeadlineTimer(kWaitMilliseconds));
}

void HtmlEdit::flushKeys()
{
    if (!m_heldKeys.empty())
        awaitHeldKeys(QDeadlineTimer(kWaitMilliseconds));
}

void HtmlEdit::awaitHeldKeys(const QDeadlineTimer& deadline)
{
    const auto waitFor = [&](auto signal) {
        QEventLoop loop;
        connect(this, signal, &loop, &QEventLoop::quit);
        connect(this, &HtmlEdit::loadSettled, &loop, &QEventLoop::quit);
        QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    };
    while (m_documentState == DocumentState::Loading && !deadline.hasExpired())
        waitFor(&HtmlEdit::loadSettled);
    while (m_documentState == DocumentState::Ready && m_holdingKeys && !m_heldKeys.empty() && !deadline.hasExpired())
        waitFor(&HtmlEdit::keysReleased);
}

void HtmlEdit::awaitDocument(const QDeadlineTimer& deadline)
{
    // The keys held for the document go to the page before it is read.
    awaitHeldKeys(deadline);
    if (m_documentState != DocumentState::Ready || (m_holdingKeys && !m_heldKeys.empty()))
        throw Failure(kNotReady, QStringLiteral("The HTML document is not ready"));
    // The page takes the keys given to it apart from the scripts: it is read once
    // it has seen every press and release, so also the text of each press.
    QDeadlineTimer progress(kKeyProgressMilliseconds);
    while (m_keysSeen < m_keysGiven) {
        const int given = m_keysGiven;
        const QVariant seen = answer(QStringLiteral("corvena.keys()"), deadline);
        if (m_documentState != DocumentState::Ready)
            throw Failure(kNotReady, QStringLiteral("The HTML document was lost"));
        bool counted = false;
        const int count = seen.toInt(&counted);
        if (count > m_keysSeen)
            progress.setRemainingTime(kKeyProgressMilliseconds);
        m_keysSeen = std::max(m_keysSeen, count);
        // A page without the view's script counts nothing (its read fails on its
        // own); a key the engine kept from the page is not waited for long.
        if (m_keysSeen < given && (!counted || progress.hasExpired() || deadline.hasExpired())) {
            qCWarning(CORVENA_PLATFORM) << "html view: the page saw" << m_keysSeen << "of" << given << "keys";
            m_keysSeen = given;
        }
    }
}

QVariant HtmlEdit::answer(const QString& script, const QDeadlineTimer& deadline)
{
    struct Answer {
        bool done = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    const QPointer<QEventLoop> waiting(&loop);
    m_page->runJavaScript(script, kWorld, [answer, waiting](const QVariant& value) {
        answer->done = true;
        answer->value = value;
        if (waiting)
            waiting->quit();
    });
    if (!answer->done && !deadline.hasExpired()) {
        QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
        // A renderer that dies meanwhile never answers.
        connect(m_page, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!answer->done && m_documentState == DocumentState::None)
        throw Failure(kNotReady, QStringLiteral("The HTML document was lost"));
    if (!answer->done)
        throw Failure(kNotReady, QStringLiteral("The HTML document did not answer in time"));
    return answer->value;
}

QString HtmlEdit::withCrLf(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    out.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return out;
}

QString HtmlEdit::DocumentHTML()
{
    const QVariant html = evaluate(QStringLiteral("html"));
    if (html.typeId() != QMetaType::QString)
        throw Failure(kNotReady, QStringLiteral("The HTML document gave no text"));
    return withCrLf(html.toString());
}

QString HtmlEdit::bodyText()
{
    const QVariant text = evaluate(QStringLiteral("text"));
    if (text.typeId() != QMetaType::QString)
        throw Failure(kNotReady, QStringLiteral("The HTML document gave no text"));
    return withCrLf(text.toString());
}

QVariant HtmlEdit::ExecCommand(int command, const QVariant& value)
{
    switch (command) {
    case DECMD_GETFONTNAME: return m_state.value(QStringLiteral("fontName")).toString();
    case DECMD_GETFONTSIZE: return m_state.value(QStringLiteral("fontSize")).toString();
    case DECMD_GETFORECOLOR: return m_state.value(QStringLiteral("foreColor")).toString();
    case DECMD_FINDTEXT: openFindDialog(); return {};
    case DECMD_IMAGE: openImageDialog(); return {};
    case DECMD_HYPERLINK: openLinkDialog(); return {};
    case DECMD_PROPERTIES: {
        const QString tag = m_state.value(QStringLiteral("element")).toMap().value(QStringLiteral("tag")).toString();
        if (tag == QLatin1String("IMG"))
            openImageDialog();
        else if (tag == QLatin1String("A"))
            openLinkDialog();
        return {};
    }
    case DECMD_SETFONTNAME:
    case DECMD_SETFONTSIZE:
    case DECMD_SETFORECOLOR:
        call(QStringLiteral("exec"), {commandName(command), value.toString()});
        return {};
    default: break;
    }
    if (const QString op = tableOperation(command); !op.isEmpty()) {
        call(QStringLiteral("table"), {op});
        return {};
    }
    if (const QString name = commandName(command); !name.isEmpty()) {
        call(QStringLiteral("exec"), {name});
        return {};
    }
    throw Failure(kNotSupported, QStringLiteral("No such editing command: %1").arg(command));
}

int HtmlEdit::QueryStatus(int command) const
{
    const bool design = !m_browseMode && m_documentState == DocumentState::Ready;
    if (!tableOperation(command).isEmpty())
        return design && m_state.value(QStringLiteral("inTable")).toBool() ? DECMDF_ENABLED : DECMDF_DISABLED;
    switch (command) {
    case DECMD_CUT: return queryCommandEnabled(QStringLiteral("cut")) ? DECMDF_ENABLED : DECMDF_DISABLED;
    case DECMD_COPY: return queryCommandEnabled(QStringLiteral("copy")) ? DECMDF_ENABLED : DECMDF_DISABLED;
    case DECMD_PASTE: return queryCommandEnabled(QStringLiteral("paste")) ? DECMDF_ENABLED : DECMDF_DISABLED;
    case DECMD_UNDO: return queryCommandEnabled(QStringLiteral("undo")) ? DECMDF_ENABLED : DECMDF_DISABLED;
    case DECMD_REDO: return queryCommandEnabled(QStringLiteral("redo")) ? DECMDF_ENABLED : DECMDF_DISABLED;
    case DECMD_SELECTALL:
        return queryCommandEnabled(QStringLiteral("selectAll")) ? DECMDF_ENABLED : DECMDF_DISABLED;
    case DECMD_GETFONTNAME:
    case DECMD_GETFONTSIZE:
    case DECMD_GETFORECOLOR:
    case DECMD_FINDTEXT:
        return DECMDF_ENABLED;
    default: break;
    }
    const QString name = commandName(command);
    if (name.isEmpty() && command != DECMD_IMAGE && command != DECMD_HYPERLINK && command != DECMD_PROPERTIES)
        return DECMDF_NOTSUPPORTED;
    if (!design)
        return DECMDF_DISABLED;
    return !name.isEmpty() && queryCommandState(name) ? DECMDF_LATCHED : DECMDF_ENABLED;
}

bool HtmlEdit::queryCommandState(const QString& name) const
{
    const QVariantMap checked = m_state.value(QStringLiteral("checked")).toMap();
    for (auto it = checked.cbegin(); it != checked.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().toBool();
    }
    return false;
}

bool HtmlEdit::queryCommandEnabled(const QString& name) const
{
    if (m_documentState != DocumentState::Ready)
        return false;
    const QVariantMap enabled = m_state.value(QStringLiteral("enabled")).toMap();
    for (auto it = enabled.cbegin(); it != enabled.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            if (it.key() == QLatin1String("paste"))
                return it.value().toBool() && clipboardHasContent();
            return it.value().toBool();
        }
    }
    return false;
}

void HtmlEdit::pasteHTML(const QString& html)
{
    call(QStringLiteral("paste"), {html});
}

QString HtmlEdit::bodyAttribute(const QString& name)
{
    const QVariant value = evaluate(QStringLiteral("bodyAttribute"), {name});
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

void HtmlEdit::setBodyAttribute(const QString& name, const QString& value)
{
    call(QStringLiteral("setBodyAttribute"), {name, value});
}

void HtmlEdit::removeBodyAttribute(const QString& name)
{
    call(QStringLiteral("removeBodyAttribute"), {name});
}

QString HtmlEdit::documentColor(DocumentColor which)
{
    const QVariant value = evaluate(QStringLiteral("color"), {colorProperty(which)});
    if (value.typeId() != QMetaType::QString)
        throw Failure(kNotReady, QStringLiteral("The HTML document gave no colour"));
    return value.toString();
}

void HtmlEdit::setDocumentColor(DocumentColor which, const QString& color)
{
    call(QStringLiteral("setColor"), {colorProperty(which), color});
}

void HtmlEdit::setShowBorders(bool on)
{
    m_showBorders = on;
    call(QStringLiteral("styles"), {m_showBorders, m_showDetails});
}

void HtmlEdit::setShowDetails(bool on)
{
    m_showDetails = on;
    call(QStringLiteral("styles"), {m_showBorders, m_showDetails});
}

void HtmlEdit::PrintDocument(bool prompt)
{
    if (m_printer)
        return; // a print run is still going
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The keys typed into the view reach the page while it still has the keyboard.
    flushKeys();
    if (prompt && !PrintDialog::ask(this, printer.get()))
        return;
    awaitDocument(QDeadlineTimer(kWaitMilliseconds));
    m_printer = std::move(printer);
    // A PDF file takes the page's own PDF as it is, its text kept as text: a long
    // message is written in seconds, in a small file. A printer, and a PDF file
    // asked for what only a run through the printer does (copies, the last page
    // first, grey), get each page as a picture, at a resolution that suits paper;
    // the printer chosen in the dialog brings its own, which may be lower.
    if (m_printer->outputFormat() == QPrinter::PdfFormat && m_printer->copyCount() == 1
        && m_printer->pageOrder() == QPrinter::FirstPageFirst && m_printer->colorMode() == QPrinter::Color) {
        m_page->printToPdf(m_printer->outputFileName(), m_printer->pageLayout(), m_printer->pageRanges());
    } else {
        m_printer->setResolution(std::min(m_printer->resolution(), kPrintDotsPerInch));
        m_view->print(m_printer.get());
    }
}

void HtmlEdit::printEnded(bool success)
{
    QString target;
    if (m_printer) {
        target = m_printer->outputFileName().isEmpty() ? m_printer->printerName() : m_printer->outputFileName();
        // The PDF writers do not report a write that failed (a full disk): a whole
        // PDF file ends with its end-of-file marker.
        if (success && m_printer->outputFormat() == QPrinter::PdfFormat && !pdfIsWhole(target))
            success = false;
    }
    m_printer.reset();
    emit printFinished(success, target);
}

void HtmlEdit::openFindDialog()
{
    if (!m_find) {
        m_find = new FindDialog(this);
        connect(m_find, &FindDialog::findRequested, this, [this](const QString& text, bool matchCase, bool backward) {
            if (m_documentState != DocumentState::Ready)
                return;
            const QPointer<FindDialog> dialog(m_find);
            m_page->runJavaScript(scriptCall(QStringLiteral("find"), {text, matchCase, backward}), kWorld,
                                  [dialog](const QVariant& found) {
                if (dialog)
                    dialog->showResult(found.toBool());
            });
        });
    }
    m_find->popUp();
}

void HtmlEdit::openImageDialog()
{
    if (!m_imageDialog) {
        m_imageDialog = new HtmlImageDialog(this);
        connect(m_imageDialog, &QDialog::accepted, this, [this] {
            if (!m_imageDialog->source().isEmpty())
                call(QStringLiteral("image"), {m_imageDialog->source(), m_imageDialog->alternateText()});
        });
    }
    const QVariantMap element = m_state.value(QStringLiteral("element")).toMap();
    if (element.value(QStringLiteral("tag")).toString() == QLatin1String("IMG"))
        m_imageDialog->setValues(element.value(QStringLiteral("src")).toString(),
                                 element.value(QStringLiteral("alt")).toString());
    else
        m_imageDialog->setValues({}, {});
    m_imageDialog->open();
}

void HtmlEdit::openLinkDialog()
{
    if (!m_linkDialog) {
        m_linkDialog = new HtmlLinkDialog(this);
        connect(m_linkDialog, &QDialog::accepted, this, [this] {
            if (!m_linkDialog->address().isEmpty())
                call(QStringLiteral("link"), {m_linkDialog->address()});
        });
    }
    const QVariantMap element = m_state.value(QStringLiteral("element")).toMap();
    m_linkDialog->setAddress(element.value(QStringLiteral("tag")).toString() == QLatin1String("A")
                                 ? element.value(QStringLiteral("href")).toString()
                                 : QString());
    m_linkDialog->open();
}
