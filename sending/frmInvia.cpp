/*
 * A fixed-size dialog that gathers a mailing's settings, starts it, and shows its progress. The
 * constructor builds the widgets in code at fixed places. load() then adds the SMTP control and
 * three bars from the window's stored definition, and builds the Mailing together with the
 * recipients, MX lookup, clock and sender it works with. cmdInvia_Click hands the settings to
 * MailingPreparation, which calls back through the PreparationWindow overrides, then writes the
 * outcome onto SMTP and starts the mailing. The Mailing's signals drive the bars and labels, and
 * its end unlocks the controls and reports.
 */
#include "frmInvia.h"

#include "AccountStore.h"
#include "ColorRef.h"
#include "ControlRegistry.h"
#include "DbMailingRecipients.h"
#include "DesignedForm.h"
#include "Dispatch.h"
#include "Failure.h"
#include "FileDialog.h"
#include "FormDefinition.h"
#include "Guard.h"
#include "HtmlEdit.h"
#include "MessageBox.h"
#include "MessageFile.h"
#include "ModalDialog.h"
#include "MxQueryLookup.h"
#include "QuilletSender.h"
#include "RecipientEvents.h"
#include "RecipientStore.h"
#include "SendingLog.h"
#include "TimerClock.h"
#include "bTheme.h"
#include "bVAR.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>
#include <iterator>

namespace {
// Title of the window's own notices; refusals from the preparation bring their own title.
const QString kFixedTitle = QStringLiteral("Attenzione");
// Joins the lines of every message box text built here, including those of unrecordedText.
const QString kCrLf = QStringLiteral("\r\n");

using DesignedForm::twips;

// Only the label's WindowText role changes, which QLabel draws its text with; the colour value
// goes through ColorRef::toQColor.
void textColour(QLabel* label, qint32 colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ColorRef::toQColor(colour));
    label->setPalette(palette);
}

// One list item: the caption shown before the seconds word, and the seconds kept as the item's
// data.
struct ListEntry {
    const char* text;
    double seconds;
};
constexpr ListEntry kPauses[] = {{"0.0 ", 0},   {"0.5 ", 0.5}, {"1.0 ", 1}, {"1.5 ", 1.5}, {"2.0 ", 2},
                                 {"2.5 ", 2.5}, {"3.0 ", 3},   {"3.5 ", 3.5}, {"4.0 ", 4}, {"4.5 ", 4.5},
                                 {"5.0 ", 5},   {"10 ", 10},   {"20 ", 20}, {"30 ", 30},  {"60 ", 60}};
// Read back with toInt, so every time-out here is a whole number of seconds.
constexpr ListEntry kTimeouts[] = {{"5  ", 5}, {"10 ", 10}, {"20 ", 20}, {"30 ", 30}, {"60 ", 60}};

// Clearing first lets a reload replace the items rather than add to them. The first entry is then
// selected by looking up the caption just added for it, which finds index 0.
template <size_t N> void fillList(QComboBox* list, const ListEntry (&entries)[N])
{
    list->clear();
    for (const ListEntry& entry : entries)
        list->addItem(QLatin1String(entry.text) + bVAR::goSecondi, entry.seconds);
    list->setCurrentIndex(list->findText(QLatin1String(entries[0].text) + bVAR::goSecondi));
}
}

