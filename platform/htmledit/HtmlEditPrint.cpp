#include "HtmlEditPrint.h"

#include "AtomicFile.h"
#include "Failure.h"
#include "PlatformLog.h"
#include "RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QPageRanges>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrinter>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

struct HtmlEditPrint::Run {
    std::unique_ptr<QPrinter> printer;
    // The file printed to, or the printer's name.
    QString target;
    // The page's PDF of the range asked for alone, for a PDF file that takes it as it is.
    QByteArray rangePdf;
    QThread* thread = nullptr;
    std::atomic_bool stop = false;
    bool success = false;
    Fault fault = Fault::CannotPrint;
    // Why it failed, for the log.
    QString failure;
};

namespace {
// The print run did not get its pages out.
constexpr int kCannotPrint = 482;
// The page range asked for holds no page of the document.
constexpr int kNoPageInRange = 483;
// A printer gets each page as a picture at its resolution: paper needs no more than
// this, and more makes a long message take minutes and hundreds of megabytes (1200
// dots per inch, a PDF file's high resolution, is 16 times the work).
constexpr int kPrintDotsPerInch = 300;
// The page makes the PDF of a long message in seconds; a page that does not answer
// within this (its process stopped) fails the run.
constexpr int kAnswerMilliseconds = 60000;

// Whether the PDF file was written to its end ("%%EOF" and a line end): the PDF
// writer does not report a write that failed (a full disk).
bool pdfIsWhole(const QString& path)
{
    QFile file;
    if (!RegularFile::open(file, path, QIODevice::ReadOnly) || file.size() < 8 || !file.seek(file.size() - 8))
        return false;
    return file.read(8).contains("%%EOF");
}

// A PDF file of one copy, in page order and in colour, takes the page's PDF as it is.
bool takesThePdfAsItIs(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && printer.copyCount() == 1
        && printer.pageOrder() == QPrinter::FirstPageFirst && printer.colorMode() == QPrinter::Color;
}

// The page range asked for, with the first page added. The web engine makes every
// page for a range that holds no page of the document, and for any other range only
// the pages of it that the document has; a range that holds the first page, which
// every document has, always holds one. No range asks for every page.
QPageRanges withFirstPage(const QPageRanges& ranges)
{
    QPageRanges asked = ranges;
    if (!asked.isEmpty())
        asked.addPage(1);
    return asked;
}

// The page range asked for leaves out the first page, added only to have the pages of
// the range that the document has.
bool leavesOutFirstPage(const QPageRanges& ranges)
{
    return !ranges.isEmpty() && !ranges.contains(1);
}

// A PDF file of one copy with a range that leaves out the first page takes the page's
// PDF of the range alone.
bool takesTheRangePdf(const QPrinter& printer)
{
    return takesThePdfAsItIs(printer) && leavesOutFirstPage(printer.pageRanges());
}

// Reads a PDF the page made into document, through buffer. Throws Failure.
void readPdf(QPdfDocument& document, QBuffer& buffer, const QByteArray& pdf)
{
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() == 0)
        throw Failure(kCannotPrint, QStringLiteral("The page's PDF cannot be read"));
}

// The pages (from 0) of the page's PDF of pageCount pages, made of the range asked
// for with the first page, that lie in the range.
QList<int> pagesInRange(const QPageRanges& ranges, int pageCount)
{
    QList<int> pages;
    for (int page = leavesOutFirstPage(ranges) ? 1 : 0; page < pageCount; ++page)
        pages << page;
    return pages;
}

// The pages in the order the printer gets them: the copies collated (the pages,
// then again) or each page as often as asked.
QList<int> printedPages(const QPrinter& printer, const QList<int>& pages)
{
    QList<int> document = pages;
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(document.begin(), document.end());
    const int copies = std::max(1, printer.copyCount());
    QList<int> printed;
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            printed << document;
    } else {
        for (int page : std::as_const(document))
            printed << QList<int>(copies, page);
    }
    return printed;
}

