/*
 * Builds the Access import window and drives its steps: choosing the file, listing the tables,
 * listing a table's columns into the slots, then importing. Each step builds a new AccessSource
 * from the path and password boxes, so edits made after Apri take effect at once. Listing clears
 * the slots and disables the import before each read. The import opens the table's rows before
 * ImportRun::run, then copies each row's chosen columns into the 19 slots and stores them.
 */
#include "frmImpDB.h"

#include "AccessSource.h"
#include "DesignedForm.h"
#include "Failure.h"
#include "FileDialog.h"
#include "Guard.h"
#include "Pointer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

using DesignedForm::twips;

namespace {
// The Access import cuts the e-mail to 70 characters: a longer address is skipped.
constexpr int kEmailCut = FieldSlots::All[FieldSlots::Email].length;
}

frmImpDB::frmImpDB()
    : SlotImportDialog(6555, 6180, QStringLiteral(" Importa destinatari da Database Access")),
      lbl{label(QStringLiteral("lbl(0)"), QStringLiteral("Percorso Database:"), 75, 75),
          label(QStringLiteral("lbl(1)"), QStringLiteral("Tabelle esistenti:"), 75, 750),
          label(QStringLiteral("lbl(2)"), QStringLiteral("Come vuoi inserire i nuovi destinatari?"), 75, 5040),
          label(QStringLiteral("lbl(3)"), QStringLiteral("Password Database:"), 4350, 75)},
      txtDatabase(new QLineEdit(this)),
      cmdSfoglia(button(QStringLiteral("cmdSfoglia"), QStringLiteral("Sfoglia"), twips(3525, 300, 690, 315))),
      txtPassword(new QLineEdit(this)),
      cmdApri(button(QStringLiteral("cmdApri"), QStringLiteral("Apri"), twips(5850, 300, 615, 315))),
      cmbTab(new QComboBox(this)),
      cmdImportaDB(button(QStringLiteral("cmdImportaDB"), QStringLiteral("&Importa destinatari"),
                          twips(4275, 5100, 2190, 465)))
{
    lbl[2]->setGeometry(twips(75, 5040, 4065, 195));
    txtDatabase->setObjectName(QStringLiteral("txtDatabase"));
    txtDatabase->setGeometry(twips(75, 300, 3375, 315));
    tint(txtDatabase, 192, 255, 192);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setGeometry(twips(4350, 300, 1440, 315));
    txtPassword->setEchoMode(QLineEdit::Password);
    tint(txtPassword, 192, 255, 192);
    cmbTab->setObjectName(QStringLiteral("cmbTab"));
    cmbTab->setGeometry(twips(75, 975, 3015, 315));
    tint(cmbTab, 255, 255, 192);

    // The e-mail slot sits beside the table list; the others fill a grid three wide, rows 600
    // twips apart from 1350. Example: cell 4 goes to column 4 % 3 = 1, left 2250, and row 4 / 3 =
    // 1, top 1950.
    std::array<QPoint, FieldSlots::Count> places;
    const int lefts[3] = {75, 2250, 4425};
    int cell = 0;
    for (int slot = 0; slot < FieldSlots::Count; ++slot) {
        if (slot == FieldSlots::Email) {
            places[size_t(slot)] = QPoint(3225, 750);
            continue;
        }
        places[size_t(slot)] = QPoint(lefts[cell % 3], 1350 + (cell / 3) * 600);
        ++cell;
    }
    placeSlots(places, 2040, 3240);
    placeLines(705, 4980);
    placeDestination(twips(75, 5265, 4065, 240), twips(75, 5520, 4065, 240), twips(330, 5775, 3180, 315));
    // The import stays disabled until a table's columns are listed.
    cmdImportaDB->setEnabled(false);
    cmdChiudi->setGeometry(twips(4275, 5625, 2190, 465));

    // Tab order runs through this chain, then from cmbTab through the slot lists in slot order.
    const QList<QWidget*> order = {txtDatabase, cmdSfoglia, cmdChiudi, cmdImportaDB, txtPassword,
                                   cmdApri,     txtCartella, opt[1],   opt[0],       cmbTab};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    setTabOrder(cmbTab, cmbCmp[0]);
    for (int slot = 0; slot + 1 < FieldSlots::Count; ++slot)
        setTabOrder(cmbCmp[size_t(slot)], cmbCmp[size_t(slot + 1)]);

    // Each handler runs inside Guard::handler; activated fires on the user's choice in cmbTab, not
    // on changes made by code.
    connect(cmdSfoglia, &QPushButton::clicked, this, [this] { Guard::handler([this] { browse(); }); });
    connect(cmdApri, &QPushButton::clicked, this, [this] { Guard::handler([this] { OpenSourceDatabase(); }); });
    connect(cmbTab, &QComboBox::activated, this, [this] { Guard::handler([this] { tableChosen(); }); });
    connect(cmdImportaDB, &QPushButton::clicked, this, [this] { Guard::handler([this] { import(); }); });
}