// Every widget gets this or pic as its Qt parent, so it is deleted with the dialog; goDHTML has no
// parent and is owned by its unique_ptr alone.
frmInvia::frmInvia()
    : lblFile(new QLabel(QStringLiteral("File messaggio da inviare:"), this)),
      chkLog(new QCheckBox(QStringLiteral("Crea File per assistenza."), this)), txtFile(new QLineEdit(this)),
      cmdFile(new QPushButton(QStringLiteral("..."), this)),
      lblMittente(new QLabel(QStringLiteral("Account mittente:"), this)),
      lblPausa(new QLabel(QStringLiteral("Pausa:"), this)), lblTimeOut(new QLabel(QStringLiteral("Timeout:"), this)),
      cmbAccount(new QComboBox(this)), cmbPausa(new QComboBox(this)), cmbTimeout(new QComboBox(this)),
      pic(new QFrame(this)), lblDaInviare(new QLabel(QStringLiteral("Email da inviare:"), pic)),
      lblFallite(new QLabel(QStringLiteral("Email non inviate:"), pic)),
      lblInviate(new QLabel(QStringLiteral("Email inviate:"), pic)),
      chkBlocco(new QCheckBox(QStringLiteral("Non inviare più di"), this)),
      txtBloccoNum(new QLineEdit(QStringLiteral("50"), this)), lblBlocco1(new QLabel(QStringLiteral("email ogni"), this)),
      txtBloccoMin(new QLineEdit(QStringLiteral("5"), this)), lblBlocco2(new QLabel(QStringLiteral("minuti."), this)),
      cmdChiudi(new QPushButton(QStringLiteral("&Chiudi"), this)),
      cmdFerma(new QPushButton(QStringLiteral("&Ferma invio"), this)),
      cmdInvia(new QPushButton(QStringLiteral("&Invia messaggi"), this)),
      // Never shown, the message's document stays out of the window: its web view
      // draws through OpenGL, which inside the window would have Qt compose the
      // window through OpenGL and mark the main window it is shown over likewise;
      // the main window then no longer repaints what closed menus and windows uncover.
      goDHTML(std::make_unique<HtmlEdit>())
{
    // Set on the dialog, so every child inherits it unless it sets its own.
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    setWindowTitle(QStringLiteral(" Invia messaggi"));
    // Tool window with only a title and a close box; closeEvent then refuses that close box.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Designed in twips at 15 to a pixel: 5670 / 15 = 378 by 4425 / 15 = 295, and fixed so the
    // window cannot be resized.
    setFixedSize(5670 / 15, 4425 / 15);

    // Object name and designed rectangle of each widget; the three count labels are children of
    // pic, so their places are inside pic.
    const struct {
        QWidget* widget;
        const char* name;
        QRect place;
    } layout[] = {
        {lblFile, "lblFile", twips(75, 75, 1845, 195)},
        {chkLog, "chkLog", twips(3000, 30, 2790, 240)},
        {txtFile, "txtFile", twips(75, 300, 4965, 315)},
        {cmdFile, "cmdFile", twips(5100, 300, 465, 315)},
        {lblMittente, "lblMittente", twips(75, 675, 1290, 195)},
        {lblPausa, "lblPausa", twips(2700, 675, 495, 195)},
        {lblTimeOut, "lblTimeOut", twips(4200, 675, 630, 195)},
        {cmbAccount, "cmbAccount", twips(75, 900, 2565, 315)},
        {cmbPausa, "cmbPausa", twips(2700, 900, 1440, 315)},
        {cmbTimeout, "cmbTimeout", twips(4200, 900, 1365, 315)},
        {pic, "pic", twips(75, 1350, 5490, 2190)},
        {lblDaInviare, "lblDaInviare", twips(225, 75, 1170, 195)},
        {lblFallite, "lblFallite", twips(225, 750, 1260, 195)},
        {lblInviate, "lblInviate", twips(225, 1425, 945, 195)},
        {chkBlocco, "chkBlocco", twips(75, 3645, 2265, 240)},
        {txtBloccoNum, "txtBloccoNum", twips(1950, 3600, 465, 315)},
        {lblBlocco1, "lblBlocco1", twips(2475, 3675, 705, 195)},
        {txtBloccoMin, "txtBloccoMin", twips(3525, 3600, 465, 315)},
        {lblBlocco2, "lblBlocco2", twips(4050, 3675, 480, 195)},
        {cmdChiudi, "cmdChiudi", twips(75, 3975, 1740, 390)},
        {cmdFerma, "cmdFerma", twips(1950, 3975, 1740, 390)},
        {cmdInvia, "cmdInvia", twips(3825, 3975, 1740, 390)},
    };
    for (const auto& entry : layout) {
        entry.widget->setObjectName(QLatin1String(entry.name));
        entry.widget->setGeometry(entry.place);
    }
    // Labels lie under the inputs: a longer caption never takes an input's clicks.
    for (QLabel* label : findChildren<QLabel*>()) {
        // A caption containing markup-like text is shown exactly as written.
        label->setTextFormat(Qt::PlainText);
        // A label does not paint a background of its own over its parent's fill, which matters for
        // the labels on pic's white.
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->lower();
    }
    cmbAccount->setEditable(false);
    pic->setFrameShape(QFrame::StyledPanel);
    // The count labels and, after load(), the bars sit on this white panel.
    DesignedForm::fillBackground(pic, 0xFFFFFF);
    textColour(lblDaInviare, 0x008080);
    textColour(lblFallite, 0x000080);
    textColour(lblInviate, 0x008000);
    txtBloccoNum->setAlignment(Qt::AlignCenter);
    txtBloccoMin->setAlignment(Qt::AlignCenter);
    // Only chkBlocco's toggled connection below enables these two fields.
    txtBloccoNum->setEnabled(false);
    txtBloccoMin->setEnabled(false);
    // Enabled only while a mailing runs, through EnableControls(false).
    cmdFerma->setEnabled(false);
    // With no auto-default button, Enter in a text field presses nothing.
    cmdInvia->setAutoDefault(false);
    cmdChiudi->setAutoDefault(false);
    cmdFerma->setAutoDefault(false);
    cmdFile->setAutoDefault(false);

    // The chain runs through the inputs, then the three buttons, then pic and finally chkLog.
    setTabOrder(txtFile, cmdFile);
    setTabOrder(cmdFile, cmbAccount);
    setTabOrder(cmbAccount, cmbPausa);
    setTabOrder(cmbPausa, cmbTimeout);
    setTabOrder(cmbTimeout, chkBlocco);
    setTabOrder(chkBlocco, txtBloccoNum);
    setTabOrder(txtBloccoNum, txtBloccoMin);
    setTabOrder(txtBloccoMin, cmdInvia);
    setTabOrder(cmdInvia, cmdFerma);
    setTabOrder(cmdFerma, cmdChiudi);
    setTabOrder(cmdChiudi, pic);
    setTabOrder(pic, chkLog);

    connect(chkBlocco, &QCheckBox::toggled, this, [this](bool on) {
        txtBloccoNum->setEnabled(on);
        txtBloccoMin->setEnabled(on);
    });
    connect(cmdFile, &QPushButton::clicked, this, [this] { Guard::handler([this] { cmdFile_Click(); }); });
    connect(cmdChiudi, &QPushButton::clicked, this, [this] { Guard::handler([this] { cmdChiudi_Click(); }); });
    connect(cmdInvia, &QPushButton::clicked, this, [this] { Guard::handler([this] { cmdInvia_Click(); }); });
    connect(cmdFerma, &QPushButton::clicked, this, [this] { Guard::handler([this] { cmdFerma_Click(); }); });
}

