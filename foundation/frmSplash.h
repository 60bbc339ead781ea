#pragma once
#include "BrandPanel.h"
#include "LoadableWindow.h"

#include <QFrame>

// The window that stands over the screen while the program starts.
class frmSplash : public QFrame, public LoadableWindow {
    Q_OBJECT
public:
    frmSplash();
    void load() override;

    BrandPanel panel;
};
