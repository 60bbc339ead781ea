/*
 * Builds the start-up splash, a frameless window sized from twips whose panel shows the product
 * name and version. The main event loop is not yet running, so load centres the window, fills the
 * labels, then runs a local loop that ignores user input until paintEvent emits painted or two
 * seconds pass.
 */
#include "frmSplash.h"

#include "AppVersion.h"
#include "bFunctions.h"
#include "bImpostazioni.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>

namespace {
// The longest wait for the window system to show the splash.
constexpr int kPaintWaitMs = 2000;
}

frmSplash::frmSplash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint),
      panel(this, {{15, 15}, {-150, 450}, {2100, 525}, {2175, 900}, {150, 2325}, {150, 2550}})
{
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
    waitUntilPainted();
}

void frmSplash::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    m_painted = true;
    emit painted();
}

void frmSplash::waitUntilPainted()
{
    // Skips the wait once painted, or when hidden, since a hidden window gets no paint.
    if (m_painted || !isVisible())
        return;
    QEventLoop wait;
    connect(this, &frmSplash::painted, &wait, &QEventLoop::quit);
    QTimer::singleShot(kPaintWaitMs, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}
