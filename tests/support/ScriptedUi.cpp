#include "ScriptedUi.h"

ScriptedUi::ScriptedUi()
{
    MessageBox::setBackend(this);
    FileDialog::setBackend(this);
    Shell::setBackend(this);
    PrintDialog::setBackend(this);
}

ScriptedUi::~ScriptedUi()
{
    MessageBox::setBackend(nullptr);
    FileDialog::setBackend(nullptr);
    Shell::setBackend(nullptr);
    PrintDialog::setBackend(nullptr);
}

MessageBox::Answer ScriptedUi::ask(const MessageBox::Request& request)
{
    messages.append(request);
    if (!answers.isEmpty())
        return answers.dequeue();
    return request.buttons == MessageBox::Buttons::Ok || request.buttons == MessageBox::Buttons::OkCancel
               ? MessageBox::Answer::Ok
               : MessageBox::Answer::Yes;
}

QString ScriptedUi::ask(const FileDialog::Request& request)
{
    fileDialogs.append(request);
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

void ScriptedUi::open(QWidget*, const QString& target)
{
    opened.append(target);
}

bool ScriptedUi::ask(QWidget*, QPrinter*)
{
    ++printDialogs;
    return printAnswer;
}
