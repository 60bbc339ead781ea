/*
 * Gathers general helpers: placing a window on top at the centre of its screen, opening a target
 * through Shell, checking files, email texts and database files, converting colours between
 * "#RRGGBB" and an integer in blue-green-red byte order, and stripping quotes. The helpers share
 * no state. IsValidDatabase opens its own uniquely named SQLite connection on each call and
 * removes it before returning or throwing.
 */
#include "bFunctions.h"

#include "Failure.h"
#include "Pointer.h"
#include "Shell.h"
#include "TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The provider's "unspecified error", which it raises for a file it cannot open.
constexpr int kDatabaseError = -2147467259;
}

void bFunctions::CenterOnTop(QWidget* window)
{
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    // Shown first so that the window has a screen and a frame size; it is shown without taking
    // focus.
    window->show();
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = window->frameGeometry().size();
    // Centred on the whole screen, frame included. Example: a 1920 x 1080 screen at the origin and
    // a 400 x 300 outer frame give position 760, 390.
    window->move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

void bFunctions::ShellOpen(QWidget* owner, const QString& target)
{
    Shell::open(owner, target);
}

bool bFunctions::FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Opened without waiting (a named pipe would wait for a writer), then only a
    // regular file counts.
    const QByteArray name = QFile::encodeName(path);
    // A directory or a device opens but fails the regular-file test; a path that cannot be opened
    // for reading gives false, whether it exists or not.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}

bool bFunctions::IsValidEmail(const QString& text)
{
    // "+" in the local part (name+tag@) and last labels such as .online or .museum
    // are real addresses; spaces, accents, line breaks, a second "@" and a
    // one-letter last label are not.
    static const QRegularExpression pattern(
        QStringLiteral("\\A([A-Za-z0-9_.=+-]+@[A-Za-z0-9_.-]+\\.[A-Za-z0-9_]{2,63})\\z"));
    // \A and \z anchor the whole text, so a trailing line break fails the match; the last label
    // takes 2 to 63 letters, digits or underscores.
    return pattern.match(text).hasMatch();
}

bool bFunctions::IsValidDatabase(const QString& path)
{
    Pointer::setBusy(true);
    // A missing path or a directory throws before any connection is made.
    if (!QFileInfo(path).isFile())
        throw Failure(kDatabaseError, QStringLiteral("Impossibile trovare il file '%1'.").arg(path));
    // A fresh name on each call keeps the check from sharing or replacing another connection.
    const QString name = QStringLiteral("check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool hasRecipients = false;
    bool hasGroups = false;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Read-only, so the check never creates or changes the file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
                error = query.lastError().text();
            } else {
                while (query.next()) {
                    // Table names are compared in lower case, so either table counts in any letter
                    // case.
                    const QString table = query.value(0).toString().toLower();
                    hasRecipients = hasRecipients || table == u"tb_destinatari";
                    hasGroups = hasGroups || table == u"tb_gruppi";
                }
            }
        }
        // The block ends before removeDatabase, so no QSqlDatabase handle to the connection is
        // alive when it is removed.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty())
        throw Failure(kDatabaseError, error);
    // A readable database that lacks either table gives false rather than an error.
    return hasRecipients && hasGroups;
}

qint32 bFunctions::HtmlToColor(const QString& text)
{
    QString hex = text;
    hex.remove(u'#');
    hex = hex.toUpper();
    // Swaps the outer byte pairs: "#FF8000" becomes "0080FF", value 33023. An empty or non-hex
    // text gives 0.
    const QString joined = hex.right(2) + hex.mid(2, 2) + hex.left(2);
    static const QRegularExpression hexDigits(QStringLiteral("\\A[0-9A-F]+\\z"));
    if (!hexDigits.match(joined).hasMatch())
        return 0;
    return qint32(joined.toUInt(nullptr, 16));
}

QString bFunctions::ColorToHtml(qint32 color)
{
    const QString six = QStringLiteral("%1").arg(quint32(color) & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    // The lowest byte comes first in the output: 33023 gives "0080FF" and then "#FF8000". Bits
    // above the low 24 are dropped.
    return u'#' + six.mid(4, 2) + six.mid(2, 2) + six.left(2);
}

QString bFunctions::StripQuotes(const QString& text)
{
    QString out = text;
    out.remove(u'"');
    out.remove(u'\'');
    // Quotes are removed everywhere in the text, not only at its ends, before the result is passed
    // to TextFile::trimSpaces.
    return TextFile::trimSpaces(out);
}
