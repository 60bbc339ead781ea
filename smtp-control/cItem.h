#pragma once
#include <QObject>
#include <QString>

// One attached file: the name it travels under and the path its bytes come from.
class cItem : public QObject {
    Q_OBJECT
    Q_CLASSINFO("dispid:PathFile", "1745027072")
    Q_CLASSINFO("dispid:NameFile", "1745027073")
    Q_PROPERTY(QString PathFile READ PathFile WRITE setPathFile)
    Q_PROPERTY(QString NameFile READ NameFile WRITE setNameFile)
public:
    cItem() = default;

    QString PathFile() const { return m_pathFile; }
    void setPathFile(const QString& value) { m_pathFile = value; }
    QString NameFile() const { return m_nameFile; }
    void setNameFile(const QString& value) { m_nameFile = value; }

private:
    QString m_pathFile;
    QString m_nameFile;
};
