#include "DockingFrame.h"
#include "DesignedFonts.h"
#include "GroupClick.h"
#include "LanguageKeyTable.h"
#include "LanguageResolver.h"
#include "PropertiesList.h"
#include "RecipientForm.h"
#include "RecipientGridModel.h"
#include "RecipientStore.h"
#include "ScriptedUi.h"
#include "SelectedGroupNode.h"
#include "StoreFixture.h"
#include "WindowCatalogue.h"
#include "WindowRegistry.h"
#include "bVAR.h"
#include "frmDestinatario.h"
#include "frmGruppi.h"
#include "frmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QFontInfo>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace {
using Script = std::function<void(frmDestinatario*)>;

// A main window on group "Alfa" with two recipients: Bianchi (ticked) and Verdi.
struct Form {
    Form()
    {
        alfa = fx.addGroup(0, QStringLiteral("Alfa"));
        bianchi = fx.addRecipient(alfa, QStringLiteral("Bianchi"), QStringLiteral("b@x.it"), true);
        verdi = fx.addRecipient(alfa, QStringLiteral("Verdi"), QStringLiteral("v@x.it"));
        main = WindowRegistry::get<frmMain>();
        GroupClick::click(main->groupTree(), alfa);
    }
    ~Form()
    {
        WindowRegistry::closeAll();
        SelectedGroupNode::reset();
    }
    // Runs a command that shows the form; the script acts while it is shown and
    // must hide it. Returns whether the form was shown.
    bool run(const char* key, const Script& script)
    {
        bool shown = false;
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
            auto* form = qobject_cast<frmDestinatario*>(WindowRegistry::existing(QStringLiteral("frmDestinatario")));
            if (!form || !form->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            shown = true;
            script(form);
            if (form->isVisible()) // a failed check must not leave the test in the modal loop
                form->hide();
        });
        poll->start();
        main->Dks->Commands().Item(QLatin1String(key))->action()->trigger();
        if (!shown)
            delete poll;
        return shown;
    }
    // Opens the form for the grid's row of a recipient.
    bool edit(qint64 id, const Script& script)
    {
        for (int row = 0; row < main->Adodc->rowCount(); ++row) {
            if (main->Adodc->recipient(row).id == id)
                main->grd->setCurrentIndex(main->Adodc->index(row, RecipientGridModel::FirstTextColumn));
        }
        return run("cmdPopMailingUserMod", script);
    }
    QStringList gridNames() const
    {
        QStringList names;
        for (int row = 0; row < main->Adodc->rowCount(); ++row)
            names << main->Adodc->recipient(row).text[RecipientRecord::Rgs];
        return names;
    }

    StoreFixture fx;
    ScriptedUi ui;
    qint64 alfa, bianchi, verdi;
    frmMain* main;
};

void set(frmDestinatario* form, const QString& key, const QVariant& value)
{
    form->prp->Item(key)->setValue(value);
}
}

class tst_frmDestinatario : public QObject {
    Q_OBJECT
private slots:
    void captionsFromTheLanguageAtLoad();
    void languageTextsReachTheFormByName();
    void sendFlag_data();
    void sendFlag();
    void cut_data();
    void cut();
    void inputsToStoredRows_data();
    void inputsToStoredRows();
    void newRecipientJoinsTheGridInOrder();
    void editRewritesTheRowInPlace();
    void cancelWritesNothing();
    void closeBoxIsRefused();
    void enterClosesNothing();
    void designedTextsFitTheirRoom();
    void aRecipientDeletedMeanwhileOpensNoForm();
    void missingValuesShowEmptyAndStoreEmpty();
    void refusedStatementKeepsTheFormOpen_data();
    void refusedStatementKeepsTheFormOpen();
};