// Draws the pages of the PDF (from 0) as pictures that fill the paper (the PDF's
// pages hold their margins). Throws Failure.
void drawPages(QPrinter& printer, QPdfDocument& document, const QList<int>& inRange, const std::atomic_bool& stop)
{
    const QList<int> pages = printedPages(printer, inRange);
    const bool grey = printer.colorMode() == QPrinter::GrayScale;
    // The copies and their order are drawn here: the printer is not to repeat them.
    printer.setCopyCount(1);
    printer.setPageOrder(QPrinter::FirstPageFirst);
    printer.setFullPage(true);
    // The printer chosen in the dialog brings its own resolution, which may be lower.
    printer.setResolution(std::min(printer.resolution(), kPrintDotsPerInch));
    const QSize paper = printer.pageLayout().fullRectPixels(printer.resolution()).size();
    QPainter painter;
    if (!painter.begin(&printer))
        throw Failure(kCannotPrint, QStringLiteral("The printer cannot be opened"));
    try {
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (stop)
                throw Failure(kCannotPrint, QStringLiteral("The print run was stopped"));
            if (i > 0 && !printer.newPage())
                throw Failure(kCannotPrint, QStringLiteral("The printer took no new page"));
            const QSize size = document.pagePointSize(pages[i]).scaled(paper, Qt::KeepAspectRatio).toSize();
            QImage picture = document.render(pages[i], size);
            if (picture.isNull())
                throw Failure(kCannotPrint, QStringLiteral("A page of the PDF cannot be drawn"));
            if (grey)
                picture.convertTo(QImage::Format_Grayscale8);
            painter.drawImage(QRect(QPoint(), size), picture);
        }
    } catch (const Failure&) {
        printer.abort();
        throw;
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw Failure(kCannotPrint, QStringLiteral("The printer did not take the pages"));
}

// The run's output from the page's PDF of the range asked for with the first page,
// and for a PDF file that takes the page's PDF of the range alone, from that one.
// Throws Failure, before any output when the range holds no page.
void makeOutput(QPrinter& printer, const QString& target, const QByteArray& pdf, const QByteArray& rangePdf,
                const std::atomic_bool& stop)
{
    QBuffer buffer;
    QPdfDocument document;
    readPdf(document, buffer, pdf);
    const QList<int> pages = pagesInRange(printer.pageRanges(), document.pageCount());
    if (pages.isEmpty())
        throw Failure(kNoPageInRange,
                      QStringLiteral("The page range %1 holds no page of the document").arg(printer.pageRanges().toString()));
    if (printer.outputFormat() != QPrinter::PdfFormat) {
        drawPages(printer, document, pages, stop);
        return;
    }
    std::optional<AtomicFile::Error> error;
    if (takesTheRangePdf(printer)) {
        QBuffer rangeBuffer;
        QPdfDocument range;
        readPdf(range, rangeBuffer, rangePdf);
        // The document was changed between the two PDFs.
        if (range.pageCount() != pages.size())
            throw Failure(kCannotPrint, QStringLiteral("The page's PDF of the range holds %1 pages, not the %2 that the "
                                                       "document has in it")
                                            .arg(range.pageCount())
                                            .arg(pages.size()));
        error = AtomicFile::write(target, rangePdf);
    } else if (takesThePdfAsItIs(printer)) {
        error = AtomicFile::write(target, pdf);
    } else {
        error = AtomicFile::make(target, [&](const QString& file) {
            printer.setOutputFileName(file);
            drawPages(printer, document, pages, stop);
            if (!pdfIsWhole(file))
                throw Failure(kCannotPrint, QStringLiteral("The PDF file was cut short"));
        });
    }
    if (error)
        throw Failure(kCannotPrint, error->reason);
}
}

HtmlEditPrint::HtmlEditPrint(QWebEnginePage* page, QObject* parent)
    : QObject(parent)
    , m_page(page)
{
}

