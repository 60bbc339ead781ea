#pragma once
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QWebEngineScript>
#include <functional>

class HtmlEditBridge;
class HtmlEditPage;

// The document an HTML view hands to its page, from the hand-over to its loss. It
// goes to the page through a file of the view's own and is the page's once the view's
// script reports it from there, or, for a load reported before the script ran, once
// the page answers that it holds it with the script. A page that keeps holding it
// without the script (a page process made right after the last one ended does not
// always get the page's scripts from the web engine) gets the scripts again and the
// document once more, twice at most; then, as when the page is taken elsewhere or its
// process ends, it holds no document of the view's. Scripts given while the document
// loads run once it is set up; given while the page holds none, they go nowhere.
class HtmlEditLoad : public QObject {
    Q_OBJECT
public:
    // What the page holds: the view's document being loaded, that document, or none.
    enum class State { Loading, Ready, None };

    // setupOptions gives the options of the script's setup as the document is set up.
    HtmlEditLoad(HtmlEditPage* page, HtmlEditBridge* bridge, std::function<QVariantMap()> setupOptions,
                 QObject* parent = nullptr);

    // Hands a new document to the page. Throws Failure when it cannot be written for
    // the page, which then holds none and shows an empty page.
    void load(const QString& html);
    State state() const { return m_state; }
    // Counts the documents handed over and loaded again; the script's messages carry it.
    int generation() const { return m_generation; }
    // The page set the current document up and DocumentComplete was raised for it.
    bool isComplete() const { return m_complete; }
    // Runs a script of the view's world on the document.
    void run(const QString& script);

signals:
    // The page holds no document of the view's any more: a new one is handed over,
    // or the one it held or was loading is lost.
    void dropped();
    // The page lost the document it held or was loading: what was changed in it since
    // it was last read is gone. reason says why.
    void lost(const QString& reason);
    // The page has set the document up: the caret is at the start of its body.
    void complete();
    // The load settled: the page holds the document, or none.
    void settled();

private:
    void onLoadFinished();
    void received(const QString& kind, const QVariantMap& detail);
    // The page holds the document being loaded; scriptRan when the view's script said so itself.
    void documentReady(bool scriptRan);
    // Asks the page, until the wait for it ends, whether the view's script ran in the
    // document being loaded.
    void checkScript();
    bool isCurrentDocument(const QUrl& url) const;
    // The document is the page's: it is set up, and the scripts given meanwhile run.
    void setUpDocument();
    // The document came without the view's script: the page gets the scripts again
    // and loads it once more; after a few tries it holds none.
    void reloadWithScripts();
    void installScripts();
    QUrl documentUrl() const;
    void dropDocument();
    void loseDocument(const QString& reason);

    HtmlEditPage* m_page;
    std::function<QVariantMap()> m_setupOptions;
    QTemporaryDir m_folder;
    QString m_file;
    // The view's scripts, given to the page as it is made and again when a page came without them.
    QList<QWebEngineScript> m_scripts;
    int m_generation = 0;
    State m_state = State::None;
    // The page is asked whether it has the view's script, until m_scriptWait ends;
    // how many times the current document was loaded again for it.
    bool m_checkingScript = false;
    QDeadlineTimer m_scriptWait;
    int m_scriptReloads = 0;
    bool m_complete = false;
    QStringList m_pending;
};
