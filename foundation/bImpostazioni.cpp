#include "bImpostazioni.h"

#include "AppVersion.h"
#include "FormPlacementRecord.h"
#include "FoundationLog.h"
#include "FrameSizeKeeper.h"
#include "Guard.h"
#include "Numeric.h"
#include "ProgramFolder.h"
#include "TextFile.h"
#include "WindowRegistry.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {
const QString kHeader = QStringLiteral("[Form frmMain]");
const std::array<QString, 5> kTags = {
    QStringLiteral("mnLeft........: "), QStringLiteral("mnTop.........: "), QStringLiteral("mnWidth.......: "),
    QStringLiteral("mnHeight......: "), QStringLiteral("mnWindowState.: ")};

QHash<QString, FormPlacementRecord>& records()
{
    static QHash<QString, FormPlacementRecord> map;
    return map;
}

QString placementFile(const QWidget* window)
{
    return bImpostazioni::DataPath() + window->objectName() + QStringLiteral(".imp");
}

int toPixels(float twips)
{
    return int(std::nearbyint(double(twips) / bImpostazioni::TwipsPerPixel));
}

// Whether a window takes the bound at all: a value that is not finite, or beyond the
// largest size a window can have, is refused and the record keeps what it held.
bool takenByWindow(double twips)
{
    const float single = float(twips);
    return std::isfinite(single) && std::abs(double(single)) / bImpostazioni::TwipsPerPixel <= QWIDGETSIZE_MAX;
}

// Outer bounds whose title bar (the strip along their top) no screen shows, as a
// damaged file may give, are moved onto the main screen; others stay as they are.
QRect onScreen(const QRect& bounds)
{
    constexpr int kTitleBar = 24;
    const QRect titleBar(bounds.topLeft(), QSize(std::max(bounds.width(), 1), kTitleBar));
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        if (screen->availableGeometry().intersects(titleBar))
            return bounds;
    }
    const QScreen* main = QGuiApplication::primaryScreen();
    if (!main)
        return bounds;
    const QRect area = main->availableGeometry();
    QRect moved = bounds;
    moved.moveLeft(std::clamp(bounds.left(), area.left(), std::max(area.left(), area.right() + 1 - bounds.width())));
    moved.moveTop(std::clamp(bounds.top(), area.top(), std::max(area.top(), area.bottom() + 1 - bounds.height())));
    return moved;
}

// The window's outer bounds, in twips, into the record.
void takeBounds(FormPlacementRecord& record, const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    record.left = float(frame.x() * bImpostazioni::TwipsPerPixel);
    record.top = float(frame.y() * bImpostazioni::TwipsPerPixel);
    record.width = float(frame.width() * bImpostazioni::TwipsPerPixel);
    record.height = float(frame.height() * bImpostazioni::TwipsPerPixel);
}
}

QString bImpostazioni::AppPath()
{
    const QString folder = ProgramFolder::path();
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString bImpostazioni::DataPath()
{
    return AppPath() + QStringLiteral("data/");
}

QString bImpostazioni::MainCaption()
{
    return QStringLiteral("%1 - Ver. %2.%3.%4")
        .arg(QLatin1String(AppVersion::ProductName))
        .arg(AppVersion::Major)
        .arg(AppVersion::Minor)
        .arg(AppVersion::Revision);
}

void bImpostazioni::UpdateMainCaption()
{
    const QString caption = MainCaption();
    if (QWidget* main = WindowRegistry::touch(QStringLiteral("frmMain")))
        main->setWindowTitle(caption);
}

void bImpostazioni::LoadFormPlacement(QWidget* window)
{
    FormPlacementRecord& record = records()[window->objectName()];
    const QString path = placementFile(window);
    QStringList lines;
    // No file (the window was never closed before) is no failure: nothing is logged.
    if (!QFileInfo::exists(path)
        || !Guard::discardFailure(CORVENA_FOUNDATION, "reading a placement file",
                                  [&] { lines = TextFile::readLines(path); })) {
        // No file, or one that cannot be read: the window keeps its designed placement,
        // and so does the record, so that a window first closed maximised stores its
        // designed normal bounds.
        if (window->windowState() == Qt::WindowNoState)
            takeBounds(record, window);
        return;
    }
    for (const QString& line : lines) {
        if (line.size() < 16)
            continue;
        const qsizetype tag = std::find(kTags.begin(), kTags.end(), line.left(16)) - kTags.begin();
        if (tag >= qsizetype(kTags.size()))
            continue;
        const double value = Numeric::leadingNumber(TextFile::trimSpaces(line.mid(16)));
        if (tag < 4 && !takenByWindow(value))
            continue;
        switch (tag) {
        case 0: record.left = float(value); break;
        case 1: record.top = float(value); break;
        case 2: record.width = float(value); break;
        case 3: record.height = float(value); break;
        default: {
            const double state = std::nearbyint(value);
            if (state >= std::numeric_limits<qint16>::min() && state <= std::numeric_limits<qint16>::max())
                record.windowState = qint16(state);
        }
        }
    }
    const QRect bounds = onScreen(
        QRect(toPixels(record.left), toPixels(record.top), toPixels(record.width), toPixels(record.height)));
    window->move(bounds.topLeft());
    FrameSizeKeeper::resizeOuter(window, bounds.size());
    switch (record.windowState) {
    case 0: window->setWindowState(Qt::WindowNoState); break;
    case 1: window->setWindowState(Qt::WindowMinimized); break;
    case 2: window->setWindowState(Qt::WindowMaximized); break;
    default: break; // a state the window does not know is refused
    }
}

void bImpostazioni::SaveFormPlacement(QWidget* window)
{
    FormPlacementRecord& record = records()[window->objectName()];
    const Qt::WindowStates state = window->windowState();
    record.windowState = state & Qt::WindowMinimized ? 1 : state & Qt::WindowMaximized ? 2 : 0;
    if (record.windowState == 0)
        takeBounds(record, window);
    TextFile::writeLines(placementFile(window),
                         {kHeader, kTags[0] + Numeric::plainText(record.left), kTags[1] + Numeric::plainText(record.top),
                          kTags[2] + Numeric::plainText(record.width), kTags[3] + Numeric::plainText(record.height),
                          kTags[4] + QString::number(record.windowState == 1 ? 0 : record.windowState)});
}
