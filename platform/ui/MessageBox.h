#pragma once
#include <QString>

class QWidget;

// Modal message boxes. Every message of the program goes through show(); tests
// install a scripted backend that records the request and answers at once.
class MessageBox {
public:
    enum class Icon { None, Information, Question, Warning, Critical };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    struct Request {
        QWidget* parent = nullptr;
        QString text;
        QString title;
        Icon icon = Icon::Information;
        Buttons buttons = Buttons::Ok;
    };

    class Backend {
    public:
        virtual ~Backend() = default;
        virtual Answer ask(const Request& request) = 0;
    };

    static Answer show(QWidget* parent, const QString& text, const QString& title,
                       Icon icon = Icon::Information, Buttons buttons = Buttons::Ok);
    // nullptr restores the real message box.
    static void setBackend(Backend* backend);
};