// Defined here, where the types held by the unique_ptr members are complete, so they can be
// destroyed.
frmInvia::~frmInvia() = default;

void frmInvia::load()
{
    // The theme is detected before its colours are read; the first scheme colour becomes the
    // background of the dialog and of both check boxes.
    bTheme::DetectTheme(nullptr);
    const qint32 dialog = bTheme::SchemeColors()[0];
    DesignedForm::fillBackground(this, dialog);
    DesignedForm::fillBackground(chkLog, dialog);
    DesignedForm::fillBackground(chkBlocco, dialog);

    // The SMTP control and the three bars, from the window's stored definition. A
    // definition that cannot be read leaves the window without them: it still opens,
    // and its start says why it cannot send.
    QMap<QString, QWidget*> controls;
    try {
        const FormDefinition definition = FormDefinition::ofWindow(QStringLiteral("frmInvia"));
        controls = definition.createControls(this, ControlRegistry::program());
        // With no SMTP control, every control already created is deleted and the Failure is caught
        // just below, like any other from the definition.
        if (!controls.value(QStringLiteral("SMTP"))) {
            qDeleteAll(controls);
            throw Failure(429, QStringLiteral("Il file %1 non contiene il controllo SMTP").arg(definition.listPath()));
        }
    } catch (const Failure& failure) {
        // Kept for cmdInvia_Click's notice. Returning here leaves m_mailing empty, which
        // cmdInvia_Click and cmdFerma_Click both check, and the bars null, which setBar skips.
        m_definitionFailure = failure.description();
        qCWarning(CORVENA_SENDING) << "the sending window's definition cannot be read:" << failure.description();
        return;
    }
    // Any bar the definition lacks stays null; the loop below and setBar both skip it.
    prgDaInviare = controls.value(QStringLiteral("prgDaInviare"));
    prgFallite = controls.value(QStringLiteral("prgFallite"));
    prgInviate = controls.value(QStringLiteral("prgInviate"));
    SMTP = controls.value(QStringLiteral("SMTP"));
    const struct {
        QWidget* bar;
        QRect place;
    } bars[] = {{prgDaInviare, twips(75, 300, 5265, 390)},
                {prgFallite, twips(75, 975, 5265, 390)},
                {prgInviate, twips(75, 1650, 5265, 390)}};
    for (const auto& entry : bars) {
        if (!entry.bar)
            continue;
        // Changing a widget's parent hides it, so each bar is shown again after being moved into
        // pic and placed inside it.
        entry.bar->setParent(pic);
        entry.bar->setGeometry(entry.place);
        entry.bar->show();
    }
    // Driven only through its Dispatch properties, never shown.
    SMTP->hide();

    // The Mailing takes references to these four, so they are built first. They are declared
    // before m_mailing, so they are also destroyed after it.
    m_recipients = std::make_unique<DbMailingRecipients>();
    m_mx = std::make_unique<MxQueryLookup>();
    m_clock = std::make_unique<TimerClock>();
    m_sender = std::make_unique<QuilletSender>(SMTP);
    m_mailing = std::make_unique<Mailing>(*m_recipients, *m_sender, *m_mx, *m_clock);
    // Each count change moves its bar and rewrites its label with the same number.
    connect(m_mailing.get(), &Mailing::toSendChanged, this, [this](int n) {
        setBar(prgDaInviare, "Value", n);
        ShowToSendCount(n);
    });
    connect(m_mailing.get(), &Mailing::failedChanged, this, [this](int n) {
        setBar(prgFallite, "Value", n);
        ShowFailedCount(n);
    });
    connect(m_mailing.get(), &Mailing::sentChanged, this, [this](int n) {
        setBar(prgInviate, "Value", n);
        ShowSentCount(n);
    });
    // The end of a mailing unlocks the settings before any report of unread or unrecorded
    // recipients is shown.
    connect(m_mailing.get(), &Mailing::ended, this, [this] {
        EnableControls(true);
        reportMailingEnd();
    });
}

