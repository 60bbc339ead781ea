/*
 * Opens a foreign Access database through a separate helper program and turns its framed answer
 * into table names, column names and rows. Each query passes through start(), which checks the
 * file, builds the helper's argument list and hands over the password, and the answer is read
 * frame by frame through MdbAnswer::next. The answer must open with a Columns frame, which
 * columnsOf() requires. Every failure goes through refuse(), which throws Failure. The helper's
 * path is shared by all instances.
 */
#include "AccessSource.h"

#include "DbConnection.h"
#include "Failure.h"
#include "MdbAnswer.h"
#include "RegularFile.h"
#include "mdb/MdbFrame.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
// Shared by helperPath() and setHelperPath(); while it stays empty, the default beside the running
// program is used.
QString& helper()
{
    static QString path;
    return path;
}
}

AccessSource::AccessSource(QString path, QString password) : m_path(std::move(path)), m_password(std::move(password))
{
}

QString AccessSource::cannotOpen()
{
    return QStringLiteral("Impossibile aprire il database.");
}

void AccessSource::refuse(const QString& reason)
{
    throw Failure(DbConnection::ErrorNumber, cannotOpen() + u'\n' + reason);
}

QString AccessSource::helperPath()
{
    return helper().isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/corvena-mdb") : helper();
}

void AccessSource::setHelperPath(const QString& path)
{
    helper() = path;
}

// Both checks call refuse(), which throws, so the helper is started only for an existing regular
// file.
std::unique_ptr<MdbAnswer> AccessSource::start(const QString& command, const QString& table) const
{
    if (m_path.isEmpty())
        refuse(QStringLiteral("Nessun file indicato."));
    if (!QFileInfo(m_path).isFile())
        refuse(RegularFile::isOther(m_path) ? RegularFile::notAFile(m_path)
                                            : QStringLiteral("Il file '%1' non esiste.").arg(m_path));
    QStringList arguments{command, m_path};
    // tables() passes a default-built QString, which is null, so no third argument is added; a
    // table name that is empty but not null would still be passed.
    if (!table.isNull())
        arguments << table;
    return std::make_unique<MdbAnswer>(helperPath(), arguments, m_password.toUtf8(), SilenceLimitMs);
}

QStringList AccessSource::tables() const
{
    const std::unique_ptr<MdbAnswer> answer = start(QStringLiteral("tables"), {});
    QStringList names;
    QStringList fields;
    // Reading stops at the first frame that is not a Table frame, whatever its kind.
    while (answer->next(fields) == MdbFrame::Table)
        names << fields.value(0);
    return names;
}

QStringList AccessSource::columns(const QString& table) const
{
    return columnsOf(*start(QStringLiteral("columns"), table));
}

std::unique_ptr<AccessSource::Rows> AccessSource::rows(const QString& table) const
{
    // Rows' constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<Rows> rows(new Rows);
    rows->m_answer = start(QStringLiteral("rows"), table);
    // Reads the opening Columns frame now, so rows() returns only after the helper has answered or
    // refuse() has thrown.
    rows->m_columns = columnsOf(*rows->m_answer);
    return rows;
}

QStringList AccessSource::columnsOf(MdbAnswer& answer)
{
    QStringList names;
    if (answer.next(names) != MdbFrame::Columns)
        refuse(QStringLiteral("Il file è danneggiato e non può essere letto."));
    return names;
}

AccessSource::Rows::~Rows() = default;

bool AccessSource::Rows::next(QStringList& values)
{
    // Any frame other than Row ends the rows, as the last row does.
    return m_answer->next(values) == MdbFrame::Row;
}
