// importhost: runs one import through the program's real windows, offscreen, as a
// user would, and prints what the windows show. CORVENA_HOME names the program
// folder (its data/ holds the recipient database).
//
//   importhost text FILE [--sep SEP] --map COLUMN=FIELD... (--new-group NAME | --group ID)
//   importhost mdb FILE [--password P] --table T --map COLUMN=SOURCECOLUMN... (--new-group NAME | --group ID)
//   importhost vcard FILE (--new-group NAME | --group ID)
//   importhost pst FILE (--new-group NAME | --group ID)
//
// COLUMN is a recipient column (email, rgs, nom, piva, ind, cap, loc, prov, tel,
// fax, campo1 .. campo9); FIELD is the number of a field of a line (1 to 18).
// Output: every message box as "message: TITLE | TEXT", the progress pane's
// maximum and last value as "progress MAX VALUE" where an import sets them, and
// "stored N", the recipients the run added. Exit status 0 when the import ran
// (also when it stored nothing), 2 for wrong arguments, 1 when the program
// could not start.
#include "DbConnection.h"
#include "DockCommands.h"
#include "DockTool.h"
#include "DockingFrame.h"
#include "FieldSlots.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "SelectedGroupNode.h"
#include "WindowCatalogue.h"
#include "WindowRegistry.h"
#include "bGlobal.h"
#include "bMain.h"
#include "frmImpDB.h"
#include "frmImpTXT.h"
#include "frmMain.h"
#include "frmScelta.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>

namespace {
class Printer : public MessageBox::Backend, public FileDialog::Backend {
public:
    MessageBox::Answer ask(const MessageBox::Request& r) override
    {
        QString text = r.text;
        text.replace(u'\n', QStringLiteral("\\n"));
        std::printf("message: %s | %s\n", qPrintable(r.title), qPrintable(text));
        std::fflush(stdout);
        return r.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::Yes : MessageBox::Answer::Ok;
    }
    QString ask(const FileDialog::Request&) override { return file; }

    QString file; // what the user picks in a file dialog
};

int usage(const QString& problem)
{
    std::fprintf(stderr, "importhost: %s\n", qPrintable(problem));
    return 2;
}

// The slot that fills a recipient column, or -1.
int slotOf(const QString& column)
{
    for (int slot = 0; slot < FieldSlots::Count; ++slot) {
        if (column == QLatin1String(RecipientRecord::TextColumns[size_t(FieldSlots::All[size_t(slot)].field)].name))
            return slot;
    }
    return -1;
}

qint64 recipients()
{
    DbConnection db(bGlobal::DbConnectionString);
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM tb_destinatari")).toLongLong();
}
}