void tst_frmDestinatario::captionsFromTheLanguageAtLoad()
{
    StoreFixture fx;
    bVAR::xxxRagioneSociale = QStringLiteral("Azienda");
    bVAR::xxxCampo9 = QStringLiteral("Nota");
    auto* form = WindowRegistry::get<frmDestinatario>();
    QCOMPARE(form->prp->Item(QStringLiteral("Spedire"))->caption(), QStringLiteral("Send"));
    QCOMPARE(form->prp->Item(QStringLiteral("Email"))->caption(), QStringLiteral("Email"));
    QCOMPARE(form->prp->Item(QStringLiteral("RagioneSociale"))->caption(), QStringLiteral("Azienda"));
    QCOMPARE(form->prp->Item(QStringLiteral("campo9"))->caption(), QStringLiteral("Nota"));
    QCOMPARE(form->prp->Item(QStringLiteral("Nome"))->caption(), QString());
    QCOMPARE(form->prp->Item(QStringLiteral("altro"))->caption(), QStringLiteral("Altro"));
    QCOMPARE(form->prp->Item(QStringLiteral("Datidestinatario"))->caption(), QStringLiteral("Dati destinatario"));
    QCOMPARE(form->prp->items().size(), 22);
    bVAR::xxxRagioneSociale.clear();
    bVAR::xxxCampo9.clear();
    WindowRegistry::closeAll();
}

void tst_frmDestinatario::languageTextsReachTheFormByName()
{
    WindowCatalogue::registerAll();
    Form f;
    QVERIFY(!WindowRegistry::existing(QStringLiteral("frmDestinatario")));
    QWidget* form = WindowRegistry::touch(QStringLiteral("frmDestinatario"));
    QVERIFY(qobject_cast<frmDestinatario*>(form));
    QVERIFY(!form->isVisible());

    // the form's four language keys, the grid header "Altro" reached by its key in lower case
    const auto apply = [](const QString& key, const QString& text) {
        const LanguageKey* row = LanguageKeyTable::find(key);
        return row && LanguageResolver::apply(*row, text);
    };
    QVERIFY(apply(QStringLiteral("frmDestinatario.cmdAnnulla.Caption"), QStringLiteral("&Cancel")));
    QVERIFY(apply(QStringLiteral("frmDestinatario.cdmSalva.Caption"), QStringLiteral("&Save")));
    QVERIFY(apply(QStringLiteral(R"(frmDestinatario.prp.Item("Datidestinatario").Caption)"), QStringLiteral("Recipient")));
    QVERIFY(apply(QStringLiteral(R"(frmDestinatario.prp.Item("altro").Caption)"), QStringLiteral("Other")));
    QCOMPARE(form->findChild<QPushButton*>(QStringLiteral("cmdAnnulla"))->text(), QStringLiteral("&Cancel"));
    QCOMPARE(form->findChild<QPushButton*>(QStringLiteral("cdmSalva"))->text(), QStringLiteral("&Save"));
    auto* prp = form->findChild<PropertiesList*>(QStringLiteral("prp"));
    QCOMPARE(prp->Item(QStringLiteral("Datidestinatario"))->caption(), QStringLiteral("Recipient"));
    QCOMPARE(prp->Item(QStringLiteral("Altro"))->caption(), QStringLiteral("Other"));
}

void tst_frmDestinatario::sendFlag_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
    QTest::newRow("Vero") << QVariant("Vero") << true;
    QTest::newRow("Verdad") << QVariant("Verdad") << true;
    QTest::newRow("true in lower case") << QVariant("true") << false;
    QTest::newRow("no value") << QVariant() << false;
}

void tst_frmDestinatario::sendFlag()
{
    QFETCH(QVariant, value);
    QFETCH(bool, ticked);
    QCOMPARE(RecipientForm::sendFlag(value), ticked);
}

void tst_frmDestinatario::cut_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    QTest::newRow("shorter") << "MI" << 2 << "MI";
    QTest::newRow("longer") << "MILANO" << 2 << "MI";
    QTest::newRow("a character of two units at the limit")
        << QStringLiteral("abc\U0001F600") << 4 << QStringLiteral("abc");
    QTest::newRow("a character of two units within") << QStringLiteral("a\U0001F600b") << 3 << QStringLiteral("a\U0001F600");
}

