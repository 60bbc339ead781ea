#include "frmImpTXT.h"

#include "DesignedForm.h"
#include "FileDialog.h"
#include "Guard.h"
#include "TextImportReader.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using DesignedForm::twips;

frmImpTXT::frmImpTXT()
    : SlotImportDialog(6555, 4365, QStringLiteral(" Importa destinatari da file di testo")),
      lbl{label(QStringLiteral("lbl(0)"), QStringLiteral("Percorso File:"), 75, 75),
          label(QStringLiteral("lbl(1)"), QStringLiteral("Separatore campi:"), 4725, 375),
          label(QStringLiteral("lbl(2)"), QStringLiteral("Come vuoi inserire i nuovi destinatari?"), 75, 3225)},
      txtPath(new QLineEdit(this)),
      cmdSfoglia(button(QStringLiteral("cmdSfoglia"), QStringLiteral("Sfoglia"), twips(3750, 300, 765, 315))),
      txtSep(new QLineEdit(QStringLiteral(";"), this)),
      cmdImportaTXT(button(QStringLiteral("cmdImportaTXT"), QStringLiteral("&Importa destinatari"),
                           twips(4275, 3300, 2190, 465)))
{
    lbl[1]->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lbl[2]->setGeometry(twips(75, 3225, 6390, 195));
    placeCaptions();
    txtPath->setObjectName(QStringLiteral("txtPath"));
    txtPath->setGeometry(twips(75, 300, 3600, 315));
    tint(txtPath, 192, 255, 192);
    txtSep->setObjectName(QStringLiteral("txtSep"));
    txtSep->setGeometry(twips(6075, 300, 375, 315));
    txtSep->setMaxLength(3);
    txtSep->setAlignment(Qt::AlignCenter);
    tint(txtSep, 255, 224, 192);
    tint(cmbCmp[FieldSlots::Email], 255, 255, 192);

    std::array<QPoint, FieldSlots::Count> places;
    for (int slot = 0; slot < FieldSlots::Count; ++slot)
        places[size_t(slot)] = QPoint(75 + (slot % 5) * 1275, 750 + (slot / 5) * 600);
    placeSlots(places, 1215, 1215);
    placeLines(675, 3180);
    placeDestination(twips(75, 3450, 4065, 240), twips(75, 3705, 4065, 240), twips(330, 3960, 3180, 315));
    cmdImportaTXT->setEnabled(false);
    cmdChiudi->setGeometry(twips(4275, 3825, 2190, 465));

    setTabOrder(txtPath, cmdSfoglia);
    setTabOrder(cmdSfoglia, cmdChiudi);
    setTabOrder(cmdChiudi, cmdImportaTXT);
    setTabOrder(cmdImportaTXT, txtCartella);
    setTabOrder(txtCartella, opt[1]);
    setTabOrder(opt[1], opt[0]);
    setTabOrder(opt[0], txtSep);
    setTabOrder(txtSep, cmbCmp[18]);
    for (int slot = 18; slot > 0; --slot)
        setTabOrder(cmbCmp[size_t(slot)], cmbCmp[size_t(slot - 1)]);

    connect(cmbCmp[FieldSlots::Email], &QComboBox::currentIndexChanged, this,
            [this](int index) { cmdImportaTXT->setEnabled(index > 0); });
    connect(cmdSfoglia, &QPushButton::clicked, this, [this] { Guard::handler([this] { browse(); }); });
    connect(cmdImportaTXT, &QPushButton::clicked, this, [this] { Guard::handler([this] { import(); }); });
}

void frmImpTXT::placeCaptions()
{
    SlotImportDialog::placeCaptions();
    lbl[0]->adjustSize();
    // Right-aligned at its designed right edge; a wider caption grows to the left.
    const QRect separator = twips(4725, 375, 1320, lbl[1]->sizeHint().height() * 15);
    lbl[1]->setGeometry(separator.adjusted(qMin(0, separator.width() - lbl[1]->sizeHint().width()), 0, 0, 0));
}

void frmImpTXT::load()
{
    ImportDialog::load();
    QStringList fields;
    for (int k = 1; k <= 18; ++k)
        fields << QStringLiteral("Campo n.%1").arg(k);
    fillSlots(fields);
    txtPath->clear();
    txtSep->setText(QStringLiteral(";"));
}

void frmImpTXT::browse()
{
    const QString path = FileDialog::open(this, QStringLiteral("Apri file di testo"),
                                          QStringLiteral("File di Testo (*.txt *.TXT)|*.txt;*.TXT|"));
    if (!path.isEmpty())
        txtPath->setText(path);
}

void frmImpTXT::import()
{
    if (cmbCmp[FieldSlots::Email]->currentIndex() <= 0)
        return;
    const TextImportReader::Columns columns = chosenColumns();
    const QString path = txtPath->text();
    const ImportRun::Result result = ImportRun::run(destination(), [&](ImportRun& run) {
        TextImportReader reader(path, txtSep->text());
        while (reader.nextLine())
            run.store(reader.values(columns), TextImportReader::EmailCut);
    });
    if (result.outcome == ImportRun::Outcome::Stored)
        hide();
    else
        tell(this, result.message);
}
