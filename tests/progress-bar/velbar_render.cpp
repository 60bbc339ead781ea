// Draws one progress bar to a PNG file: creates the control through the control
// registry, applies the properties given on the command line in their order, and
// writes the control's surface.
//
//   velbar_render [--controls DIR] [--size WIDTHxHEIGHT] [--zoom N] [Name=value ...] out.png
//
// DIR defaults to the controls folder beside the program. A value is true or false, #RRGGBB
// (a colour, red first), 0x or &H followed by hexadecimal digits (a 32-bit value,
// system colours included), or anything the property takes as text (numbers,
// fonts). --zoom N writes every pixel as an N x N square, for viewing. Run it with QT_QPA_PLATFORM=offscreen where there is no display.
#include "ColorRef.h"
#include "ControlRegistry.h"
#include "Dispatch.h"
#include "Failure.h"
#include "ProgramFolder.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <memory>

namespace {
QVariant valueOf(const QString& text)
{
    if (text.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    if (text.startsWith(u'#') && text.size() == 7) {
        const uint rgb = text.mid(1).toUInt(&ok, 16);
        if (ok)
            return ColorRef::fromRgb(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    }
    if (text.startsWith(u"0x", Qt::CaseInsensitive) || text.startsWith(u"&H", Qt::CaseInsensitive)) {
        const uint value = text.mid(2).toUInt(&ok, 16);
        if (ok)
            return qint32(value);
    }
    return text;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "velbar_render: %s\n", qPrintable(message));
    return 1;
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString folder = ProgramFolder::path() + QStringLiteral("/controls");
    QSize size;
    int zoom = 1;
    QList<QPair<QString, QVariant>> properties;
    QString output;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == u"--controls" && !args.isEmpty()) {
            folder = args.takeFirst();
        } else if (arg == u"--size" && !args.isEmpty()) {
            const QStringList parts = args.takeFirst().split(u'x');
            bool okW = false, okH = false;
            if (parts.size() == 2)
                size = QSize(parts[0].toInt(&okW), parts[1].toInt(&okH));
            if (!okW || !okH)
                return fail(QStringLiteral("--size takes WIDTHxHEIGHT"));
        } else if (arg == u"--zoom" && !args.isEmpty()) {
            zoom = args.takeFirst().toInt();
            if (zoom < 1 || zoom > 64)
                return fail(QStringLiteral("--zoom takes 1 to 64"));
        } else if (arg.contains(u'=')) {
            const qsizetype eq = arg.indexOf(u'=');
            properties.append({arg.left(eq), valueOf(arg.mid(eq + 1))});
        } else if (output.isEmpty() && !arg.startsWith(u"--")) {
            output = arg;
        } else {
            return fail(QStringLiteral("unexpected argument: %1").arg(arg));
        }
    }
    if (output.isEmpty())
        return fail(QStringLiteral("usage: velbar_render [--controls DIR] [--size WxH] [--zoom N] [Name=value ...] out.png"));

    try {
        const ControlRegistry registry(folder);
        std::unique_ptr<QWidget> control(registry.create(QStringLiteral("VelbarLib.Velbar"), nullptr));
        if (size.isValid())
            control->resize(size);
        for (const auto& [name, value] : properties)
            Dispatch::set(control.get(), name, value);
        QImage image = control->grab().toImage();
        if (zoom > 1)
            image = image.scaled(image.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!image.save(output, "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(output));
    } catch (const Failure& failure) {
        return fail(failure.description());
    }
    return 0;
}
