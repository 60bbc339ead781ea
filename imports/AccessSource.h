#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class MdbAnswer;

// A foreign Access database (.mdb, .accdb), read by the helper program
// corvena-mdb in a child process of its own: started with an argument list, the
// password handed over on its standard input (never on its command line), its
// standard error discarded, its answer streamed back in frames (MdbFrame.h). A
// helper that stays silent for SilenceLimitMs is stopped, so a damaged file that
// makes libmdb loop ends in a message instead of freezing the program, and one
// that crashes it ends in a message too. Every failure is thrown as Failure whose
// description is the text to show the user.
class AccessSource {
public:
    static constexpr int SilenceLimitMs = 5000;

    AccessSource(QString path, QString password);

    // The tables the import offers (system tables and names beginning with MSys,
    // in any letter case, left out), in the database's order.
    QStringList tables() const;
    // The column names of a table, in the table's order.
    QStringList columns(const QString& table) const;

    // The rows of a table, read as they arrive.
    class Rows {
    public:
        ~Rows();
        // The table's column names; valid once rows() returned.
        const QStringList& columns() const { return m_columns; }
        // The next row's values in column order (a null QString for Null);
        // false after the last row.
        bool next(QStringList& values);

    private:
        friend class AccessSource;
        Rows() = default;
        QStringList m_columns;
        std::unique_ptr<MdbAnswer> m_answer;
    };
    // Opens the table: returns once the password was checked and the table found.
    std::unique_ptr<Rows> rows(const QString& table) const;

    // The helper program; by default corvena-mdb beside the running program.
    static QString helperPath();
    static void setHelperPath(const QString& path);

    // The first line of every message about a source that cannot be read.
    static QString cannotOpen();
    // Throws Failure: cannotOpen(), a line break, then the reason.
    [[noreturn]] static void refuse(const QString& reason);

private:
    std::unique_ptr<MdbAnswer> start(const QString& command, const QString& table) const;
    // The Columns frame that opens the answer.
    static QStringList columnsOf(MdbAnswer& answer);

    QString m_path;
    QString m_password;
};
