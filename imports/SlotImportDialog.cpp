/*
 * Builds the widgets shared by the import windows: one label and one fixed drop-down list per
 * field slot, two grey lines and a Close button. The derived windows place them in twips through
 * placeSlots and placeLines, where 15 twips make one pixel. fillSlots puts the source's entries
 * after a leading " ---------- " entry, so that chosenColumns can read a list's index straight as
 * a 1-based source column.
 */
#include "SlotImportDialog.h"

#include "DesignedForm.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

using DesignedForm::twips;

SlotImportDialog::SlotImportDialog(int widthTwips, int heightTwips, const QString& caption)
    : ImportDialog(widthTwips, heightTwips, caption), ln{new QFrame(this), new QFrame(this)}
{
    for (int i = 0; i < FieldSlots::Count; ++i) {
        // Made at the corner; placeSlots moves each one to its place later.
        lblcmp[size_t(i)] = label(QStringLiteral("lblcmp(%1)").arg(i), FieldSlots::labelCaption(i), 0, 0);
        auto* list = new QComboBox(this);
        list->setObjectName(QStringLiteral("cmbCmp(%1)").arg(i));
        list->setEditable(false);
        cmbCmp[size_t(i)] = list;
    }
    for (int i = 0; i < 2; ++i) {
        ln[size_t(i)]->setObjectName(QStringLiteral("ln(%1)").arg(i));
        // Without an automatically filled background, the palette's Window colour would not be
        // painted and the line would not show.
        ln[size_t(i)]->setAutoFillBackground(true);
        QPalette palette = ln[size_t(i)]->palette();
        palette.setColor(QPalette::Window, QColor(141, 141, 141));
        ln[size_t(i)]->setPalette(palette);
    }
    cmdChiudi = button(QStringLiteral("cmdChiudi"), QStringLiteral("&Chiudi"), {});
    // Close only hides the window, so its widgets and their choices stay for the next time it is
    // shown.
    connect(cmdChiudi, &QPushButton::clicked, this, &QWidget::hide);
}

QLabel* SlotImportDialog::label(const QString& name, const QString& caption, int left, int top)
{
    auto* l = new QLabel(caption, this);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    // Twips become pixels by dividing by 15: a left of 1500 twips is placed at 100 pixels.
    l->move(left / 15, top / 15);
    l->adjustSize();
    return l;
}

void SlotImportDialog::placeSlots(const std::array<QPoint, FieldSlots::Count>& labels, int comboWidth,
                                  int emailWidth)
{
    for (int slot = 0; slot < FieldSlots::Count; ++slot) {
        const QPoint at = labels[size_t(slot)];
        // The label comes from the slot's entry in FieldSlots::All, so the slot and its label can
        // have different indices.
        QLabel* over = lblcmp[size_t(FieldSlots::All[size_t(slot)].label)];
        over->move(at.x() / 15, at.y() / 15);
        over->adjustSize();
        // The list goes 225 twips below its label and is 315 twips high; only the e-mail slot
        // takes its own width.
        cmbCmp[size_t(slot)]->setGeometry(
            twips(at.x(), at.y() + 225, slot == FieldSlots::Email ? emailWidth : comboWidth, 315));
    }
}

void SlotImportDialog::placeCaptions()
{
    for (QLabel* over : lblcmp)
        over->adjustSize();
}

void SlotImportDialog::showEvent(QShowEvent* event)
{
    // Run before the base class shows the window, so the labels already fit their captions when it
    // appears.
    placeCaptions();
    ImportDialog::showEvent(event);
}

void SlotImportDialog::placeLines(int top0, int top1)
{
    // Each line is one pixel high and spans the window's width at the time of the call.
    ln[0]->setGeometry(0, top0 / 15, width(), 1);
    ln[1]->setGeometry(0, top1 / 15, width(), 1);
}

void SlotImportDialog::tint(QWidget* box, int red, int green, int blue)
{
    QPalette palette = box->palette();
    // Base colours the editable area and Button colours button-like boxes, so the tint shows
    // whatever kind of box is given.
    palette.setColor(QPalette::Base, QColor(red, green, blue));
    palette.setColor(QPalette::Button, QColor(red, green, blue));
    box->setPalette(palette);
}

std::array<int, FieldSlots::Count> SlotImportDialog::chosenColumns() const
{
    std::array<int, FieldSlots::Count> columns{};
    for (int slot = 0; slot < FieldSlots::Count; ++slot)
        columns[size_t(slot)] = qMax(0, cmbCmp[size_t(slot)]->currentIndex());
    return columns;
}

void SlotImportDialog::fillSlots(const QStringList& entries)
{
    for (QComboBox* list : cmbCmp) {
        list->clear();
        // The entry that stands for no column comes first, so the k-th source entry sits at index
        // k.
        list->addItem(QString::fromUtf16(FieldSlots::None));
        list->addItems(entries);
        list->setCurrentIndex(0);
    }
}

void SlotImportDialog::emptySlots()
{
    for (QComboBox* list : cmbCmp)
        list->clear();
}