void frmInvia::setBar(QWidget* bar, const char* property, double value)
{
    // A bar the definition did not provide is skipped, so the counters still work through their
    // labels alone.
    if (bar)
        Guard::discardFailure(CORVENA_SENDING, "setting a progress bar",
                              [&] { Dispatch::set(bar, QLatin1String(property), value); });
}

qint64 frmInvia::SetPrgBar()
{
    // A Failure thrown while counting leaves the counters untouched.
    const qint64 n = RecipientStore::tickedCount();
    resetCounters(n);
    return n;
}

void frmInvia::resetCounters(qint64 n)
{
    // Example for n = 120: every bar's maximum becomes 120, the to-send bar is full at 120, the
    // other two are at 0, and the labels read 120, 0 and 0.
    for (QWidget* bar : {prgDaInviare, prgFallite, prgInviate})
        setBar(bar, "MaxValue", double(n));
    setBar(prgDaInviare, "Value", double(n));
    setBar(prgFallite, "Value", 0);
    setBar(prgInviate, "Value", 0);
    ShowToSendCount(n);
    ShowFailedCount(0);
    ShowSentCount(0);
}

void frmInvia::CaricaDati()
{
    LoadAccounts();
    FillPauseList();
    FillTimeoutList();
}

void frmInvia::LoadAccounts()
{
    // A fresh AccountStore replaces the one from any earlier load. Each item's data is its index
    // in m_accounts, which cmdInvia_Click reads back. With no accounts the list stays empty and
    // its current index is -1.
    cmbAccount->clear();
    m_accounts = AccountStore();
    m_accounts.load();
    for (qsizetype id = 0; id < m_accounts.count(); ++id)
        cmbAccount->addItem(m_accounts.at(id).listText(), int(id));
    if (m_accounts.count() > 0)
        cmbAccount->setCurrentIndex(0);
}

void frmInvia::FillPauseList()
{
    fillList(cmbPausa, kPauses);
}

void frmInvia::FillTimeoutList()
{
    fillList(cmbTimeout, kTimeouts);
}

void frmInvia::EnableControls(bool enable)
{
    // cmdFerma is always set opposite to the rest, so stopping is possible only while the settings
    // are locked.
    for (QWidget* widget : std::initializer_list<QWidget*>{chkLog, txtFile, cmdFile, cmbAccount, cmbPausa, cmbTimeout,
                                                           chkBlocco, cmdChiudi, cmdInvia})
        widget->setEnabled(enable);
    cmdFerma->setEnabled(!enable);
}

