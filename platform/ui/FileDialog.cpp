#include "FileDialog.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QMimeDatabase>
#include <QStringList>

namespace {
// Reads no file that gives no size. Qt's own provider reads the first bytes of every
// listed file to guess its type and icon, and a file of /proc such as kmsg never
// answers: the dialog would freeze for good. Such files are typed by their name.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override
    {
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir() || info.size() > 0)
            return QFileIconProvider::type(info);
        return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    }
};

class QtBackend : public FileDialog::Backend {
public:
    QString ask(const FileDialog::Request& r) override
    {
        QFileDialog dialog(r.parent, r.title, r.fileName, FileDialog::qtFilter(r.filter));
        dialog.setIconProvider(&m_icons);
        if (r.mode == FileDialog::Mode::Open) {
            dialog.setFileMode(QFileDialog::ExistingFile);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(r.defaultSuffix);
        }
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }

private:
    NameOnlyIconProvider m_icons;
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