HtmlEditPrint::~HtmlEditPrint()
{
    for (const std::shared_ptr<Run>& run : m_making)
        run->stop = true;
    for (const std::shared_ptr<Run>& run : m_making) {
        run->thread->wait();
        delete run->thread;
        qCWarning(CORVENA_PLATFORM) << "html view: a print run to" << run->target << "stopped as the view went";
    }
}

void HtmlEditPrint::print(std::unique_ptr<QPrinter> printer)
{
    if (m_asking)
        throw Failure(kCannotPrint, QStringLiteral("The page is still making the PDF of the last print run"));
    auto run = std::make_shared<Run>();
    run->target = printer->outputFileName().isEmpty() ? printer->printerName() : printer->outputFileName();
    run->printer = std::move(printer);
    m_asking = run;
    // The page makes the PDF of the range asked for with the first page, which tells
    // the pages of the range that the document has; the run makes its output from it.
    // A PDF file that takes the page's PDF of the range alone gets that one first,
    // made of the document as it is now, as the other runs are.
    if (takesTheRangePdf(*run->printer))
        ask(run, run->printer->pageRanges(), &HtmlEditPrint::rangePdfMade);
    else
        ask(run, withFirstPage(run->printer->pageRanges()), &HtmlEditPrint::pdfMade);
}

void HtmlEditPrint::ask(const std::shared_ptr<Run>& run, const QPageRanges& ranges, Answer answer)
{
    const QPointer<HtmlEditPrint> self(this);
    const std::weak_ptr<Run> asked = run;
    // Answered once: by the page, or by the timer when the page is late.
    const auto given = std::make_shared<bool>(false);
    const auto made = [self, asked, given, answer](const QByteArray& pdf) {
        const std::shared_ptr<Run> run = asked.lock();
        if (self && run && !std::exchange(*given, true))
            (self.data()->*answer)(run, pdf);
    };
    QTimer::singleShot(kAnswerMilliseconds, this, [made] { made({}); });
    m_page->printToPdf(made, run->printer->pageLayout(), ranges);
}

void HtmlEditPrint::rangePdfMade(const std::shared_ptr<Run>& run, const QByteArray& pdf)
{
    if (pdf.isEmpty()) {
        pdfMade(run, pdf);
        return;
    }
    run->rangePdf = pdf;
    ask(run, withFirstPage(run->printer->pageRanges()), &HtmlEditPrint::pdfMade);
}

void HtmlEditPrint::pdfMade(const std::shared_ptr<Run>& run, const QByteArray& pdf)
{
    m_asking.reset();
    emit answered(QPrivateSignal());
    if (pdf.isEmpty()) {
        run->failure = QStringLiteral("The page made no PDF");
        QMetaObject::invokeMethod(this, [this, run] { ended(run); }, Qt::QueuedConnection);
        return;
    }
    m_making.push_back(run);
    // The thread has the printer to itself until it ends.
    Run* out = run.get();
    run->thread = QThread::create([out, pdf] {
        try {
            makeOutput(*out->printer, out->target, pdf, out->rangePdf, out->stop);
            out->success = true;
        } catch (const Failure& failure) {
            out->fault = failure.number() == kNoPageInRange ? Fault::NoPageInRange : Fault::CannotPrint;
            out->failure = failure.description();
        }
        out->printer.reset();
    });
    connect(run->thread, &QThread::finished, this, [this, run] {
        run->thread->wait();
        delete run->thread;
        m_making.remove(run);
        ended(run);
    });
    run->thread->start();
}

void HtmlEditPrint::ended(const std::shared_ptr<Run>& run)
{
    if (!run->success) {
        qCWarning(CORVENA_PLATFORM) << "html view: the print run to" << run->target << "failed:" << run->failure;
        emit failed(run->fault, run->target);
    }
    emit finished(run->success, run->target);
}
