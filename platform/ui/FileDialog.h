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
        QString defaultSuffix = {}; // save dialogs: added to a name typed without one
    };

    class Backend {
    public:
        virtual ~Backend() = default;
        virtual QString ask(const Request& request) = 0;
    };

    static QString open(QWidget* parent, const QString& title, const QString& filter, const QString& fileName = {});
    // A name typed without an extension gets defaultSuffix (without its dot), when
    // one is given, before the dialog asks whether to replace an existing file.
    static QString save(QWidget* parent, const QString& title, const QString& filter, const QString& fileName = {},
                        const QString& defaultSuffix = {});
    // Turns "Text|*.txt|All|*.*" into Qt's "Text (*.txt);;All (*.*)".
    static QString qtFilter(const QString& filter);
    static void setBackend(Backend* backend);
};
