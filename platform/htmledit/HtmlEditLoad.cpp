#include "HtmlEditLoad.h"

#include "Failure.h"
#include "HtmlEditBridge.h"
#include "HtmlEditPage.h"
#include "PlatformLog.h"

#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWebEngineScriptCollection>

// The page script lives in the program's static library: its resource is
// registered explicitly.
static void initResources()
{
    Q_INIT_RESOURCE(htmledit);
}

namespace {
// The document could not be handed to the page.
constexpr int kCannotLoad = 75;
// How many times a document that came without the view's script is loaded again.
constexpr int kScriptReloads = 2;
// A loaded document is asked this often whether the view's script ran in it, and
// for this long before it is taken for a page without it.
constexpr int kScriptPollMilliseconds = 100;
constexpr int kScriptWaitMilliseconds = 5000;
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
}

HtmlEditLoad::HtmlEditLoad(HtmlEditPage* page, HtmlEditBridge* bridge, std::function<QVariantMap()> setupOptions,
                           QObject* parent)
    : QObject(parent)
    , m_page(page)
    , m_setupOptions(std::move(setupOptions))
{
    initResources();
    QWebEngineScript script;
    script.setName(QStringLiteral("corvena-htmledit"));
    script.setWorldId(HtmlEditPage::ScriptWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + u'\n'
                         + resourceText(QStringLiteral(":/htmledit/htmledit.js")));
    // Before the document is parsed: it is laid out once parsed, and only where it shows.
    QWebEngineScript parsing;
    parsing.setName(QStringLiteral("corvena-htmledit-parsing"));
    parsing.setWorldId(HtmlEditPage::ScriptWorld);
    parsing.setInjectionPoint(QWebEngineScript::DocumentCreation);
    parsing.setRunsOnSubFrames(false);
    parsing.setSourceCode(resourceText(QStringLiteral(":/htmledit/parsing.js")));
    m_scripts = {script, parsing};
    installScripts();

    connect(m_page, &QWebEnginePage::loadFinished, this, &HtmlEditLoad::onLoadFinished);
    // A document the view did not load (the page can be taken to about:blank,
    // which it cannot refuse) is never read as the message. A jump to an anchor
    // keeps the document.
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) != QUrl::fromLocalFile(m_file))
            loseDocument(QStringLiteral("The HTML view was taken to another page"));
    });
    // A page whose renderer died holds no document until the next one is loaded.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this] { loseDocument(QStringLiteral("The page process of the HTML view ended")); });
    connect(bridge, &HtmlEditBridge::received, this,
            [this](const QString& kind, const QVariantMap& detail) { received(kind, detail); });

    if (!m_folder.isValid())
        qCWarning(CORVENA_PLATFORM) << "html view: no temporary folder:" << m_folder.errorString();
    m_file = m_folder.filePath(QStringLiteral("document.html"));
}

void HtmlEditLoad::load(const QString& html)
{
    ++m_generation;
    // The previous document goes with its commands.
    dropDocument();
    // A byte-order mark makes the page read the text as UTF-8 whatever the
    // document declares.
    QFile file(m_file);
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + html.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) || !writeWhole(file, bytes)) {
        // Nothing of an earlier message stays on show as if it were this one.
        m_page->triggerAction(QWebEnginePage::Stop);
        m_page->runJavaScript(kEmptyThePage, HtmlEditPage::ScriptWorld);
        throw Failure(kCannotLoad, QStringLiteral("Cannot hand the document to the page: %1").arg(file.errorString()));
    }
    file.close();
    m_state = State::Loading;
    m_scriptReloads = 0;
    m_page->loadDocument(documentUrl());
}

QUrl HtmlEditLoad::documentUrl() const
{
    QUrl url = QUrl::fromLocalFile(m_file);
    url.setQuery(QString::number(m_generation));
    return url;
}

