#include "HtmlEditPrint.h"

#include "AtomicFile.h"
#include "Failure.h"
#include "PlatformLog.h"
#include "RegularFile.h"

#include <QBuffer>
#include <QFile>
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

struct HtmlEditPrint::Run {
    std::unique_ptr<QPrinter> printer;
    // The file printed to, or the printer's name.
    QString target;
    QThread* thread = nullptr;
    std::atomic_bool stop = false;
    bool success = false;
    // Why it failed, for the log.
    QString failure;
};

namespace {
// The print run did not get its pages out.
constexpr int kCannotPrint = 482;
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

// The pages of the page's PDF in the order the printer gets them: the copies
// collated (the whole document, then again) or each page as often as asked.
QList<int> printedPages(const QPrinter& printer, int pageCount)
{
    QList<int> document;
    for (int page = 0; page < pageCount; ++page)
        document << (printer.pageOrder() == QPrinter::LastPageFirst ? pageCount - 1 - page : page);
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

// Draws each page of the PDF as a picture that fills the paper (the PDF's pages
// hold their margins). Throws Failure.
void drawPages(QPrinter& printer, const QByteArray& pdf, const std::atomic_bool& stop)
{
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() == 0)
        throw Failure(kCannotPrint, QStringLiteral("The page's PDF cannot be read"));
    const QList<int> pages = printedPages(printer, document.pageCount());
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

// The run's output from the page's PDF. Throws Failure.
void makeOutput(QPrinter& printer, const QString& target, const QByteArray& pdf, const std::atomic_bool& stop)
{
    if (printer.outputFormat() != QPrinter::PdfFormat) {
        drawPages(printer, pdf, stop);
        return;
    }
    std::optional<AtomicFile::Error> error;
    if (takesThePdfAsItIs(printer)) {
        error = AtomicFile::write(target, pdf);
    } else {
        error = AtomicFile::make(target, [&](const QString& file) {
            printer.setOutputFileName(file);
            drawPages(printer, pdf, stop);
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
    // The page makes the PDF of the pages asked for; the run makes its output from it.
    const QPointer<HtmlEditPrint> self(this);
    const std::weak_ptr<Run> asked = run;
    const auto made = [self, asked](const QByteArray& pdf) {
        const std::shared_ptr<Run> run = asked.lock();
        if (self && run && self->m_asking == run)
            self->pdfMade(run, pdf);
    };
    QTimer::singleShot(kAnswerMilliseconds, this, [made] { made({}); });
    m_page->printToPdf(made, run->printer->pageLayout(), run->printer->pageRanges());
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
            makeOutput(*out->printer, out->target, pdf, out->stop);
            out->success = true;
        } catch (const Failure& failure) {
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
    if (!run->success)
        qCWarning(CORVENA_PLATFORM) << "html view: the print run to" << run->target << "failed:" << run->failure;
    emit finished(run->success, run->target);
}
