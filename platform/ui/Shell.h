#pragma once
#include <QString>

class QWidget;

// Opens web and mail links with the desktop's programs. Anything but an http,
// https or mailto address is refused; the caller learns nothing either way.
class Shell {
public:
    class Backend {
    public:
        virtual ~Backend() = default;
        virtual void open(QWidget* owner, const QString& target) = 0;
    };

    static void open(QWidget* owner, const QString& target);
    static bool isLink(const QString& target);
    static void setBackend(Backend* backend);
};
