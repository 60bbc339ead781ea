#pragma once
#include "PrintDialog.h"

#include <QPrinter>
#include <QString>

// A print dialog that prints into a PDF file: answers at once, the file the
// printer's target, with the copies asked for. Installed for its lifetime; the
// real dialog afterwards.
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
        return true;
    }

    int copies = 1;
    int asked = 0;

private:
    QString m_path;
};
