#pragma once
#include <QString>
#include <QtGlobal>

class QWidget;

// Small routines that windows of every subsystem call.
namespace bFunctions {
// Shows the window topmost without giving it the focus, centred on the whole screen.
void CenterOnTop(QWidget* window);
// Opens a web or mail address with the desktop's programs; reports nothing.
void ShellOpen(QWidget* owner, const QString& target);
// Whether the path names a regular file that opens for reading; never waits (a
// named pipe or a device is no file).
bool FileExists(const QString& path);
bool IsValidEmail(const QString& text);
// Whether the file is a recipient database (holds tb_destinatari and tb_gruppi).
// Sets the hourglass and leaves it set. Throws Failure when the file cannot be
// opened as a database; never creates or changes the file.
bool IsValidDatabase(const QString& path);
qint32 HtmlToColor(const QString& text);
QString ColorToHtml(qint32 color);
QString StripQuotes(const QString& text);
}
