#pragma once
#include "BrandPanel.h"
#include "LoadableWindow.h"

#include <QWidget>

// The window that stands over the screen while the program starts. It is shown
// before the event loop runs, so its load waits until the window system shows it
// and it is painted.
class frmSplash : public QWidget, public LoadableWindow {
    Q_OBJECT
public:
    frmSplash();
    void load() override;

    BrandPanel panel;

signals:
    void painted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void waitUntilPainted();
    bool m_painted = false;
};
