#pragma once
#include "BrandPanel.h"
#include "LoadableWindow.h"

#include <QDialog>

// The about window: shown modally over the main window, hidden by a click on its
// free area or on the version, never closed otherwise.
class frmInfoSu : public QDialog, public LoadableWindow {
    Q_OBJECT
public:
    frmInfoSu();
    void load() override;
    void reject() override;
    // Shows the window modally, centred over its owner, until it hides itself.
    void showOver(QWidget* owner);

    BrandPanel panel;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
