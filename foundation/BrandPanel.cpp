#include "BrandPanel.h"

#include "AppVersion.h"
#include "bImpostazioni.h"

#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

// The pictures live in the program's static library: its resource is registered
// by hand, outside any namespace.
static void registerResources()
{
    Q_INIT_RESOURCE(foundation);
}

namespace {
QPoint toPixels(QPoint twips)
{
    return twips / bImpostazioni::TwipsPerPixel;
}

QLabel* label(QWidget* window, const char* name, QPoint twips)
{
    auto* l = new QLabel(window);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->move(toPixels(twips));
    return l;
}

QLabel* linkLabel(QWidget* window, const char* name, QPoint twips, const QString& text)
{
    QLabel* l = label(window, name, twips);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    font.setUnderline(true);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    l->setPalette(palette);
    l->setCursor(Qt::PointingHandCursor);
    l->setText(text);
    l->adjustSize();
    return l;
}
}

BrandPanel::BrandPanel(QWidget* window, const Positions& twips)
{
    registerResources();
    QFont base(QStringLiteral("Tahoma"));
    base.setPointSizeF(8.25);
    window->setFont(base);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::white);
    window->setPalette(palette);
    window->setAutoFillBackground(true);

    Picture1 = label(window, "Picture1", twips.picture);
    Picture1->setPixmap(QPixmap(QStringLiteral(":/foundation/banner.png")));
    Picture1->adjustSize();
    Image1 = label(window, "Image1", twips.image);
    Image1->setPixmap(QPixmap(QStringLiteral(":/foundation/logo.bmp")));
    Image1->adjustSize();

    lblApplication = label(window, "lblApplication", twips.application);
    QFont title(QStringLiteral("Tahoma"));
    title.setPointSizeF(14.25);
    title.setBold(true);
    lblApplication->setFont(title);
    lblVersion = label(window, "lblVersion", twips.version);
    QFont version(QStringLiteral("Tahoma"));
    version.setPointSizeF(11.25);
    lblVersion->setFont(version);

    const QUrl home{QLatin1String(AppVersion::HomePage)};
    Link = linkLabel(window, "Link", twips.link, home.host() + home.path());
    MailTo = linkLabel(window, "MailTo", twips.mailTo, QLatin1String(AppVersion::SupportAddress));

    // The thin fixed single border, drawn over the edges of the pictures; clicks
    // pass through it to the window.
    auto* border = new QFrame(window);
    border->setObjectName(QStringLiteral("border"));
    border->setFrameShape(QFrame::Box);
    border->setLineWidth(1);
    border->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QGridLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(border);
    border->raise();
}

QString BrandPanel::versionText()
{
    return QStringLiteral("Ver. %1.%2.%3").arg(AppVersion::Major).arg(AppVersion::Minor).arg(AppVersion::Revision);
}
