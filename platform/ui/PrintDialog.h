#pragma once

class QPrinter;
class QWidget;

// The print dialog: lets the user choose the printer and its settings. Tests
// install a backend that answers at once.
class PrintDialog {
public:
    class Backend {
    public:
        virtual ~Backend() = default;
        // Sets up the printer; false when the user cancelled.
        virtual bool ask(QWidget* parent, QPrinter* printer) = 0;
    };

    static bool ask(QWidget* parent, QPrinter* printer);
    // nullptr restores the real dialog.
    static void setBackend(Backend* backend);
};
