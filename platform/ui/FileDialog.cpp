#include "FileDialog.h"

#include <QFileDialog>
#include <QStringList>

namespace {
class QtBackend : public FileDialog::Backend {
public:
    QString ask(const FileDialog::Request& r) override
    {
        const QString filter = FileDialog::qtFilter(r.filter);
        if (r.mode == FileDialog::Mode::Open)
            return QFileDialog::getOpenFileName(r.parent, r.title, r.fileName, filter);
        QFileDialog dialog(r.parent, r.title, r.fileName, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(r.defaultSuffix);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
};

QtBackend g_qt;
FileDialog::Backend* g_backend = &g_qt;
}

QString FileDialog::qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            continue;
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        out << (parts[i].contains(u'(') ? parts[i] : QStringLiteral("%1 (%2)").arg(parts[i], patterns));
    }
    return out.join(QStringLiteral(";;"));
}

QString FileDialog::open(QWidget* parent, const QString& title, const QString& filter, const QString& fileName)
{
    return g_backend->ask(Request{parent, Mode::Open, title, filter, fileName});
}

QString FileDialog::save(QWidget* parent, const QString& title, const QString& filter, const QString& fileName,
                         const QString& defaultSuffix)
{
    return g_backend->ask(Request{parent, Mode::Save, title, filter, fileName, defaultSuffix});
}

void FileDialog::setBackend(Backend* backend)
{
    g_backend = backend ? backend : &g_qt;
}
