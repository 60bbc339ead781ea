#include "PropertyItem.h"

#include "ColorRef.h"
#include "Failure.h"

#include <QPixmap>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {
constexpr int kTypeMismatch = 13;

QIcon swatch(qint32 colour)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(ColorRef::toQColor(colour));
    return QIcon(pixmap);
}
}

PropertyItem::PropertyItem(const QString& key, Kind kind, QTreeWidgetItem* row, QObject* parent)
    : QObject(parent), m_key(key), m_kind(kind), m_row(row)
{
}

QString PropertyItem::caption() const
{
    return m_row->text(0);
}

void PropertyItem::setCaption(const QString& caption)
{
    m_row->setText(0, caption);
}

void PropertyItem::setValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull() || m_kind == Kind::Header) {
        m_value = QVariant();
        refresh();
        return;
    }
    switch (m_kind) {
    case Kind::Boolean:
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString();
            if (text.compare(u"True", Qt::CaseInsensitive) == 0)
                m_value = true;
            else if (text.compare(u"False", Qt::CaseInsensitive) == 0)
                m_value = false;
            else
                throw Failure(kTypeMismatch, QStringLiteral("Tipo non corrispondente: '%1'.").arg(text));
        } else {
            m_value = value.toBool();
        }
        break;
    case Kind::Colour: {
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (!ok)
            throw Failure(kTypeMismatch, QStringLiteral("Tipo non corrispondente: '%1'.").arg(value.toString()));
        m_value = qint32(number & 0xFFFFFF);
        break;
    }
    default:
        m_value = value.toString();
        break;
    }
    refresh();
}

QString PropertyItem::valueText() const
{
    if (!m_value.isValid())
        return {};
    switch (m_kind) {
    case Kind::Boolean:
        return m_value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Colour:
        return ColorRef::toQColor(m_value.toInt()).name().toUpper();
    default:
        return m_value.toString();
    }
}

void PropertyItem::refresh()
{
    // Showing a value is no edit by the user.
    const QSignalBlocker quiet(m_row->treeWidget());
    switch (m_kind) {
    case Kind::Header:
        return;
    case Kind::Boolean:
        m_row->setCheckState(1, m_value.toBool() ? Qt::Checked : Qt::Unchecked);
        m_row->setText(1, QString());
        return;
    case Kind::Colour:
        m_row->setIcon(1, m_value.isValid() ? swatch(m_value.toInt()) : QIcon());
        m_row->setText(1, valueText());
        return;
    default:
        m_row->setText(1, valueText());
        return;
    }
}
