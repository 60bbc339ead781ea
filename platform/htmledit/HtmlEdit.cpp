#include "HtmlEdit.h"

#include "BusyWait.h"
#include "Failure.h"
#include "Guard.h"
#include "FindDialog.h"
#include "HtmlEditBridge.h"
#include "HtmlEditPage.h"
#include "HtmlEditPrint.h"
#include "HtmlImageDialog.h"
#include "HtmlLinkDialog.h"
#include "PlatformLog.h"
#include "PrintDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineView>
#include <algorithm>

namespace {
// Failure numbers of the view.
constexpr int kNotReady = 440;       // the page did not answer in time
constexpr int kNotSupported = 438;   // no such command
// For the load, then again for the answer: generous, so a slow or busy machine
// still reads a large document, yet bounded, so a stuck page cannot hang the program.
// A load given while the page runs a long script can be held by the web engine for
// its own half-minute timeout on a busy machine: the wait outlasts it.
constexpr int kWaitMilliseconds = 60000;
// The page takes a key given to it as soon as it answers scripts again: a count
// that does not move for this long misses a key that never reached it.
constexpr int kKeyProgressMilliseconds = 2000;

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
    , m_print(new HtmlEditPrint(m_page, this))
{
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
    m_page->setWebChannel(channel, HtmlEditPage::ScriptWorld);
    // The page gets the view's scripts once it has the channel they talk through.
    m_load = new HtmlEditLoad(m_page, m_bridge, [this] { return setupOptions(); }, this);

    connect(m_load, &HtmlEditLoad::dropped, this, &HtmlEdit::documentDropped);
    connect(m_load, &HtmlEditLoad::lost, this, &HtmlEdit::documentLost);
    connect(m_load, &HtmlEditLoad::complete, this, &HtmlEdit::documentComplete);
    connect(m_bridge, &HtmlEditBridge::received, this, &HtmlEdit::received);
    connect(m_print, &HtmlEditPrint::failed, this, &HtmlEdit::printFailed);
    connect(m_print, &HtmlEditPrint::finished, this, &HtmlEdit::printFinished);
    // Validation is for a move to another control of the same window: another
    // window or a dialog taking the focus does not leave the view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inView = [this](const QWidget* w) { return w == m_view || m_view->isAncestorOf(w); };
        if (old && now && inView(old) && !inView(now) && now->window() == window())
            emit validate();
    });

    // An empty document to start with; when even that cannot be handed to the
    // page, the readers report it.
    Guard::discardFailure(CORVENA_PLATFORM, "handing the first empty document to the page",
                          [this] { setDocumentHTML(QString()); });
}

HtmlEdit::~HtmlEdit() = default;

void HtmlEdit::setBrowseMode(bool on)
{
    m_browseMode = on;
    if (m_load->state() == DocumentState::Ready)
        applySetup();
}

void HtmlEdit::setDocumentHTML(const QString& html)
{
    m_load->load(html);
    m_keysGiven = 0;
    m_keysSeen = 0;
    holdKeys();
}

void HtmlEdit::documentDropped()
{
    m_state.clear();
    // Keys typed for a document that will not show them go nowhere.
    m_holdingKeys = false;
    ++m_keyWait;
    m_heldKeys.clear();
    m_keysDown.clear();
}

void HtmlEdit::documentComplete()
{
    const int generation = m_load->generation();
    const QPointer<HtmlEdit> self(this);
    emit DocumentComplete();
    // What was typed meanwhile goes in after what the handlers asked of the page
    // (the typing font).
    if (self && m_load->generation() == generation)
        holdKeysUntilThePageAnswers();
}