void HtmlEditLoad::installScripts()
{
    QWebEngineScriptCollection& collection = m_page->scripts();
    for (const QWebEngineScript& script : std::as_const(m_scripts)) {
        for (const QWebEngineScript& installed : collection.find(script.name()))
            collection.remove(installed);
        collection.insert(script);
    }
}

void HtmlEditLoad::run(const QString& script)
{
    if (m_state == State::Ready)
        m_page->runJavaScript(script, HtmlEditPage::ScriptWorld);
    else if (m_state == State::Loading)
        m_pending.append(script);
}

void HtmlEditLoad::dropDocument()
{
    m_state = State::None;
    m_checkingScript = false;
    m_complete = false;
    m_pending.clear();
    emit dropped();
    // Readers waiting for a load stop waiting.
    emit settled();
}

void HtmlEditLoad::loseDocument(const QString& reason)
{
    if (m_state == State::None)
        return;
    qCWarning(CORVENA_PLATFORM) << "html view: the document is lost:" << reason;
    dropDocument();
    emit lost(reason);
}

void HtmlEditLoad::onLoadFinished()
{
    // The page's script reports the parsed document, often just after this; a page
    // without it is found out here. A load that reports failure still holds the
    // document: the page stops itself to cancel a refresh header.
    if (m_page->url().query() == QString::number(m_generation))
        documentReady(false);
}

void HtmlEditLoad::received(const QString& kind, const QVariantMap& detail)
{
    if (kind == QLatin1String("ready") && isCurrentDocument(QUrl(detail.value(QStringLiteral("url")).toString())))
        documentReady(true);
}

bool HtmlEditLoad::isCurrentDocument(const QUrl& url) const
{
    return url.adjusted(QUrl::RemoveQuery) == QUrl::fromLocalFile(m_file)
        && url.query() == QString::number(m_generation);
}

void HtmlEditLoad::documentReady(bool scriptRan)
{
    if (m_state != State::Loading)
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

void HtmlEditLoad::checkScript()
{
    // The view's script runs in a task of its own once the document is parsed, so
    // the load can be reported before it, and the report of an earlier load can come
    // while the page still holds that one: the page is asked what it holds. A page
    // that a new page process made (after the last one ended) can come without the
    // view's script: the web engine does not always give the new process the page's
    // scripts. Such a page neither edits nor can be read, so it is not taken for the
    // document.
    const int generation = m_generation;
    const QPointer<HtmlEditLoad> self(this);
    m_page->runJavaScript(QStringLiteral("[location.href, typeof corvena === 'object']"), HtmlEditPage::ScriptWorld,
                          [self, generation](const QVariant& answer) {
        if (!self || self->m_generation != generation || self->m_state != State::Loading || !self->m_checkingScript)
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

void HtmlEditLoad::reloadWithScripts()
{
    if (m_scriptReloads == kScriptReloads) {
        loseDocument(QStringLiteral("The page of the HTML view came without the view's script"));
        return;
    }
    ++m_scriptReloads;
    qCWarning(CORVENA_PLATFORM) << "html view: the page came without the view's script: it gets it again and the"
                                << "document once more";
    installScripts();
    // Held keys and scripts given meanwhile wait for the document as loaded again.
    ++m_generation;
    m_page->loadDocument(documentUrl());
}

void HtmlEditLoad::setUpDocument()
{
    m_state = State::Ready;
    m_checkingScript = false;
    const int generation = m_generation;
    const QPointer<HtmlEditLoad> self(this);
    m_page->runJavaScript(HtmlEditPage::scriptCall(QStringLiteral("setup"), {m_setupOptions()}),
                          HtmlEditPage::ScriptWorld, [self, generation](const QVariant&) {
        if (!self || self->m_generation != generation)
            return;
        self->m_complete = true;
        emit self->complete();
    });
    const QStringList pending = std::exchange(m_pending, {});
    for (const QString& script : pending)
        m_page->runJavaScript(script, HtmlEditPage::ScriptWorld);
    emit settled();
}
