#pragma once
#include <QString>
#include <exception>

// A failing step: a number and a description, as the caller sees it. Raised with
// throw and caught by Guard before it could reach the event loop.
class Failure : public std::exception {
public:
    Failure(int number, QString description, QString source = {});
    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_description;
    QString m_source;
    QByteArray m_what;
};