void HtmlEdit::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page learns that it shows only later; the document is laid out now.
    call(QStringLiteral("shown"));
    // Before that, nothing typed would show. A document not yet complete holds
    // the keys until then anyway.
    if (m_load->isComplete())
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
    case QEvent::KeyRelease: {
        if (m_holdingKeys) {
            m_heldKeys.emplace_back(static_cast<QKeyEvent*>(event)->clone());
            return true;
        }
        // The widget the view makes for its page hands each press and release of a
        // key to it; the releases of a held key's repeats and what only an input
        // method sends are not the page's key events.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched != m_view->focusProxy() || m_load->state() != DocumentState::Ready || key->key() == 0
            || (event->type() == QEvent::KeyRelease && key->isAutoRepeat()))
            break;
        ++m_keysGiven;
        // A key pressed in the document and released there changed it as the page
        // gets it, which may be much later: it is told now. The release of a key
        // pressed elsewhere (the Enter that closed a dialog) is no keystroke.
        if (event->type() == QEvent::KeyPress)
            m_keysDown.insert(key->key());
        else if (m_keysDown.remove(key->key()))
            emit onkeyup();
        break;
    }
    case QEvent::FocusOut:
        // What was held down as the view lost the keyboard is released elsewhere.
        if (watched == m_view->focusProxy())
            m_keysDown.clear();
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
    if (m_load->state() != DocumentState::Ready)
        return; // a document being loaded releases them once complete; none holds none
    holdKeys();
    const int wait = m_keyWait;
    const QPointer<HtmlEdit> self(this);
    m_page->runJavaScript(QStringLiteral("0"), HtmlEditPage::ScriptWorld, [self, wait](const QVariant&) {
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
    return {{QStringLiteral("generation"), m_load->generation()},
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
    // Messages of an earlier document, or from before the view set it up, are stale;
    // the document's arrival is the load's.
    if (kind == QLatin1String("ready") || state.value(QStringLiteral("generation")).toInt() != m_load->generation())
        return;
    m_state = state;
    if (kind == QLatin1String("display")) {
        emit DisplayChanged();
    } else if (kind == QLatin1String("mouseup")) {
        const int button = detail.value(QStringLiteral("button")).toInt();
        emit onmouseup(button == 2 ? Qt::RightButton : button == 1 ? Qt::MiddleButton : Qt::LeftButton);
    } else if (kind == QLatin1String("dblclick")) {
        emit ondblclick();
    } else if (kind == QLatin1String("mouseover")) {
        emit onmouseover();
    }
}

void HtmlEdit::call(const QString& function, const QVariantList& arguments)
{
    m_load->run(HtmlEditPage::scriptCall(function, arguments));
}

QVariant HtmlEdit::evaluate(const QString& function, const QVariantList& arguments)
{
    // One wait from the keys held to the answer.
    const BusyWait busy;
    awaitDocument(QDeadlineTimer(kWaitMilliseconds));
    return answer(HtmlEditPage::scriptCall(function, arguments), QDeadlineTimer(kWaitMilliseconds));
}

void HtmlEdit::flushKeys()
{
    if (m_heldKeys.empty())
        return;
    const BusyWait busy;
    awaitHeldKeys(QDeadlineTimer(kWaitMilliseconds));
}

void HtmlEdit::awaitHeldKeys(const QDeadlineTimer& deadline)
{
    // Each turn ends as the load settles or the held keys go to the page.
    const auto waitForTheLoad = [&] {
        QEventLoop loop;
        connect(this, &HtmlEdit::keysReleased, &loop, &QEventLoop::quit);
        connect(m_load, &HtmlEditLoad::settled, &loop, &QEventLoop::quit);
        wait(loop, deadline);
    };
    while (m_load->state() == DocumentState::Loading && !deadline.hasExpired())
        waitForTheLoad();
    while (m_load->state() == DocumentState::Ready && m_holdingKeys && !m_heldKeys.empty() && !deadline.hasExpired())
        waitForTheLoad();
}

void HtmlEdit::awaitDocument(const QDeadlineTimer& deadline)
{
    // The keys held for the document go to the page before it is read.
    awaitHeldKeys(deadline);
    if (m_load->state() != DocumentState::Ready || (m_holdingKeys && !m_heldKeys.empty()))
        throw Failure(kNotReady, QStringLiteral("The HTML document is not ready"));
    // The page takes the keys given to it apart from the scripts: it is read once
    // it has seen every press and release, so also the text of each press.
    QDeadlineTimer progress(kKeyProgressMilliseconds);
    while (m_keysSeen < m_keysGiven) {
        const int given = m_keysGiven;
        const QVariant seen = answer(QStringLiteral("corvena.keys()"), deadline);
        if (m_load->state() != DocumentState::Ready)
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
    m_page->runJavaScript(script, HtmlEditPage::ScriptWorld, [answer, waiting](const QVariant& value) {
        answer->done = true;
        answer->value = value;
        if (waiting)
            waiting->quit();
    });
    if (!answer->done && !deadline.hasExpired()) {
        // A renderer that dies meanwhile never answers.
        connect(m_page, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
        wait(loop, deadline);
    }
    if (!answer->done && m_load->state() == DocumentState::None)
        throw Failure(kNotReady, QStringLiteral("The HTML document was lost"));
    if (!answer->done)
        throw Failure(kNotReady, QStringLiteral("The HTML document did not answer in time"));
    return answer->value;
}

void HtmlEdit::wait(QEventLoop& loop, const QDeadlineTimer& deadline)
{
    const BusyWait busy;
    QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
    loop.exec();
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
    const bool design = !m_browseMode && m_load->state() == DocumentState::Ready;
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
    if (m_load->state() != DocumentState::Ready)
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
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The keys typed into the view reach the page while it still has the keyboard.
    flushKeys();
    if (prompt && !PrintDialog::ask(this, printer.get()))
        return;
    const BusyWait busy;
    const QDeadlineTimer deadline(kWaitMilliseconds);
    // The page makes the PDF of one run at a time: this one prints what it shows
    // once the last one's is made.
    while (m_print->isAsking() && !deadline.hasExpired()) {
        QEventLoop loop;
        connect(m_print, &HtmlEditPrint::answered, &loop, &QEventLoop::quit);
        wait(loop, deadline);
    }
    awaitDocument(deadline);
    m_print->print(std::move(printer));
}

void HtmlEdit::openFindDialog()
{
    if (!m_find) {
        m_find = new FindDialog(this);
        connect(m_find, &FindDialog::findRequested, this, [this](const QString& text, bool matchCase, bool backward) {
            if (m_load->state() != DocumentState::Ready)
                return;
            const QPointer<FindDialog> dialog(m_find);
            m_page->runJavaScript(HtmlEditPage::scriptCall(QStringLiteral("find"), {text, matchCase, backward}), HtmlEditPage::ScriptWorld,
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