void frmInvia::showCount(QLabel* label, qint64 n)
{
    const QString caption = label->text();
    const qsizetype colon = caption.indexOf(u':');
    // Keeps the caption up to its first colon and appends the number in the default locale. "Email
    // inviate:" with 1234 becomes "Email inviate: 1.234" in an Italian locale. Cutting at the
    // colon makes each call replace the previous number; a caption without a colon becomes just
    // the number.
    label->setText((colon < 0 ? QString() : caption.left(colon + 1)) + u' ' + QLocale().toString(n));
    // Widens the label to its new text, which can grow with the number.
    label->adjustSize();
}

void frmInvia::ShowToSendCount(qint64 n)
{
    showCount(lblDaInviare, n);
}

void frmInvia::ShowFailedCount(qint64 n)
{
    showCount(lblFallite, n);
}

void frmInvia::ShowSentCount(qint64 n)
{
    showCount(lblInviate, n);
}

void frmInvia::showOver(QWidget* owner)
{
    ModalDialog::showOver(this, owner);
}

void frmInvia::openOver(QWidget* owner)
{
    // SetPrgBar runs first: if it throws, the lists are not loaded and the window is not shown.
    SetPrgBar();
    CaricaDati();
    showOver(owner);
}

void frmInvia::showEvent(QShowEvent* event)
{
    // Labels size themselves to their text (the language file may have changed it).
    for (QLabel* label : findChildren<QLabel*>())
        label->adjustSize();
    QDialog::showEvent(event);
}

void frmInvia::closeEvent(QCloseEvent* event)
{
    // The close box, and any other close request, leaves the window open.
    event->ignore();
}

void frmInvia::reject()
{
    // Esc and the close box do nothing: the window is hidden only by cmdChiudi.
}

void frmInvia::cmdFile_Click()
{
    const QString path = FileDialog::open(this, bVAR::goApriEmail, QStringLiteral("Message File (*.mss)|*.mss"));
    // An empty path means the dialog was cancelled, and nothing changes.
    if (path.isEmpty())
        return;
    try {
        // A file that cannot be read changes nothing; a body that cannot be handed to
        // the page leaves the document empty. What is sent is read again at the start.
        loadBody(MessageFile::readForSending(path, MessageFile::Unmarked::Read).body);
    } catch (const Failure& failure) {
        qCWarning(CORVENA_SENDING) << "the message file cannot be loaded:" << path << failure.description();
        attention(MailingPreparation::cannotLoadText(path, failure.description()), kFixedTitle);
        return;
    }
    // Set only after the body loaded, so a file that fails keeps the previous path.
    txtFile->setText(path);
}

void frmInvia::loadBody(const QString& body)
{
    // The body goes into the hidden document, and Refresh follows it.
    goDHTML->setDocumentHTML(body);
    goDHTML->Refresh();
}

void frmInvia::cmdChiudi_Click()
{
    // Hidden first; the change notice then goes to the listeners.
    hide();
    // The mailing unticks each recipient it sent to.
    emit RecipientEvents::instance().recipientsChanged();
}

void frmInvia::attention(const QString& text, const QString& title)
{
    // Each notice of the window uses the information icon.
    MessageBox::show(this, text, title, MessageBox::Icon::Information);
}

QString frmInvia::askLogFile()
{
    // The log check box's caption serves as the save dialog's title.
    return FileDialog::save(this, chkLog->text(), bVAR::FileAssistenza + QStringLiteral(" (*.xt1)|*.xt1|"));
}

void frmInvia::setLog(const QString& file, bool write)
{
    // The LogFile and LogWrite properties are each written under a guard of their own.
    Guard::discardFailure(CORVENA_SENDING, "setting the SMTP log file",
                          [&] { Dispatch::set(SMTP, QStringLiteral("LogFile"), file); });
    Guard::discardFailure(CORVENA_SENDING, "switching the SMTP log",
                          [&] { Dispatch::set(SMTP, QStringLiteral("LogWrite"), write); });
}

void frmInvia::lock()
{
    // Called by the preparation; if the mailing then does not start, the scope guard in
    // cmdInvia_Click unlocks again.
    EnableControls(false);
}

qint64 frmInvia::countRecipients()
{
    // The count is the order's that the mailing then walks: a row ticked later, while
    // a notice of the start waits for the user, waits for the next mailing.
    const int n = m_mailing->takeOrder();
    resetCounters(n);
    return n;
}

