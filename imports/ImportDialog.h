#pragma once
#include "ImportRun.h"
#include "LoadableWindow.h"

#include <QDialog>
#include <QRect>
#include <array>

class QLineEdit;
class QPushButton;
class QRadioButton;

// The frame of the import windows and the destination choice: a fixed-size tool
// window in Tahoma 8.25 pt, shown modally centred over its owner and only hidden,
// never destroyed, so its controls keep what the user left in them. Its close box
// and Esc do nothing, and no button is the default, so Enter does nothing by
// itself either. It carries the two option buttons opt(0) (the selected group) and
// opt(1) (a new group named by txtCartella); txtCartella is enabled exactly while
// opt(1) is selected. The load paints the window and both options with scheme
// colour 0.
class ImportDialog : public QDialog, public LoadableWindow {
    Q_OBJECT
public:
    void load() override;
    // Shows the window modally over its owner until one of its buttons hides it.
    void showOver(QWidget* owner);
    // The destination that the option buttons and txtCartella give now.
    ImportRun::Destination destination() const;
    // Shows a message of an import over owner, as every import shows its own: the
    // normal pointer back, then the text with the information icon and "Attenzione".
    static void tell(QWidget* owner, const QString& text);

    std::array<QRadioButton*, 2> opt;
    QLineEdit* txtCartella;

public slots:
    void reject() override;

protected:
    // The client area and the caption, in twips.
    ImportDialog(int widthTwips, int heightTwips, const QString& caption);
    // A button that is never the default and never pressed by Enter.
    QPushButton* button(const QString& name, const QString& caption, const QRect& geometry);
    // Places the option buttons and txtCartella.
    void placeDestination(const QRect& opt0, const QRect& opt1, const QRect& cartella);
    void closeEvent(QCloseEvent* event) override;
};
