#include "HtmlEditPrint.h"

#include "RegularFile.h"

#include <QFile>
#include <QPrinter>
#include <QWebEngineView>
#include <algorithm>

namespace {
// A printer gets each page as a picture at its resolution: paper needs no more than
// this, and more makes a long message take minutes and hundreds of megabytes (1200
// dots per inch, a PDF file's high resolution, is 16 times the work).
constexpr int kPrintDotsPerInch = 300;

// Whether the PDF file was written to its end ("%%EOF" and a line end).
bool pdfIsWhole(const QString& path)
{
    QFile file;
    if (!RegularFile::open(file, path, QIODevice::ReadOnly) || file.size() < 8 || !file.seek(file.size() - 8))
        return false;
    return file.read(8).contains("%%EOF");
}
}

HtmlEditPrint::HtmlEditPrint(QWebEngineView* view, QWebEnginePage* page, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_page(page)
{
    connect(m_view, &QWebEngineView::printFinished, this, &HtmlEditPrint::ended);
    connect(m_page, &QWebEnginePage::pdfPrintingFinished, this, [this](const QString&, bool success) { ended(success); });
}

HtmlEditPrint::~HtmlEditPrint() = default;

void HtmlEditPrint::print(std::unique_ptr<QPrinter> printer)
{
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

void HtmlEditPrint::ended(bool success)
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
    emit finished(success, target);
}
