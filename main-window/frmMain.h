#pragma once
#include "LoadableWindow.h"

#include <QMainWindow>

// The main window.
class frmMain : public QMainWindow, public LoadableWindow {
    Q_OBJECT
public:
    frmMain();
    void load() override;

protected:
    void closeEvent(QCloseEvent* event) override;
};