void tst_frmDestinatario::cut()
{
    QFETCH(QString, value);
    QFETCH(int, length);
    QFETCH(QString, expected);
    QCOMPARE(RecipientForm::cut(value, length), expected);
}

void tst_frmDestinatario::inputsToStoredRows_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // null: refused with the message
    const QString refused;
    const QString longAddress(300, u'a');
    QTest::newRow("address of 300 characters") << false << "Indirizzo" << "ind" << longAddress << longAddress.left(255);
    QTest::newRow("province of four letters") << true << "Provincia" << "prov" << "MIMI" << "MI";
    QTest::newRow("apostrophe kept") << false << "RagioneSociale" << "rgs" << "Dell'Orto" << "Dell'Orto";
    QTest::newRow("statement text kept") << true << "Nome" << "nom" << "x'); DELETE FROM tb_gruppi; --"
                                         << "x'); DELETE FROM tb_gruppi; --";
    QTest::newRow("postal code with a character of two units")
        << false << "CAP" << "cap" << QStringLiteral("123456789\U0001F600") << "123456789";
    QTest::newRow("free field of 256") << true << "Campo9" << "campo9" << QString(256, u'z') << QString(255, u'z');
    QTest::newRow("valid e-mail") << false << "Email" << "email" << "mario.rossi@esempio.it"
                                  << "mario.rossi@esempio.it";
    QTest::newRow("e-mail without a dot after the at sign") << false << "Email" << "email" << "mario@esempio"
                                                            << refused;
    QTest::newRow("e-mail with an apostrophe") << true << "Email" << "email" << "o'brien@esempio.it" << refused;
    QTest::newRow("empty e-mail") << false << "Email" << "email" << "" << refused;
    QTest::newRow("e-mail valid only before the cut")
        << false << "Email" << "email" << QString(252, u'a') + QStringLiteral("@x.it") << refused;
}

void tst_frmDestinatario::inputsToStoredRows()
{
    QFETCH(bool, editing);
    QFETCH(QString, key);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Form f;
    const qint64 before = f.fx.count(QStringLiteral("tb_destinatari"));
    bool stillOpen = false;
    QString shownAfterSave;
    const Script script = [&](frmDestinatario* form) {
        set(form, key, typed);
        if (key != u"Email")
            set(form, QStringLiteral("Email"), QStringLiteral("nuovo@esempio.it"));
        form->cdmSalva->click();
        stillOpen = form->isVisible();
        shownAfterSave = form->prp->Item(key)->valueText();
        form->cmdAnnulla->click();
    };
    QVERIFY(editing ? f.edit(f.verdi, script) : f.run("cmdPopMailingUserNew", script));

    const bool refused = stored.isNull();
    QCOMPARE(stillOpen, refused);
    QCOMPARE(f.ui.messages.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(f.ui.messages[0].text, QStringLiteral("Impossibile continuare.\nL'email inserita non è corretta."));
        QCOMPARE(f.ui.messages[0].title, QStringLiteral("Attenzione"));
        QCOMPARE(f.ui.messages[0].icon, MessageBox::Icon::Information);
        QCOMPARE(f.fx.count(QStringLiteral("tb_destinatari")), before);
        QCOMPARE(RecipientStore::recipient(f.verdi)->text[RecipientRecord::Email], QStringLiteral("v@x.it"));
        // The e-mail is shown cut, never otherwise changed.
        QCOMPARE(shownAfterSave, RecipientForm::cut(typed, 255));
        return;
    }
    QCOMPARE(shownAfterSave, stored);
    const qint64 id = editing ? f.verdi : f.fx.scalar(QStringLiteral("SELECT MAX(id) FROM tb_destinatari")).toLongLong();
    QCOMPARE(f.fx.count(QStringLiteral("tb_destinatari")), editing ? before : before + 1);
    QCOMPARE(f.fx.scalar(QStringLiteral("SELECT %1 FROM tb_destinatari WHERE id = ?").arg(column), {id}).toString(),
             stored);
    QCOMPARE(f.fx.scalar(QStringLiteral("SELECT id_grp FROM tb_destinatari WHERE id = ?"), {id}).toLongLong(), f.alfa);
}

