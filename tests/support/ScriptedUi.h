#pragma once
#include "FileDialog.h"
#include "MessageBox.h"
#include "PrintDialog.h"
#include "Shell.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// Stands in for every modal dialog while a test runs: records each request and
// answers at once from the queues (a message box answers Ok, Yes for yes/no, when
// its queue is empty; a file dialog answers cancel; a print dialog answers
// printAnswer, cancel unless set). Installed for its lifetime.
class ScriptedUi : public MessageBox::Backend, public FileDialog::Backend, public Shell::Backend,
                   public PrintDialog::Backend {
public:
    ScriptedUi();
    ~ScriptedUi() override;

    MessageBox::Answer ask(const MessageBox::Request& request) override;
    QString ask(const FileDialog::Request& request) override;
    void open(QWidget* owner, const QString& target) override;
    bool ask(QWidget* parent, QPrinter* printer) override;

    QQueue<MessageBox::Answer> answers;
    QQueue<QString> fileNames;
    QList<MessageBox::Request> messages;
    QList<FileDialog::Request> fileDialogs;
    QStringList opened;
    bool printAnswer = false;
    int printDialogs = 0;
};
