#pragma once
#include <QObject>
#include <list>
#include <memory>

class QPageRanges;
class QPrinter;
class QWebEnginePage;

// The print runs of an HTML view's page. The page makes its own PDF of the pages
// asked for, its text kept as text, one run at a time; a range that holds no page of
// the document prints nothing (the web engine, given such a range, makes every page).
// A PDF file of one copy, in page order and in colour, takes that PDF as it is: a long
// message is written in seconds, in a small file. Every other run (a printer, copies,
// the last page first, grey) draws each page of it as a picture, at a resolution that
// suits paper. The output is made in a thread of the run's own, which owns the printer
// until the run has ended, whatever the view does meanwhile; a PDF file gets its new
// content whole or keeps what it held.
class HtmlEditPrint : public QObject {
    Q_OBJECT
public:
    // Why a run printed nothing.
    enum class Fault { CannotPrint, NoPageInRange };
    Q_ENUM(Fault)

    explicit HtmlEditPrint(QWebEnginePage* page, QObject* parent = nullptr);
    // Runs still making their output stop after the page they draw, and end as failed.
    ~HtmlEditPrint() override;

    // The page is making the PDF of a run; the next run waits for it.
    bool isAsking() const { return bool(m_asking); }
    // Starts a run that prints what the page holds now onto the printer. Throws
    // Failure while the page is making the PDF of another run.
    void print(std::unique_ptr<QPrinter> printer);

signals:
    // A print run printed nothing; finished follows.
    void failed(HtmlEditPrint::Fault fault, const QString& target);
    // A print run ended; target is the file it printed to, or the printer's name.
    void finished(bool success, const QString& target);
    // The page gave the PDF of the run it was making, or did not in time.
    void answered(QPrivateSignal);

private:
    struct Run;
    using Answer = void (HtmlEditPrint::*)(const std::shared_ptr<Run>& run, const QByteArray& pdf);
    // Asks the page for the PDF of the pages in ranges (every page when empty); answer
    // gets it, or nothing when the page made none in time.
    void ask(const std::shared_ptr<Run>& run, const QPageRanges& ranges, Answer answer);
    void rangePdfMade(const std::shared_ptr<Run>& run, const QByteArray& pdf);
    void pdfMade(const std::shared_ptr<Run>& run, const QByteArray& pdf);
    void ended(const std::shared_ptr<Run>& run);

    QWebEnginePage* m_page;
    std::shared_ptr<Run> m_asking;
    std::list<std::shared_ptr<Run>> m_making;
};
