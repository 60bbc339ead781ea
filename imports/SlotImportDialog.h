#pragma once
#include "FieldSlots.h"
#include "ImportDialog.h"
#include "OpenableWindow.h"

#include <QPoint>
#include <QStringList>
#include <array>

class QComboBox;
class QFrame;
class QLabel;

// The frame shared by the Access and text import windows: the 19 field slots
// (labels lblcmp(i) over the drop-down lists cmbCmp(i)), the labels lbl(i), the
// two grey lines ln(0) and ln(1), the destination choice and cmdChiudi, which
// hides the window.
class SlotImportDialog : public ImportDialog, public OpenableWindow {
    Q_OBJECT
public:
    void openOver(QWidget* owner) override { showOver(owner); }

    std::array<QLabel*, FieldSlots::Count> lblcmp;
    std::array<QComboBox*, FieldSlots::Count> cmbCmp;
    std::array<QFrame*, 2> ln;
    QPushButton* cmdChiudi;

    // The entry chosen in each slot's list: 0 for " ---------- " or an empty list,
    // otherwise the entry's position (k for the k-th column of the source).
    std::array<int, FieldSlots::Count> chosenColumns() const;
    // Puts " ---------- " and then the entries into every list and selects the first.
    void fillSlots(const QStringList& entries);
    void emptySlots();

protected:
    SlotImportDialog(int widthTwips, int heightTwips, const QString& caption);
    // A label that sizes itself to its caption; its objectName is its name.
    QLabel* label(const QString& name, const QString& caption, int left, int top);
    // Places the slots: each slot's label at its point (twips), its list 225 twips
    // lower at the same left, comboWidth wide (the e-mail slot emailWidth).
    void placeSlots(const std::array<QPoint, FieldSlots::Count>& labels, int comboWidth, int emailWidth);
    // The grey lines, across the whole width at the given tops (twips).
    void placeLines(int top0, int top1);
    // Paints a box's background with an RGB colour.
    static void tint(QWidget* box, int red, int green, int blue);
    // Sizes the labels to their captions, which the language file may have
    // changed since; run again each time the window shows.
    virtual void placeCaptions();
    void showEvent(QShowEvent* event) override;
};
