#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

TestHome::TestHome() : m_previous(qgetenv("CORVENA_HOME"))
{
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    qputenv("CORVENA_HOME", m_dir.path().toUtf8());
}

TestHome::~TestHome()
{
    if (m_previous.isEmpty())
        qunsetenv("CORVENA_HOME");
    else
        qputenv("CORVENA_HOME", m_previous);
}

QString TestHome::path() const
{
    return m_dir.path() + u'/';
}

QString TestHome::dataPath() const
{
    return path() + QStringLiteral("data/");
}

QString TestHome::addDatabase(const QString& name) const
{
    const QString target = dataPath() + name;
    QFile::remove(target);
    // As the build makes data.db: the schema, then the index of the sending order.
    QString schema;
    for (const char* name : {"schema.sql", "send_order_index.sql"}) {
        QFile schemaFile(qEnvironmentVariable("CORVENA_SOURCE_DIR") + QStringLiteral("/data/") + QLatin1String(name));
        if (!schemaFile.open(QIODevice::ReadOnly))
            qFatal("%s not found: is CORVENA_SOURCE_DIR set?", name);
        schema += QString::fromUtf8(schemaFile.readAll());
    }
    const QString connection = QStringLiteral("testhome-schema");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(target);
        db.open();
        for (const QString& statement : schema.split(u';', Qt::SkipEmptyParts)) {
            if (!statement.trimmed().isEmpty())
                QSqlQuery(db).exec(statement);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return target;
}

void TestHome::addProgramParts() const
{
    const QString build = qEnvironmentVariable("CORVENA_BUILD_DIR");
    if (build.isEmpty())
        qFatal("CORVENA_BUILD_DIR is not set");
    for (const char* folder : {"controls", "forms"})
        QFile::link(build + u'/' + QLatin1String(folder), path() + QLatin1String(folder));
}

void TestHome::writeFile(const QString& relativePath, const QByteArray& bytes) const
{
    const QString target = path() + relativePath;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray TestHome::readFile(const QString& relativePath) const
{
    QFile file(path() + relativePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
