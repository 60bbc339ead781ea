#pragma once
#include <QUrl>
#include <QVariantList>
#include <QWebEnginePage>
#include <QWebEngineScript>

// The page of an HTML view: it loads only the documents the view gives it and
// refuses every other navigation of its main frame (links, forms, refreshes,
// history), so a message can never take the view away from itself. The
// document's own scripts are off; the view's script runs in its own world.
class HtmlEditPage : public QWebEnginePage {
    Q_OBJECT
public:
    // The world the view's script runs in.
    static constexpr quint32 ScriptWorld = QWebEngineScript::ApplicationWorld;

    explicit HtmlEditPage(QObject* parent = nullptr);

    // "corvena.function(arguments...)": a call of the view's script, the arguments written as JSON.
    static QString scriptCall(const QString& function, const QVariantList& arguments = {});

    // Loads the document at url; the only main-frame navigation accepted.
    void loadDocument(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    QUrl m_expected;
};
