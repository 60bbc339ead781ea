/*
 * Builds a frameless about box by hand at twip positions, fills it from an Identity and runs it
 * modally. The dialog filters the events of every label. Moving over a link underlines it in red,
 * and moving over anything else except Image1 clears the highlight. A left release on a link opens
 * the home page or a mailto address; on any other label it closes the box. The dialog's own
 * handlers do the same for the bare background, and keys are swallowed.
 */
#include "frmInfo.h"

#include "AppVersion.h"
#include "DesignedForm.h"
#include "Shell.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace {
using DesignedForm::twips;

QFont tahoma(double points, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel* label(QWidget* window, const char* name, const QRect& geometry)
{
    auto* l = new QLabel(window);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(geometry);
    // Tracking delivers mouse moves with no button held, and the hover highlight depends on them.
    l->setMouseTracking(true);
    return l;
}

QLabel* picture(QWidget* window, const char* name, const QRect& geometry, const QString& resource)
{
    QLabel* l = label(window, name, geometry);
    l->setPixmap(QPixmap(resource));
    return l;
}

void setPlain(QLabel* link, bool highlighted)
{
    QFont font = link->font();
    font.setUnderline(highlighted);
    link->setFont(font);
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, highlighted ? QColor(255, 0, 0) : QColor(0, 0, 0));
    link->setPalette(palette);
}
}

// Resources of a static library are registered by hand, outside any namespace.
static void registerResources()
{
    Q_INIT_RESOURCE(about);
}

frmInfo::frmInfo(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmInfo"));
    setFixedSize(twips(0, 0, 4200, 2325).size());
    setFont(tahoma(8.25));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    // Without this, the white window colour set in the palette would not be painted.
    setAutoFillBackground(true);
    setMouseTracking(true);

    Image1 = picture(this, "Image1", twips(300, 75, 1200, 1200), QStringLiteral(":/about/product.png"));
    auto* ln = new QFrame(this);
    ln->setObjectName(QStringLiteral("ln"));
    ln->setFrameShape(QFrame::HLine);
    ln->setFrameShadow(QFrame::Plain);
    ln->setGeometry(twips(150, 1350, 3975 - 150, 15));
    // The rule belongs to the window's background: clicks and moves over it reach the window.
    ln->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Children made later are stacked above earlier ones. lblWeb(0) overlaps lblWeb(1) by 15 twips
    // and is drawn over it.
    lblWeb[1] = label(this, "lblWeb(1)", twips(1875, 975, 1845, 315));
    lblWeb[1]->setText(QLatin1String(AppVersion::SupportAddress));
    lblWeb[0] = label(this, "lblWeb(0)", twips(1875, 675, 1860, 315));
    lblWeb[0]->setText(QString::fromLatin1(AppVersion::HomePage).section(u'/', 2));
    for (QLabel* link : lblWeb) {
        link->setFont(tahoma(9.75));
        link->setCursor(Qt::PointingHandCursor);
    }
    lbl[1] = label(this, "lbl(1)", twips(150, 1725, 3840, 240));
    lbl[0] = label(this, "lbl(0)", twips(150, 1425, 3840, 240));
    lbl[0]->setFont(tahoma(8.25, true));
    logo = picture(this, "logo", twips(1725, 75, 2250, 555), QStringLiteral(":/about/maker.png"));

    // Because the dialog filters every label, all their mouse events reach eventFilter before the
    // labels see them.
    for (QLabel* l : {Image1, lblWeb[0], lblWeb[1], lbl[0], lbl[1], logo})
        l->installEventFilter(this);
}

void frmInfo::showModal(QWidget* owner, const Identity& identity)
{
    registerResources();
    frmInfo box(owner);
    box.load(identity);
    // The box is centred on the owner's screen, or on the primary screen when there is no owner.
    // With no screen at all, it stays where it was placed.
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        box.move(screen->availableGeometry().center() - box.rect().center());
    // exec blocks until accept. The box lives on the stack and is gone when this returns.
    box.exec();
}

void frmInfo::load(const Identity& identity)
{
    lbl[0]->setText(QStringLiteral("%1 - Ver. %2.%3.%4")
                        .arg(identity.productName)
                        .arg(identity.major)
                        .arg(identity.minor)
                        .arg(identity.revision));
    lbl[1]->setText(identity.legalNotice);
    // Both links start plain.
    highlight(nullptr);
}

void frmInfo::highlight(QLabel* link)
{
    // The other link goes plain first, then the one under the mouse lights up.
    for (QLabel* l : lblWeb)
        if (l != link)
            setPlain(l, false);
    if (link)
        setPlain(link, true);
}

void frmInfo::keyPressEvent(QKeyEvent* event)
{
    // No key does anything here: Escape and Enter leave the box open.
    event->accept();
}

void frmInfo::mouseMoveEvent(QMouseEvent* event)
{
    highlight(nullptr);
    event->accept();
}

void frmInfo::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the box and released outside it leaves the box open.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        accept();
}

bool frmInfo::eventFilter(QObject* watched, QEvent* event)
{
    const bool isLink = watched == lblWeb[0] || watched == lblWeb[1];
    if (event->type() == QEvent::MouseMove) {
        if (isLink)
            highlight(static_cast<QLabel*>(watched));
        else if (watched != Image1)
            highlight(nullptr);
        // Moves are consumed, so the labels never handle them. A move over Image1 keeps the
        // current highlight.
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release that is not from the left button, or that lands outside the label, does
        // nothing.
        if (mouse->button() != Qt::LeftButton || !static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint()))
            return true;
        if (watched == lblWeb[0])
            Shell::open(this, QLatin1String(AppVersion::HomePage));
        else if (watched == lblWeb[1])
            Shell::open(this, QStringLiteral("mailto:") + QLatin1String(AppVersion::SupportAddress));
        else
            accept();
        return true;
    }
    // Presses and double clicks are swallowed, so only the release acts.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        return true;
    return QDialog::eventFilter(watched, event);
}
