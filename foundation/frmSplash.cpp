#include "frmSplash.h"

#include "AppVersion.h"
#include "bFunctions.h"
#include "bImpostazioni.h"

#include <QLabel>

frmSplash::frmSplash()
    : QFrame(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint),
      panel(this, {{15, 15}, {-150, 450}, {2100, 525}, {2175, 900}, {150, 2325}, {150, 2550}})
{
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setFixedSize(5280 / bImpostazioni::TwipsPerPixel, 2865 / bImpostazioni::TwipsPerPixel);
    setCursor(Qt::WaitCursor);
}

void frmSplash::load()
{
    bFunctions::CenterOnTop(this);
    panel.lblApplication->setText(QLatin1String(AppVersion::ProductName));
    panel.lblApplication->adjustSize();
    panel.lblVersion->setText(BrandPanel::versionText());
    panel.lblVersion->adjustSize();
}