void frmInvia::setPriority(int priority)
{
    // Written straight onto the SMTP control's Priority property.
    Guard::discardFailure(CORVENA_SENDING, "setting the priority",
                          [&] { Dispatch::set(SMTP, QStringLiteral("Priority"), priority); });
}

bool frmInvia::giveAttachments(const QList<Attachment>& attachments)
{
    return Guard::discardFailure(CORVENA_SENDING, "giving the attachments to the SMTP control", [&] {
        // The control's attachment list is cleared first, so attachments from an earlier mailing
        // do not carry over.
        auto* list = Dispatch::get(SMTP, QStringLiteral("Attachments")).value<QObject*>();
        Dispatch::call(list, QStringLiteral("Clear"));
        for (const Attachment& attachment : attachments) {
            // An attachment with a missing text is not added; its text is shown and the loop goes
            // on with the others.
            if (attachment.missing.isEmpty())
                Dispatch::call(list, QStringLiteral("Add"), {attachment.path, attachment.name});
            else
                attention(attachment.missing, kFixedTitle);
        }
    });
}

PreparationWindow::Document frmInvia::loadDocument(const QString& body)
{
    // The reads wait for the page to hold the body loaded here.
    loadBody(body);
    Document document;
    // Both the HTML and the plain text are read back from the hidden document after the body was
    // loaded into it.
    document.html = goDHTML->DocumentHTML();
    document.text = goDHTML->bodyText();
    return document;
}

void frmInvia::cmdInvia_Click()
{
    // No mailing means load() could not build the SMTP control; the stored reason follows the
    // notice.
    if (!m_mailing) {
        attention(QStringLiteral("Impossibile inviare i messaggi: la definizione della finestra di invio è danneggiata.")
                      + kCrLf + m_definitionFailure,
                  kFixedTitle);
        return;
    }
    // Nothing new starts while a mailing runs.
    if (m_mailing->isRunning())
        return;
    // What earlier mailings sent without their database recording it is recorded first,
    // each in its own database. A new mailing on such a database would send to those
    // recipients again: it does not start. One on another database goes on, told of them.
    const bool recorded = m_mailing->recordUnticksDue();
    const QList<Mailing::Unrecorded> unrecorded = m_mailing->sentButTicked();
    if (!recorded) {
        QList<Mailing::Unrecorded> here;
        // Only the current database's entries are listed, since those are what block this start.
        std::copy_if(unrecorded.cbegin(), unrecorded.cend(), std::back_inserter(here),
                     [database = m_mailing->database()](const Mailing::Unrecorded& u) { return u.database == database; });
        MessageBox::show(this,
                         QStringLiteral("Impossibile avviare l'invio: il database non registra ancora l'invio ai "
                                        "destinatari che hanno già ricevuto il messaggio e sono ancora selezionati:")
                             + kCrLf + unrecordedText(here),
                         kFixedTitle, MessageBox::Icon::Warning);
        // Returning before the lock and the scope guard leaves the controls as they were.
        return;
    }
    // Reached only when recording succeeded; any entries still listed are shown as a warning and
    // the start goes on.
    if (!unrecorded.isEmpty())
        MessageBox::show(this,
                         QStringLiteral("Questi destinatari di un altro database hanno già ricevuto il messaggio e sono "
                                        "ancora selezionati, perché il database non ne registra l'invio:")
                             + kCrLf + unrecordedText(unrecorded) + kCrLf
                             + QStringLiteral("Questo non impedisce l'invio sul database in uso. Ogni invio da "
                                              "questa finestra proverà di nuovo a deselezionarli nel loro database; "
                                              "se si chiude il programma prima, deselezionarli per non inviare loro "
                                              "il messaggio una seconda volta."),
                         kFixedTitle, MessageBox::Icon::Warning);
    MailingPreparation::Input input;
    input.messageFile = txtFile->text();
    // With no accounts the index is -1, and the input keeps its default account and password flag.
    // An id outside the table gives an empty AccountRecord.
    if (cmbAccount->currentIndex() >= 0) {
        const int accountId = cmbAccount->currentData().toInt();
        input.account = accountId >= 0 && accountId < m_accounts.count() ? m_accounts.at(accountId) : AccountRecord{};
        input.passwordUnread = m_accounts.passwordUnread(accountId);
    }
    input.blockMode = chkBlocco->isChecked();
    // Passed as raw text even when chkBlocco is off; reading the numbers is left to the
    // preparation.
    input.blockMessages = txtBloccoNum->text();
    input.blockMinutes = txtBloccoMin->text();
    input.log = chkLog->isChecked();
    // Both values come from the item data set by fillList, in seconds.
    input.pauseSeconds = cmbPausa->currentData().toDouble();
    input.timeoutSeconds = cmbTimeout->currentData().toInt();
    // Whatever ends the start before the mailing runs leaves the window unlocked (as
    // it was before a refusal that comes ahead of the lock).
    const auto unlock = qScopeGuard([this] {
        if (!m_mailing->isRunning()) {
            m_mailing->dropOrder();
            EnableControls(true);
        }
    });
    // The preparation may call back into the window through the PreparationWindow overrides: log
    // file, lock, count, priority, attachments and document.
    const MailingPreparation::Outcome outcome = m_preparation.prepare(input, *this);
    if (!outcome.start) {
        // A start refused without a text ends silently.
        if (!outcome.refusal.isEmpty())
            attention(outcome.refusal, outcome.refusalTitle);
        return;
    }
    // All the outcome's values are written under one guard. LocalPort is written only when the
    // outcome has one; otherwise the control keeps its own.
    Guard::discardFailure(CORVENA_SENDING, "setting the mailing's values on the SMTP control", [&] {
        Dispatch::set(SMTP, QStringLiteral("FromEmail"), outcome.control.fromEmail);
        Dispatch::set(SMTP, QStringLiteral("FromName"), outcome.control.fromName);
        Dispatch::set(SMTP, QStringLiteral("Presentation"), outcome.control.presentation);
        if (outcome.control.localPort)
            Dispatch::set(SMTP, QStringLiteral("LocalPort"), *outcome.control.localPort);
        Dispatch::set(SMTP, QStringLiteral("TimeOut"), outcome.control.timeOut);
        Dispatch::set(SMTP, QStringLiteral("Format"), 1);
    });
    // Start: the first step one pause later.
    m_mailing->start(outcome.settings);
}

