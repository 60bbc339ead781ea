#include "MainCommand.h"

#include "Failure.h"
#include "Guard.h"
#include "MainWindowLog.h"
#include "MessageBox.h"

#include <QTimer>
#include <QWidget>

void MainCommand::run(QWidget* owner, const std::function<void()>& body)
{
    Guard::handler([&] {
        try {
            body();
        } catch (const Failure& failure) {
            qCWarning(CORVENA_MAINWINDOW).nospace().noquote()
                << "command ended by failure: " << failure.number() << ' ' << failure.description();
            const QString text = QStringLiteral("Impossibile completare l'operazione.\n") + failure.description();
            QTimer::singleShot(0, owner, [owner, text] { MessageBox::show(owner, text, QStringLiteral("Attenzione")); });
        }
    });
}