// The address-book or Outlook command, with frmScelta answered and the file picked.
int importContacts(frmMain* main, const QStringList& positional, const QString& newGroup, Printer& printer,
                   qint64 before)
{
    printer.file = positional[1];
    auto* choice = WindowRegistry::get<frmScelta>();
    QTimer::singleShot(0, choice, [&] {
        choice->opt[newGroup.isNull() ? 0 : 1]->click();
        if (!newGroup.isNull())
            choice->txtCartella->setText(newGroup);
        choice->cmdOK->click();
    });
    QProgressBar* progress = main->Dks->Commands().GetStatic(QStringLiteral("stcProgress"))->progressBar();
    const int maximumBefore = progress->maximum();
    bool progressSet = false;
    QObject::connect(progress, &QProgressBar::valueChanged, [&] { progressSet = true; });
    main->Dks->Commands()
        .Item(positional[0] == u"vcard" ? QStringLiteral("cmdMailingImpOE") : QStringLiteral("cmdMailingImpMSO"))
        ->action()
        ->trigger();
    if (progressSet || progress->maximum() != maximumBefore)
        std::printf("progress %d %d\n", progress->maximum(), progress->value());
    std::printf("stored %lld\n", recipients() - before);
    WindowRegistry::closeAll();
    return 0;
}

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("mode"), QStringLiteral("text, mdb, vcard or pst"));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("the file to import"));
    const QCommandLineOption sep(QStringLiteral("sep"), QStringLiteral("field separator"), QStringLiteral("SEP"), ";");
    const QCommandLineOption map(QStringLiteral("map"), QStringLiteral("COLUMN=FIELD"), QStringLiteral("MAP"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("database password"),
                                      QStringLiteral("P"));
    const QCommandLineOption table(QStringLiteral("table"), QStringLiteral("source table"), QStringLiteral("T"));
    const QCommandLineOption newGroup(QStringLiteral("new-group"), QStringLiteral("a new group"),
                                      QStringLiteral("NAME"));
    const QCommandLineOption group(QStringLiteral("group"), QStringLiteral("the selected group"),
                                   QStringLiteral("ID"));
    parser.addOptions({sep, map, password, table, newGroup, group});
    if (!parser.parse(app.arguments()))
        return usage(parser.errorText());
    const QStringList positional = parser.positionalArguments();
    static const QStringList modes{QStringLiteral("text"), QStringLiteral("mdb"), QStringLiteral("vcard"),
                                   QStringLiteral("pst")};
    if (positional.size() != 2 || !modes.contains(positional[0]))
        return usage(QStringLiteral("importhost text|mdb|vcard|pst FILE [options]"));
    const bool text = positional[0] == u"text";
    const bool contacts = positional[0] == u"vcard" || positional[0] == u"pst";
    if (parser.isSet(newGroup) == parser.isSet(group))
        return usage(QStringLiteral("give --new-group NAME or --group ID"));
    if (positional[0] == u"mdb" && !parser.isSet(table))
        return usage(QStringLiteral("the mdb mode needs --table"));
    QList<QPair<int, QString>> mapping;
    for (const QString& pair : parser.values(map)) {
        const qsizetype eq = pair.indexOf(u'=');
        const int slot = slotOf(pair.left(eq));
        if (eq < 0 || slot < 0)
            return usage(QStringLiteral("unknown mapping '%1'").arg(pair));
        mapping << qMakePair(slot, pair.mid(eq + 1));
    }

    Printer printer;
    MessageBox::setBackend(&printer);
    FileDialog::setBackend(&printer);
    WindowCatalogue::registerAll();
    if (!bMain::Main())
        return 1;
    frmMain* main = WindowRegistry::get<frmMain>();
    if (parser.isSet(group))
        SelectedGroupNode::set(parser.value(group).toLongLong());
    const qint64 before = recipients();
    if (contacts)
        return importContacts(main, positional, parser.isSet(newGroup) ? parser.value(newGroup) : QString(), printer,
                              before);

    // The command opens the window modally; the user's steps run inside it.
    SlotImportDialog* window = nullptr;
    QPushButton* importButton = nullptr;
    if (text) {
        auto* txt = WindowRegistry::get<frmImpTXT>();
        window = txt;
        importButton = txt->cmdImportaTXT;
        QTimer::singleShot(0, txt, [&, txt] {
            txt->txtPath->setText(positional[1]);
            txt->txtSep->setText(parser.value(sep));
        });
    } else {
        auto* db = WindowRegistry::get<frmImpDB>();
        window = db;
        importButton = db->cmdImportaDB;
        QTimer::singleShot(0, db, [&, db] {
            db->txtDatabase->setText(positional[1]);
            db->txtPassword->setText(parser.value(password));
            db->cmdApri->click();
            const int index = db->cmbTab->findText(parser.value(table));
            if (index >= 0) {
                db->cmbTab->setCurrentIndex(index);
                emit db->cmbTab->activated(index);
            }
        });
    }
    QTimer::singleShot(0, window, [&] {
        for (QComboBox* list : window->cmbCmp)
            list->setCurrentIndex(list->count() > 0 ? 0 : -1);
        for (const auto& [slot, source] : mapping) {
            QComboBox* list = window->cmbCmp[size_t(slot)];
            const int index = text ? source.toInt() : list->findText(source);
            if (index > 0 && index < list->count())
                list->setCurrentIndex(index);
        }
        window->opt[parser.isSet(newGroup) ? 1 : 0]->click();
        if (parser.isSet(newGroup))
            window->txtCartella->setText(parser.value(newGroup));
        importButton->click();
        // A window that stays open after a message is closed by its own button.
        if (window->isVisible())
            window->cmdChiudi->click();
    });
    main->Dks->Commands().Item(text ? QStringLiteral("cmdMailingImpTXT") : QStringLiteral("cmdMailingImpDB"))
        ->action()
        ->trigger();
    std::printf("stored %lld\n", recipients() - before);
    WindowRegistry::closeAll();
    return 0;
}