QString frmInvia::unrecordedText(const QList<Mailing::Unrecorded>& unrecorded)
{
    // Example: one entry for database A with addresses x and y and reason r gives "Database A:",
    // x, y and r on four lines joined by CR LF. Several databases are joined by CR LF as well. An
    // empty list gives an empty text.
    QStringList blocks;
    for (const Mailing::Unrecorded& database : unrecorded)
        blocks << QStringLiteral("Database %1:").arg(database.database) + kCrLf + database.addresses.join(kCrLf) + kCrLf
                      + database.failure;
    return blocks.join(kCrLf);
}

void frmInvia::reportMailingEnd()
{
    // A read failure and unrecorded recipients are reported in two separate boxes, read failure
    // first.
    if (m_mailing->readFailed())
        MessageBox::show(this, QStringLiteral("Impossibile leggere i destinatari dal database: l'invio è stato interrotto."),
                         kFixedTitle, MessageBox::Icon::Warning);
    const QList<Mailing::Unrecorded> unrecorded = m_mailing->sentButTicked();
    if (!unrecorded.isEmpty()) {
        // The extra sentence is added only when the mailing stopped because it could not untick.
        const QString stopped = m_mailing->untickStopped()
                                    ? QStringLiteral("L'invio è stato interrotto per non inviare altre email senza "
                                                     "registrarle.")
                                          + kCrLf
                                    : QString();
        MessageBox::show(this,
                         QStringLiteral("Il database non ha registrato l'invio a questi destinatari, che hanno ricevuto "
                                        "il messaggio e sono ancora selezionati:")
                             + kCrLf + unrecordedText(unrecorded) + kCrLf + stopped
                             + QStringLiteral("Il prossimo invio da questa finestra li deselezionerà prima di iniziare. "
                                              "Se si chiude il programma prima, deselezionarli per non inviare loro il "
                                              "messaggio una seconda volta."),
                         kFixedTitle, MessageBox::Icon::Warning);
    }
}

void frmInvia::cmdFerma_Click()
{
    // Without a mailing there is nothing to stop.
    if (!m_mailing)
        return;
    m_mailing->stop();
    // A send still running keeps the start and close buttons locked until its step ends.
    cmdFerma->setEnabled(false);
}
