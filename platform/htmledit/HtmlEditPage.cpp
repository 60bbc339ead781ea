#include "HtmlEditPage.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineSettings>

HtmlEditPage::HtmlEditPage(QObject* parent)
    : QWebEnginePage(parent)
{
    QWebEngineSettings* s = settings();
    // Only the main world's scripts, the document's own, are switched off.
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, true);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
}

QString HtmlEditPage::scriptCall(const QString& function, const QVariantList& arguments)
{
    QString args = QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(arguments)).toJson(QJsonDocument::Compact));
    return QStringLiteral("corvena.%1(%2)").arg(function, args.mid(1, args.size() - 2));
}

void HtmlEditPage::loadDocument(const QUrl& url)
{
    m_expected = url;
    load(url);
}

bool HtmlEditPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (!isMainFrame)
        return true;
    // Each document load is accepted once: a link back to the same file would
    // reload it and throw away the edits.
    const bool ours = type != NavigationTypeBackForward && type != NavigationTypeReload && url == m_expected;
    if (ours)
        m_expected.clear();
    return ours;
}

void HtmlEditPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                            const QString& source)
{
    if (level == ErrorMessageLevel)
        qDebug() << "html view script:" << source << line << message;
}
