#pragma once
#include <QString>
#include <QtGlobal>

// One row of tb_gruppi; the root "Database Mailing" is group 0 and has no row.
struct GroupRecord {
    qint64 id = 0;
    qint64 idUp = 0;
    QString nome;
};
