#pragma once
#include <QString>

class QWidget;

// File open and save dialogs. The filter is written as the program's dialogs write
// it: description|pattern pairs separated by "|" ("Database (*.db)|*.db|").
// An empty result means the user cancelled.
class FileDialog {
public:
    enum class Mode { Open, Save };

    struct Request {
        QWidget* parent = nullptr;
        Mode mode = Mode::Open;
        QString title;
        QString filter;
        QString fileName; // initial name or folder
    };

    class Backend {
    public:
        virtual ~Backend() = default;
        virtual QString ask(const Request& request) = 0;
    };

    static QString open(QWidget* parent, const QString& title, const QString& filter, const QString& fileName = {});
    static QString save(QWidget* parent, const QString& title, const QString& filter, const QString& fileName = {});
    // Turns "Text|*.txt|All|*.*" into Qt's "Text (*.txt);;All (*.*)".
    static QString qtFilter(const QString& filter);
    static void setBackend(Backend* backend);
};
