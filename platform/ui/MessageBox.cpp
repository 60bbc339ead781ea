#include "MessageBox.h"

#include <QMessageBox>

namespace {
class QtBackend : public MessageBox::Backend {
public:
    MessageBox::Answer ask(const MessageBox::Request& r) override
    {
        QMessageBox box(r.parent);
        box.setWindowTitle(r.title);
        box.setTextFormat(Qt::PlainText);
        box.setText(r.text);
        switch (r.icon) {
        case MessageBox::Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MessageBox::Icon::Information: box.setIcon(QMessageBox::Information); break;
        case MessageBox::Icon::Question: box.setIcon(QMessageBox::Question); break;
        case MessageBox::Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MessageBox::Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        }
        switch (r.buttons) {
        case MessageBox::Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case MessageBox::Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MessageBox::Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case MessageBox::Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        }
        switch (box.exec()) {
        case QMessageBox::Ok: return MessageBox::Answer::Ok;
        case QMessageBox::Yes: return MessageBox::Answer::Yes;
        case QMessageBox::No: return MessageBox::Answer::No;
        default: return r.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::No : MessageBox::Answer::Cancel;
        }
    }
};

QtBackend g_qt;
MessageBox::Backend* g_backend = &g_qt;
}

MessageBox::Answer MessageBox::show(QWidget* parent, const QString& text, const QString& title, Icon icon,
                                    Buttons buttons)
{
    return g_backend->ask(Request{parent, text, title, icon, buttons});
}

void MessageBox::setBackend(Backend* backend)
{
    g_backend = backend ? backend : &g_qt;
}