void tst_frmDestinatario::newRecipientJoinsTheGridInOrder()
{
    Form f;
    bVAR::varAddDestinatario = QStringLiteral("Nuovo destinatario");
    QString title;
    QString label;
    QVERIFY(f.run("cmdPopMailingUserNew", [&](frmDestinatario* form) {
        title = form->windowTitle();
        label = form->lbl->text();
        QCOMPARE(form->prp->Item(QStringLiteral("Spedire"))->value(), QVariant(true));
        QCOMPARE(form->txtIDuser->text(), QStringLiteral("0"));
        set(form, QStringLiteral("RagioneSociale"), QStringLiteral("Conti"));
        set(form, QStringLiteral("Email"), QStringLiteral("c@x.it"));
        form->cdmSalva->click();
    }));
    QCOMPARE(title, QStringLiteral(" Nuovo destinatario"));
    QCOMPARE(label, QStringLiteral("Nuovo destinatario"));
    QCOMPARE(f.gridNames(), (QStringList{"Bianchi", "Conti", "Verdi"}));
    const qint64 conti = f.fx.scalar(QStringLiteral("SELECT id FROM tb_destinatari WHERE rgs = 'Conti'")).toLongLong();
    QVERIFY(RecipientStore::recipient(conti)->sel);
    QCOMPARE(RecipientStore::recipient(conti)->idGrp, f.alfa);
    bVAR::varAddDestinatario.clear();
}

