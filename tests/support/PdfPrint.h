#pragma once
#include "PrintDialog.h"

#include <QImage>
#include <QList>
#include <QPdfDocument>
#include <QPrinter>
#include <QString>

// A print dialog that prints into a PDF file: answers at once, the file the
// printer's target, with the copies, pages, order and colours asked for. Installed
// for its lifetime; the real dialog afterwards.
class PdfPrint : public PrintDialog::Backend {
public:
    explicit PdfPrint(const QString& path) : m_path(path) { PrintDialog::setBackend(this); }
    ~PdfPrint() override { PrintDialog::setBackend(nullptr); }
    PdfPrint(const PdfPrint&) = delete;
    PdfPrint& operator=(const PdfPrint&) = delete;

    bool ask(QWidget*, QPrinter* printer) override
    {
        ++asked;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_path);
        printer->setCopyCount(copies);
        printer->setCollateCopies(collate);
        printer->setPageOrder(order);
        printer->setColorMode(colorMode);
        if (fromPage > 0) {
            printer->setPrintRange(QPrinter::PageRange);
            printer->setFromTo(fromPage, toPage);
        }
        return true;
    }

    // The pages of a PDF file drawn small, in order: none when it cannot be read.
    static QList<QImage> pages(const QString& path)
    {
        QPdfDocument document;
        QList<QImage> drawn;
        if (document.load(path) != QPdfDocument::Error::None)
            return drawn;
        for (int page = 0; page < document.pageCount(); ++page)
            drawn << document.render(page, QSize(60, 85));
        return drawn;
    }

    int copies = 1;
    bool collate = true;
    QPrinter::PageOrder order = QPrinter::FirstPageFirst;
    QPrinter::ColorMode colorMode = QPrinter::Color;
    // Pages from and to, as the dialog's "Pages from ... to ..." gives them; 0 for all.
    int fromPage = 0;
    int toPage = 0;
    int asked = 0;

private:
    QString m_path;
};
