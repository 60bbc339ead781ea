// Drives the program's real sending window, offscreen, for tests and by hand:
//
//   sendhost --message FILE --account N [--pause TEXT] [--timeout SECONDS]
//            [--block N M] [--log FILE] [--stop-after K]
//
// CORVENA_HOME names the program folder (its data folder, recipient database and
// account file). The program starts as it always does; then the main window's send
// command opens the sending window, FILE is chosen as with its "..." button, the
// account at position N (from 0) of the account list, the pause whose text begins
// with TEXT ("0.0"), the time-out of SECONDS, the block limit N messages every M
// minutes, and the SMTP log FILE; then the mailing starts. --stop-after K presses the
// stop button during the K-th send. Every message the program shows is printed as
// "message: TITLE | TEXT"; at the end the counters as "sent N", "failed N", "to-send N".
// Exit status: 0 when the mailing ran to its end or was stopped as asked, 1 when it did
// not start or stopped otherwise, 2 for a bad command line or a program that did not start.
#include "DockingFrame.h"
#include "DockCommands.h"
#include "DockTool.h"
#include "Dispatch.h"
#include "FileDialog.h"
#include "Guard.h"
#include "MessageBox.h"
#include "SendingLog.h"
#include "WindowCatalogue.h"
#include "WindowRegistry.h"
#include "bMain.h"
#include "frmInvia.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {
void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// Prints every message box and answers it at once; the file dialogs answer the
// message file and the log file.
class PrintingUi : public MessageBox::Backend, public FileDialog::Backend {
public:
    MessageBox::Answer ask(const MessageBox::Request& request) override
    {
        QString text = request.text;
        text.replace(u'\n', QStringLiteral("\\n"));
        say(QStringLiteral("message: %1 | %2").arg(request.title, text));
        return request.buttons == MessageBox::Buttons::YesNo || request.buttons == MessageBox::Buttons::YesNoCancel
                   ? MessageBox::Answer::Yes
                   : MessageBox::Answer::Ok;
    }
    QString ask(const FileDialog::Request& request) override
    {
        if (request.mode == FileDialog::Mode::Save)
            return logFile;
        return request.filter.contains(QStringLiteral("*.mss")) ? messageFile : QString();
    }
    QString messageFile;
    QString logFile;
};

struct Options {
    QString message;
    int account = -1;
    QString pause;
    int timeout = 0;
    bool block = false;
    QString blockMessages;
    QString blockMinutes;
    int stopAfter = 0;
};

bool parse(const QStringList& args, Options& options, PrintingUi& ui)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& option = args.at(i);
        const auto value = [&](int offset = 1) { return i + offset < args.size() ? args.at(i + offset) : QString(); };
        if (option == u"--message") {
            options.message = ui.messageFile = value();
        } else if (option == u"--account") {
            options.account = value().toInt();
        } else if (option == u"--pause") {
            options.pause = value();
        } else if (option == u"--timeout") {
            options.timeout = value().toInt();
        } else if (option == u"--log") {
            ui.logFile = value();
        } else if (option == u"--stop-after") {
            options.stopAfter = value().toInt();
        } else if (option == u"--block") {
            options.block = true;
            options.blockMessages = value();
            options.blockMinutes = value(2);
            ++i;
        } else {
            return false;
        }
        if (value().isEmpty())
            return false;
        ++i;
    }
    return !options.message.isEmpty() && options.account >= 0;
}

double counter(QWidget* bar)
{
    double value = 0;
    if (bar)
        Guard::discardFailure(CORVENA_SENDING, "reading a progress bar",
                              [&] { value = Dispatch::get(bar, QStringLiteral("Value")).toDouble(); });
    return value;
}
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PrintingUi ui;
    Options options;
    if (!parse(app.arguments().mid(1), options, ui)) {
        say(QStringLiteral("usage: sendhost --message FILE --account N [--pause TEXT] [--timeout SECONDS] "
                           "[--block N M] [--log FILE] [--stop-after K]"));
        return 2;
    }
    MessageBox::setBackend(&ui);
    FileDialog::setBackend(&ui);
    WindowCatalogue::registerAll();
    if (!bMain::Main())
        return 2;
    auto* main = qobject_cast<frmMain*>(WindowRegistry::existing(QStringLiteral("frmMain")));
    frmInvia* window = nullptr;
    Guard::discardFailure(CORVENA_SENDING, "creating the sending window",
                          [&] { window = WindowRegistry::get<frmInvia>(); });
    if (!main || !window) {
        say(QStringLiteral("the program's windows did not load"));
        return 2;
    }
    // A window whose stored definition gave no SMTP control has no mailing: its start
    // only says why.
    const bool canSend = window->SMTP != nullptr;

    int exitCode = 1;
    bool stopPressed = false;
    int sends = 0;
    bool printed = false;
    const auto printCounters = [&] {
        printed = true;
        say(QStringLiteral("sent %1").arg(counter(window->prgInviate)));
        say(QStringLiteral("failed %1").arg(counter(window->prgFallite)));
        say(QStringLiteral("to-send %1").arg(counter(window->prgDaInviare)));
    };
    const auto finish = [&] {
        printCounters();
        window->cmdChiudi->click();
    };
    if (canSend) {
        QObject::connect(&window->mailing(), &Mailing::sending, window, [&] {
            if (++sends == options.stopAfter) {
                QTimer::singleShot(0, window, [&] {
                    stopPressed = true;
                    window->cmdFerma->click();
                });
            }
        });
        QObject::connect(&window->mailing(), &Mailing::ended, window, [&] {
            exitCode = stopPressed || window->mailing().toSend() == 0 ? 0 : 1;
            QTimer::singleShot(0, window, finish);
        });
    }
    // Inside the sending window's modal wait, once it shows: the user's choices, then the start.
    QTimer shown;
    shown.setInterval(20);
    QObject::connect(&shown, &QTimer::timeout, window, [&] {
        if (!window->isVisible())
            return;
        shown.stop();
        window->cmdFile->click();
        if (options.account >= window->cmbAccount->count()) {
            say(QStringLiteral("no account at position %1").arg(options.account));
            exitCode = 2;
            finish();
            return;
        }
        window->cmbAccount->setCurrentIndex(options.account);
        if (!options.pause.isEmpty()) {
            for (int i = 0; i < window->cmbPausa->count(); ++i) {
                if (window->cmbPausa->itemText(i).startsWith(options.pause + u' '))
                    window->cmbPausa->setCurrentIndex(i);
            }
        }
        if (options.timeout > 0)
            window->cmbTimeout->setCurrentIndex(window->cmbTimeout->findData(double(options.timeout)));
        window->chkBlocco->setChecked(options.block);
        if (options.block) {
            window->txtBloccoNum->setText(options.blockMessages);
            window->txtBloccoMin->setText(options.blockMinutes);
        }
        window->chkLog->setChecked(!ui.logFile.isEmpty());
        window->cmdInvia->click();
        if (!canSend || !window->mailing().isRunning())
            finish();
    });
    shown.start();
    // Returns when the window is hidden again, or at once when the command refused.
    main->Dks->Commands().Item(QStringLiteral("cmdInvia"))->action()->trigger();
    if (!printed)
        printCounters();
    WindowRegistry::closeAll();
    return exitCode;
}