void tst_frmDestinatario::editRewritesTheRowInPlace()
{
    Form f;
    QVERIFY(f.edit(f.bianchi, [&](frmDestinatario* form) {
        QCOMPARE(form->EditMode, 1);
        QCOMPARE(form->prp->Item(QStringLiteral("RagioneSociale"))->valueText(), QStringLiteral("Bianchi"));
        QCOMPARE(form->prp->Item(QStringLiteral("Spedire"))->value(), QVariant(true));
        set(form, QStringLiteral("Spedire"), false);
        set(form, QStringLiteral("RagioneSociale"), QStringLiteral("Zanetti"));
        form->cdmSalva->click();
    }));
    const RecipientRecord stored = *RecipientStore::recipient(f.bianchi);
    QVERIFY(!stored.sel);
    QCOMPARE(stored.text[RecipientRecord::Rgs], QStringLiteral("Zanetti"));
    // The row keeps its place and shows the new values until the next reload.
    QCOMPARE(f.gridNames(), (QStringList{"Zanetti", "Verdi"}));
    QCOMPARE(f.main->Adodc->index(0, RecipientGridModel::SelColumn).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(f.fx.count(QStringLiteral("tb_destinatari")), 2);
}

void tst_frmDestinatario::cancelWritesNothing()
{
    Form f;
    QVERIFY(f.edit(f.verdi, [&](frmDestinatario* form) {
        set(form, QStringLiteral("Nome"), QStringLiteral("Giuseppe"));
        form->cmdAnnulla->click();
    }));
    QCOMPARE(RecipientStore::recipient(f.verdi)->text[RecipientRecord::Nom], QString());
    // The next opening for a new recipient shows cleared items.
    QVERIFY(f.run("cmdPopMailingUserNew", [&](frmDestinatario* form) {
        QCOMPARE(form->prp->Item(QStringLiteral("Nome"))->valueText(), QString());
        QCOMPARE(form->prp->Item(QStringLiteral("Email"))->valueText(), QString());
        set(form, QStringLiteral("Email"), QStringLiteral("tipo@x.it"));
        form->cmdAnnulla->click();
    }));
    // The next opening of an existing one shows its stored values.
    QVERIFY(f.edit(f.bianchi, [&](frmDestinatario* form) {
        QCOMPARE(form->prp->Item(QStringLiteral("Email"))->valueText(), QStringLiteral("b@x.it"));
        form->cmdAnnulla->click();
    }));
    QCOMPARE(f.fx.count(QStringLiteral("tb_destinatari")), 2);
}

void tst_frmDestinatario::closeBoxIsRefused()
{
    Form f;
    bool open = false;
    QVERIFY(f.run("cmdPopMailingUserNew", [&](frmDestinatario* form) {
        form->close();
        QTest::keyClick(form, Qt::Key_Escape);
        open = form->isVisible();
        form->cmdAnnulla->click();
    }));
    QVERIFY(open);
}

// Enter, on the form or in a field being edited, neither saves nor cancels: only
// the two buttons close the form.
void tst_frmDestinatario::enterClosesNothing()
{
    Form f;
    bool open = false;
    QVERIFY(f.run("cmdPopMailingUserNew", [&](frmDestinatario* form) {
        set(form, QStringLiteral("Email"), QStringLiteral("nuovo@x.it"));
        QTest::keyClick(form, Qt::Key_Return);
        QTest::keyClick(form, Qt::Key_Enter);
        form->cmdAnnulla->setFocus();
        QTest::keyClick(form->cmdAnnulla, Qt::Key_Return);
        open = form->isVisible() && form->prp->Item(QStringLiteral("Email"))->valueText() == u"nuovo@x.it";
        form->cdmSalva->click();
    }));
    QVERIFY(open);
    QCOMPARE(f.fx.count(QStringLiteral("tb_destinatari")), 3);
}

// In the fonts of its design, no text of the form is cut: the heading in Tahoma
// 18 pt bold, the captions of the property list.
void tst_frmDestinatario::designedTextsFitTheirRoom()
{
    DesignedFonts::install();
    Form f;
    auto* form = WindowRegistry::get<frmDestinatario>();
    form->lbl->setText(QStringLiteral("Nuovo destinatario"));
    for (const RecipientForm::TextItem& item : RecipientForm::textItems())
        form->prp->Item(QLatin1String(item.key))->setCaption(QString::fromUtf8(item.caption));
    form->show();
    QCOMPARE(QFontInfo(form->lbl->font()).family(), QStringLiteral("Tahoma"));
    QVERIFY(QFontInfo(form->lbl->font()).bold());
    const QFontMetrics heading(form->lbl->font());
    QVERIFY2(heading.horizontalAdvance(form->lbl->text()) <= form->lbl->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(heading.horizontalAdvance(form->lbl->text())).arg(form->lbl->width())));
    QVERIFY(heading.height() <= form->lbl->height());
    auto* list = form->prp->findChild<QTreeWidget*>(QStringLiteral("properties"));
    QVERIFY(list);
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    QStringList cut;
    const QAbstractItemModel* model = list->model();
    for (int top = 0; top < model->rowCount(); ++top) {
        const QModelIndex header = model->index(top, 0);
        for (int row = 0; row < model->rowCount(header); ++row) {
            const QModelIndex caption = model->index(row, 0, header);
            const QFont font = caption.data(Qt::FontRole).isValid() ? caption.data(Qt::FontRole).value<QFont>() : list->font();
            const int needed = QFontMetrics(font).horizontalAdvance(caption.data().toString()) + margins;
            if (needed > list->visualRect(caption).width())
                cut << caption.data().toString();
        }
    }
    form->hide();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", ")));
}

void tst_frmDestinatario::aRecipientDeletedMeanwhileOpensNoForm()
{
    Form f;
    f.fx.exec(QStringLiteral("DELETE FROM tb_destinatari WHERE id = ?"), {f.verdi});
    QVERIFY(!f.edit(f.verdi, [](frmDestinatario* form) { form->cmdAnnulla->click(); }));
    QCOMPARE(f.fx.count(QStringLiteral("tb_destinatari")), 1);
    // The user is told why nothing opened.
    QTRY_COMPARE(f.ui.messages.size(), 1);
    QCOMPARE(f.ui.messages[0].text, QStringLiteral("Impossibile completare l'operazione.\nIl destinatario non è "
                                                   "più presente nel database."));
}

