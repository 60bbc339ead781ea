#pragma once
#include <QObject>
#include <memory>

class QPrinter;
class QWebEnginePage;
class QWebEngineView;

// The print runs of an HTML view's page, one at a time.
class HtmlEditPrint : public QObject {
    Q_OBJECT
public:
    HtmlEditPrint(QWebEngineView* view, QWebEnginePage* page, QObject* parent = nullptr);
    ~HtmlEditPrint() override;

    bool isPrinting() const { return bool(m_printer); }
    // Prints what the page holds now onto the printer.
    void print(std::unique_ptr<QPrinter> printer);

signals:
    // A print run ended; target is the file it printed to, or the printer's name.
    void finished(bool success, const QString& target);

private:
    void ended(bool success);

    QWebEngineView* m_view;
    QWebEnginePage* m_page;
    std::unique_ptr<QPrinter> m_printer;
};