void frmImpDB::placeCaptions()
{
    SlotImportDialog::placeCaptions();
    // lbl[2] is not sized to its text here.
    for (QLabel* caption : {lbl[0], lbl[1], lbl[3]})
        caption->adjustSize();
}

AccessSource frmImpDB::source() const
{
    // Built anew on each call, so each step uses the path and password as they stand at that
    // moment.
    return AccessSource(txtDatabase->text(), txtPassword->text());
}

void frmImpDB::browse()
{
    const QString path =
        FileDialog::open(this, QStringLiteral("Apri Database Access"),
                         QStringLiteral("Database Access (*.mdb *.MDB *.accdb *.ACCDB)|*.mdb;*.MDB;*.accdb;*.ACCDB|"));
    if (!path.isEmpty())
        txtDatabase->setText(path);
}

void frmImpDB::OpenSourceDatabase()
{
    Pointer::setBusy(true);
    // The old table list and slots are cleared before the read, so a failure leaves no choices
    // from an earlier database.
    cmbTab->clear();
    emptySlots();
    cmdImportaDB->setEnabled(false);
    QStringList tables;
    try {
        tables = source().tables();
    } catch (const Failure& failure) {
        tell(this, failure.description());
        return;
    }
    {
        // Filling the list emits no signals; the first table's columns are loaded once by the call
        // below.
        const QSignalBlocker quiet(cmbTab);
        cmbTab->addItems(tables);
    }
    if (!tables.isEmpty()) {
        cmbTab->setCurrentIndex(0);
        tableChosen();
        if (cmbCmp[0]->count() == 0)
            return; // the columns could not be listed: the import stays disabled
    }
    cmdImportaDB->setEnabled(true);
    Pointer::setBusy(false);
}

void frmImpDB::tableChosen()
{
    Pointer::setBusy(true);
    emptySlots();
    cmdImportaDB->setEnabled(false);
    QStringList columns;
    try {
        columns = source().columns(cmbTab->currentText());
    } catch (const Failure& failure) {
        tell(this, failure.description());
        return;
    }
    fillSlots(columns);
    cmdImportaDB->setEnabled(true);
    Pointer::setBusy(false);
}

void frmImpDB::import()
{
    // A slot list at index 0 or with no selection leaves its slot empty; the e-mail slot may not
    // be left so.
    if (cmbCmp[FieldSlots::Email]->currentIndex() <= 0) {
        tell(this, QStringLiteral("Impossibile continuare.\nSelezionare almento un campo per l'email."));
        return;
    }
    Pointer::setBusy(true);
    // The source opens first: a file that cannot be read creates no group.
    std::unique_ptr<AccessSource::Rows> rows;
    try {
        rows = source().rows(cmbTab->currentText());
    } catch (const Failure& failure) {
        tell(this, failure.description());
        return;
    }
    // Each slot's source column by its name, -1 for a slot left empty.
    std::array<qsizetype, FieldSlots::Count> columns{};
    for (int slot = 0; slot < FieldSlots::Count; ++slot) {
        const QComboBox* list = cmbCmp[size_t(slot)];
        // A column name missing from the rows gives -1 through indexOf, and that slot is then left
        // empty.
        columns[size_t(slot)] = list->currentIndex() > 0 ? rows->columns().indexOf(list->currentText()) : -1;
    }
    const ImportRun::Result result = ImportRun::run(destination(), [&](ImportRun& run) {
        QStringList values;
        while (rows->next(values)) {
            FieldSlots::Texts texts;
            for (int slot = 0; slot < FieldSlots::Count; ++slot) {
                const qsizetype column = columns[size_t(slot)];
                // values.value gives an empty string for a column past the end of a short row.
                FieldSlots::put(texts, slot, column >= 0 ? values.value(column) : QString());
            }
            // Each row is stored with the e-mail cut at kEmailCut.
            run.store(texts, kEmailCut);
        }
    });
    // Only a Stored outcome hides the window; any other outcome shows its message and leaves the
    // choices in place.
    if (result.outcome == ImportRun::Outcome::Stored)
        hide();
    else
        tell(this, result.message);
    Pointer::setBusy(false);
}