void tst_frmDestinatario::missingValuesShowEmptyAndStoreEmpty()
{
    Form f;
    f.fx.exec(QStringLiteral("UPDATE tb_destinatari SET nom = NULL, fax = NULL WHERE id = ?"), {f.verdi});
    QVERIFY(f.edit(f.verdi, [&](frmDestinatario* form) {
        QVERIFY(!form->prp->Item(QStringLiteral("Nome"))->value().isValid());
        QCOMPARE(form->prp->Item(QStringLiteral("Fax"))->row()->text(1), QString());
        form->cdmSalva->click();
    }));
    QCOMPARE(f.fx.scalar(QStringLiteral("SELECT nom IS NOT NULL AND nom = '' FROM tb_destinatari WHERE id = ?"), {f.verdi})
                 .toInt(),
             1);
}

void tst_frmDestinatario::refusedStatementKeepsTheFormOpen_data()
{
    QTest::addColumn<bool>("existing"); // else a new recipient
    QTest::addColumn<QString>("failure"); // "refused" by the table, or deleted meanwhile: "recipient", "group"
    QTest::addColumn<QString>("reason");
    QTest::newRow("an insert refused by the database") << false << "refused" << "no";
    QTest::newRow("an edit of a recipient deleted meanwhile")
        << true << "recipient" << "Il destinatario non è più presente nel database.";
    QTest::newRow("an insert into a group deleted meanwhile")
        << false << "group" << "Il gruppo non è più presente nel database.";
    QTest::newRow("an edit in a group deleted meanwhile")
        << true << "group" << "Il gruppo non è più presente nel database.";
}

// The save is told as failed once, the form keeps what was typed, and the grid
// shows nothing that was not stored.
void tst_frmDestinatario::refusedStatementKeepsTheFormOpen()
{
    QFETCH(bool, existing);
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    Form f;
    if (failure == u"refused")
        f.fx.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tb_destinatari BEGIN SELECT RAISE(ABORT, 'no'); END"));
    bool open = false;
    QString kept;
    const Script save = [&](frmDestinatario* form) {
        if (failure == u"recipient")
            f.fx.exec(QStringLiteral("DELETE FROM tb_destinatari WHERE id = ?"), {f.bianchi});
        else if (failure == u"group")
            f.fx.exec(QStringLiteral("DELETE FROM tb_gruppi WHERE id = ?"), {f.alfa});
        set(form, QStringLiteral("Email"), QStringLiteral("nuovo@x.it"));
        set(form, QStringLiteral("Nome"), QStringLiteral("Giuseppe"));
        set(form, QStringLiteral("Spedire"), false);
        form->cdmSalva->click();
        open = form->isVisible();
        kept = form->prp->Item(QStringLiteral("Nome"))->valueText();
        form->cmdAnnulla->click();
    };
    QVERIFY(existing ? f.edit(f.bianchi, save) : f.run("cmdPopMailingUserNew", save));
    QVERIFY(open);
    QCOMPARE(kept, QStringLiteral("Giuseppe"));
    QTest::qWait(20);
    QCOMPARE(f.ui.messages.size(), 1);
    QVERIFY2(f.ui.messages[0].text.startsWith(QStringLiteral("Impossibile salvare il destinatario.\n") + reason),
             qPrintable(f.ui.messages[0].text));
    QCOMPARE(f.ui.messages[0].icon, MessageBox::Icon::Critical);
    QCOMPARE(f.fx.count(QStringLiteral("tb_destinatari")), failure == u"recipient" ? 1 : 2);
    QCOMPARE(f.fx.count(QStringLiteral("tb_destinatari"), QStringLiteral("nom = 'Giuseppe'")), 0);
    QCOMPARE(f.gridNames(), (QStringList{"Bianchi", "Verdi"}));
    QCOMPARE(f.main->Adodc->recipient(0).text[RecipientRecord::Nom], QString());
    QVERIFY(f.main->Adodc->recipient(0).sel);
}

QTEST_MAIN(tst_frmDestinatario)
#include "tst_frmDestinatario.moc"
