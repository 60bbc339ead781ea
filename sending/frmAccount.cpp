#include "frmAccount.h"

#include "AccountForm.h"
#include "ColorRef.h"
#include "DesignedForm.h"
#include "Failure.h"
#include "Guard.h"
#include "MessageBox.h"
#include "ModalDialog.h"
#include "SendingLog.h"
#include "bTheme.h"
#include "bVAR.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QPainter>
#include <QScopeGuard>

namespace {
using DesignedForm::twips;

// The picture of the editor: a letter with an address sign.
QPixmap letterPicture()
{
    QPixmap picture(96, 96);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF letter(8, 24, 80, 52);
    painter.setPen(QPen(QColor(70, 90, 130), 2));
    painter.setBrush(QColor(250, 248, 240));
    painter.drawRoundedRect(letter, 4, 4);
    painter.drawPolyline(QPolygonF({letter.topLeft(), QPointF(48, 56), letter.topRight()}));
    painter.setPen(QPen(QColor(70, 90, 130), 1.5));
    painter.drawLine(QPointF(letter.left(), letter.bottom()), QPointF(38, 48));
    painter.drawLine(QPointF(letter.right(), letter.bottom()), QPointF(58, 48));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 60, 50));
    painter.drawEllipse(QPointF(74, 24), 13, 13);
    painter.setPen(Qt::white);
    QFont at(QStringLiteral("DejaVu Sans"));
    at.setPixelSize(16);
    at.setBold(true);
    painter.setFont(at);
    painter.drawText(QRectF(61, 11, 26, 26), Qt::AlignCenter, QStringLiteral("@"));
    return picture;
}

void grey(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ColorRef::toQColor(0x808080));
    widget->setPalette(palette);
}

QString flag(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}
}

frmAccount::frmAccount()
    : img(new QLabel(this)), lstAccount(new QListWidget(this)), txtNomeVisual(new QLineEdit(this)),
      txtEmail(new QLineEdit(this)), chkUsaSMTP(new QCheckBox(this)), txtServerSMTP(new QLineEdit(this)),
      txtServerPORT(new QLineEdit(this)), chkAutentick(new QCheckBox(this)), txtUsername(new QLineEdit(this)),
      txtPassword(new QLineEdit(this)), pic(new QFrame(this)), cmbSaluto(new QComboBox(pic)),
      txtOutPort(new QLineEdit(pic)), chkAvanzate(new QCheckBox(this)), cmdChiudi(new QPushButton(this)),
      cmdNuovo(new QPushButton(this)), cmdModifica(new QPushButton(this)), mnuElenco(new QMenu(this)),
      mnuElimina(new QAction(mnuElenco))
{
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral(" Impostazioni Account"));
    setFixedSize(5640 / 15, 6690 / 15);

    struct LabelDesign {
        const char* caption;
        QRect place;
        bool inBand;
    };
    const std::array<LabelDesign, 13> labels = {{
        {"Account presenti:", twips(1500, 75, 1275, 195), false},
        {"Quando si invia un messaggio di posta elettronica, il nome del mittente viene visualizzato nel campo "
         "Da del messaggio in uscita. Digitare il nome come si desidera venga visualizzato in tale campo e "
         "l'email da utilizzare per spedire i messaggi.",
         twips(75, 1725, 5520, 825), false},
        {"Nome visualizzato:", twips(-750, 2595, 2250, 195), false},
        {"Email:", twips(-750, 2970, 2250, 195), false},
        {"Ad esempio: Mario Rossi", twips(1500, 3240, 2175, 195), false},
        // As wide as the fields above it, so the sample address shows whole in every language.
        {"                     mario.rossi@esempio.it", twips(1500, 3420, 3990, 195), false},
        {"Saluto:", twips(450, 120, 2025, 195), true},
        {"Server SMTP:", twips(-750, 4095, 2250, 195), false},
        {"Ad esempio: smtp.esempio.it", twips(1500, 4365, 2415, 195), false},
        {"PORTA", twips(4980, 4365, 510, 195), false},
        {"Username:", twips(-750, 4995, 2250, 195), false},
        {"Password:", twips(-750, 5370, 2250, 195), false},
        {"Porta di uscita:", twips(2550, 120, 2625, 195), true},
    }};
    for (size_t i = 0; i < labels.size(); ++i) {
        QLabel* label = new QLabel(labels[i].inBand ? static_cast<QWidget*>(pic) : this);
        label->setObjectName(QStringLiteral("lbl(%1)").arg(i));
        label->setTextFormat(Qt::PlainText);
        label->setText(QString::fromUtf8(labels[i].caption));
        label->setGeometry(labels[i].place);
        lbl[i] = label;
    }
    // A label never lies over an input: where its box reaches over one (as "Porta di
    // uscita:" over the greeting), the input stays on top and takes the clicks.
    for (QLabel* label : lbl)
        label->lower();
    // Labels that end where their field begins.
    for (int i : {2, 3, 6, 7, 10, 11, 12})
        lbl[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbl[1]->setWordWrap(true);
    lbl[1]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl[9]->setAlignment(Qt::AlignCenter);
    for (int i : {4, 5, 8, 9})
        grey(lbl[size_t(i)]);

    img->setObjectName(QStringLiteral("img"));
    img->setGeometry(twips(75, 75, 1440, 1440));
    img->setPixmap(letterPicture());
    img->setAlignment(Qt::AlignCenter);

    lstAccount->setObjectName(QStringLiteral("lstAccount"));
    lstAccount->setGeometry(twips(1500, 300, 3990, 1230));
    lstAccount->setSelectionMode(QAbstractItemView::SingleSelection);
    lstAccount->installEventFilter(this);
    lstAccount->viewport()->installEventFilter(this);

    auto textBox = [this](QLineEdit* box, const char* name, QRect place, int length) {
        box->setObjectName(QLatin1String(name));
        box->setGeometry(place);
        box->setMaxLength(length);
    };
    textBox(txtNomeVisual, "txtNomeVisual", twips(1500, 2550, 3990, 315), 50);
    textBox(txtEmail, "txtEmail", twips(1500, 2925, 3990, 315), 255);
    textBox(txtServerSMTP, "txtServerSMTP", twips(1500, 4050, 3390, 315), 255);
    textBox(txtServerPORT, "txtServerPORT", twips(4950, 4050, 540, 315), 5);
    textBox(txtUsername, "txtUsername", twips(1500, 4950, 3990, 315), 255);
    textBox(txtPassword, "txtPassword", twips(1500, 5325, 3990, 315), 255);
    textBox(txtOutPort, "txtOutPort", twips(5175, 60, 540, 315), 5);
    txtServerPORT->setText(QStringLiteral("25"));
    txtServerPORT->setAlignment(Qt::AlignCenter);
    txtOutPort->setText(QStringLiteral("0"));
    txtOutPort->setAlignment(Qt::AlignCenter);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    for (QLineEdit* box : {txtNomeVisual, txtEmail, txtServerSMTP, txtServerPORT, txtUsername, txtPassword})
        box->installEventFilter(this);

    chkUsaSMTP->setObjectName(QStringLiteral("chkUsaSMTP"));
    chkUsaSMTP->setText(QStringLiteral("Utilizza un server SMTP per l'invio dei messaggi."));
    chkUsaSMTP->setGeometry(twips(1500, 3750, 5415, 315));
    chkUsaSMTP->setChecked(true);
    chkAutentick->setObjectName(QStringLiteral("chkAutentick"));
    chkAutentick->setText(QStringLiteral("Autenticazione del Server necessaria."));
    chkAutentick->setGeometry(twips(1500, 4650, 3990, 315));

    pic->setObjectName(QStringLiteral("pic"));
    pic->setGeometry(twips(-225, 5715, 6090, 435));
    cmbSaluto->setObjectName(QStringLiteral("cmbSaluto"));
    cmbSaluto->setGeometry(twips(2475, 60, 1140, 315));
    cmbSaluto->addItems({QStringLiteral("EHLO"), QStringLiteral("HELO")});
    chkAvanzate->setObjectName(QStringLiteral("chkAvanzate"));
    chkAvanzate->setText(QStringLiteral("Avanzate"));
    chkAvanzate->setGeometry(twips(75, 5790, 1140, 315));
    chkAvanzate->raise();

    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    cmdChiudi->setText(QStringLiteral("&Chiudi"));
    cmdChiudi->setGeometry(twips(75, 6225, 1440, 390));
    cmdNuovo->setObjectName(QStringLiteral("cmdNuovo"));
    cmdNuovo->setText(QStringLiteral("&Nuovo Account"));
    cmdNuovo->setGeometry(twips(1950, 6225, 1740, 390));
    cmdModifica->setObjectName(QStringLiteral("cmdModifica"));
    cmdModifica->setText(QStringLiteral("&Modifica Account"));
    cmdModifica->setGeometry(twips(3750, 6225, 1740, 390));
    for (QPushButton* button : {cmdChiudi, cmdNuovo, cmdModifica})
        button->setAutoDefault(false);

    const std::array<QRect, 3> lines = {twips(75, 1620, 5490, 15), twips(75, 3645, 5490, 15),
                                        twips(75, 4590, 5490, 15)};
    for (size_t i = 0; i < ln.size(); ++i) {
        ln[i] = new QFrame(this);
        ln[i]->setObjectName(QStringLiteral("ln(%1)").arg(i));
        ln[i]->setGeometry(lines[i]);
        ln[i]->setFrameShape(QFrame::HLine);
        ln[i]->setFrameShadow(QFrame::Plain);
        grey(ln[i]);
    }

    mnuElenco->setObjectName(QStringLiteral("mnuElenco"));
    mnuElenco->setTitle(QStringLiteral("Elenco"));
    mnuElimina->setObjectName(QStringLiteral("mnuElimina"));
    mnuElimina->setText(QStringLiteral("&Elimina Account"));
    mnuElenco->addAction(mnuElimina);

    setTabOrder(lstAccount, txtNomeVisual);
    setTabOrder(txtNomeVisual, txtEmail);
    setTabOrder(txtEmail, chkUsaSMTP);
    setTabOrder(chkUsaSMTP, txtServerSMTP);
    setTabOrder(txtServerSMTP, txtServerPORT);
    setTabOrder(txtServerPORT, chkAutentick);
    setTabOrder(chkAutentick, txtUsername);
    setTabOrder(txtUsername, txtPassword);
    setTabOrder(txtPassword, chkAvanzate);
    setTabOrder(chkAvanzate, cmbSaluto);
    setTabOrder(cmbSaluto, txtOutPort);
    setTabOrder(txtOutPort, cmdChiudi);
    setTabOrder(cmdChiudi, cmdNuovo);
    setTabOrder(cmdNuovo, cmdModifica);

    // The designed state: the login and the advanced settings disabled.
    cmdModifica->setEnabled(false);
    authenticationRule(false);
    advancedRule(false);

    connect(chkUsaSMTP, &QCheckBox::toggled, this, [this](bool ticked) { useSmtpRule(ticked); });
    connect(chkUsaSMTP, &QCheckBox::clicked, this, [this](bool ticked) {
        if (ticked)
            txtServerPORT->setText(QStringLiteral("25"));
    });
    connect(chkAutentick, &QCheckBox::toggled, this, [this](bool ticked) { authenticationRule(ticked); });
    connect(chkAvanzate, &QCheckBox::toggled, this, [this](bool ticked) { advancedRule(ticked); });
    for (QLineEdit* login : {txtUsername, txtServerSMTP, txtServerPORT})
        connect(login, &QLineEdit::textChanged, this, [this] { showPasswordNotice(); });
    // The one path of a selection, by mouse or by key: its rules run once per change.
    connect(lstAccount, &QListWidget::itemSelectionChanged, this, [this] {
        Guard::discardFailure(CORVENA_SENDING, "showing the selected account", [this] { showAccount(); });
    });
    connect(cmdChiudi, &QPushButton::clicked, this, [this] { hide(); });
    connect(cmdNuovo, &QPushButton::clicked, this, [this] { Guard::handler([this] { newAccount(); }); });
    connect(cmdModifica, &QPushButton::clicked, this, [this] { Guard::handler([this] { changeAccount(); }); });
    connect(mnuElimina, &QAction::triggered, this,
            [this] { Guard::handler([this] { DeleteAccount(selectedIndex()); }); });
}

void frmAccount::load()
{
    bTheme::DetectTheme(this);
    const auto& scheme = bTheme::SchemeColors();
    for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(chkUsaSMTP),
                            static_cast<QWidget*>(chkAutentick)})
        DesignedForm::fillBackground(widget, scheme[0]);
    DesignedForm::fillBackground(chkAvanzate, scheme[24]);
    DesignedForm::fillBackground(pic, scheme[24]);
    Guard::discardFailure(CORVENA_SENDING, "reading the accounts", [this] { LoadAccountList(); });
    cmbSaluto->setCurrentIndex(0);
}

void frmAccount::useStore(const QString& path, SecretStore& secrets)
{
    m_store = AccountStore(path, secrets);
}

void frmAccount::showOver(QWidget* owner)
{
    // The accounts are not read again; only the passwords the store could not give
    // are asked for once more, where the store gives them without asking the user.
    const QSet<QString> read = m_store.readUnreadPasswords();
    const int index = selectedIndex();
    // The empty box of the selected account that stood for its password shows it now.
    if (index >= 0 && index < m_store.count() && txtPassword->text().isEmpty() && read.contains(fieldsLogin())
        && fieldsLogin() == AccountStore::loginKey(m_store.at(index)))
        txtPassword->setText(m_store.at(index).password);
    showPasswordNotice();
    ModalDialog::showOver(this, owner);
}

void frmAccount::LoadAccountList()
{
    const QSignalBlocker quiet(lstAccount);
    lstAccount->clear();
    m_store.load();
    lstAccount->addItems(m_store.listTexts());
    lstAccount->setCurrentRow(-1);
    lstAccount->clearSelection();
}

int frmAccount::selectedIndex() const
{
    const QList<QListWidgetItem*> items = lstAccount->selectedItems();
    return items.isEmpty() ? -1 : lstAccount->row(items.first());
}

void frmAccount::select(int index)
{
    {
        const QSignalBlocker quiet(lstAccount);
        lstAccount->clearSelection();
        lstAccount->setCurrentRow(index);
    }
    showAccount();
}

void frmAccount::showAccount()
{
    const int index = selectedIndex();
    cmdModifica->setEnabled(index >= 0);
    if (index < 0 || index >= m_store.count())
        return;
    const AccountRecord& account = m_store.at(index);
    txtNomeVisual->setText(account.displayName);
    txtEmail->setText(account.email);
    txtServerSMTP->setText(account.serverSmtp);
    txtServerPORT->setText(account.serverPort);
    chkAutentick->setChecked(account.authentication == u"1");
    authenticationRule(chkAutentick->isChecked());
    txtUsername->setText(account.userName);
    txtPassword->setText(account.password);
    chkUsaSMTP->setChecked(account.useSmtp == u"1");
    for (QWidget* widget : {static_cast<QWidget*>(lbl[7]), static_cast<QWidget*>(txtServerSMTP),
                            static_cast<QWidget*>(txtServerPORT)})
        widget->setEnabled(chkUsaSMTP->isChecked());
    cmbSaluto->setCurrentIndex(account.greeting == u"EHLO" ? 0 : 1);
    txtOutPort->setText(account.localPort);
    showPasswordNotice();
}

void frmAccount::showPasswordNotice()
{
    const bool unread = m_store.loginUnread(fieldsLogin());
    txtPassword->setPlaceholderText(unread ? QStringLiteral("Password non letta dal portachiavi") : QString());
    txtPassword->setToolTip(unread ? QStringLiteral("Il portachiavi del sistema, bloccato o che non risponde, non ha "
                                                    "dato la password di questo account: se la casella resta vuota, "
                                                    "la password non cambia. Per leggerla, sbloccare il portachiavi "
                                                    "e aprire di nuovo questa finestra.")
                                   : QString());
}

void frmAccount::useSmtpRule(bool ticked)
{
    for (QWidget* widget : {static_cast<QWidget*>(lbl[7]), static_cast<QWidget*>(txtServerSMTP),
                            static_cast<QWidget*>(txtServerPORT), static_cast<QWidget*>(chkAutentick)})
        widget->setEnabled(ticked);
    authenticationRule(ticked && chkAutentick->isChecked());
}

void frmAccount::authenticationRule(bool ticked)
{
    for (QWidget* widget : {static_cast<QWidget*>(lbl[10]), static_cast<QWidget*>(lbl[11]),
                            static_cast<QWidget*>(txtUsername), static_cast<QWidget*>(txtPassword)})
        widget->setEnabled(ticked);
}

void frmAccount::advancedRule(bool ticked)
{
    for (QWidget* widget : {static_cast<QWidget*>(cmbSaluto), static_cast<QWidget*>(txtOutPort),
                            static_cast<QWidget*>(lbl[6]), static_cast<QWidget*>(lbl[12])})
        widget->setEnabled(ticked);
}

bool frmAccount::ValidateAccount()
{
    const QString message = AccountForm::validationMessage(
        {txtNomeVisual->text(), txtEmail->text(), txtServerSMTP->text(), txtServerPORT->text(),
         txtUsername->text(), txtPassword->text(), txtOutPort->text(), chkUsaSMTP->isChecked(),
         chkAutentick->isChecked(), m_store.loginUnread(fieldsLogin())});
    if (message.isEmpty())
        return true;
    MessageBox::show(this, message, bVAR::Attenzione);
    return false;
}

void frmAccount::StripSeparators()
{
    for (QLineEdit* box : {txtNomeVisual, txtEmail, txtServerSMTP, txtServerPORT, txtUsername, txtPassword, txtOutPort})
        box->setText(AccountForm::stripSeparators(box->text()));
}

void frmAccount::SelectAllText(QLineEdit* box)
{
    box->setSelection(int(box->text().size()), -int(box->text().size()));
}

AccountRecord frmAccount::fieldsRecord() const
{
    return {QString::number(m_store.count()),
            txtNomeVisual->text(),
            txtEmail->text(),
            txtServerSMTP->text(),
            txtServerPORT->text(),
            flag(chkAutentick),
            txtUsername->text(),
            txtPassword->text(),
            cmbSaluto->currentText(),
            txtOutPort->text(),
            flag(chkUsaSMTP)};
}

QString frmAccount::fieldsLogin() const
{
    AccountRecord login;
    login.userName = AccountForm::stripSeparators(txtUsername->text());
    login.serverSmtp = AccountForm::stripSeparators(txtServerSMTP->text());
    login.serverPort = AccountForm::stripSeparators(txtServerPORT->text());
    return AccountStore::loginKey(login);
}

bool frmAccount::saved(const std::function<void()>& write)
{
    // Whatever happened, the notice follows what the store now knows of the passwords.
    const auto notice = qScopeGuard([this] { showPasswordNotice(); });
    try {
        write();
        return true;
    } catch (const Failure& failure) {
        // The list keeps showing what the file holds.
        MessageBox::show(this, QStringLiteral("Impossibile salvare gli account.\r\n") + failure.description(),
                         bVAR::Attenzione, MessageBox::Icon::Critical);
        return false;
    }
}

void frmAccount::newAccount()
{
    if (!ValidateAccount())
        return;
    StripSeparators();
    const AccountRecord account = fieldsRecord();
    if (!saved([&] { m_store.add(account); }))
        return;
    lstAccount->addItem(m_store.at(m_store.count() - 1).listText());
    select(int(m_store.count() - 1));
}

void frmAccount::changeAccount()
{
    if (!ValidateAccount())
        return;
    StripSeparators();
    const int index = selectedIndex();
    if (index < 0 || index >= m_store.count())
        return;
    AccountRecord account = fieldsRecord();
    account.id = QString::number(index);
    if (!saved([&] { m_store.change(index, account); }))
        return;
    lstAccount->item(index)->setText(m_store.at(index).listText());
}

void frmAccount::DeleteAccount(int index)
{
    if (selectedIndex() < 0 || index < 0 || index >= m_store.count())
        return;
    if (!saved([&] { m_store.remove(index); }))
        return;
    {
        const QSignalBlocker quiet(lstAccount);
        delete lstAccount->takeItem(index);
    }
    const int count = lstAccount->count();
    select(index < count ? index : count - 1);
    if (count > 0) {
        cmdModifica->setEnabled(true);
        return;
    }
    cmdModifica->setEnabled(false);
    resetFields();
}

void frmAccount::resetFields()
{
    for (QLineEdit* box : {txtNomeVisual, txtEmail, txtServerSMTP, txtUsername, txtPassword})
        box->clear();
    txtServerPORT->setText(QStringLiteral("25"));
    chkAutentick->setChecked(false);
    cmbSaluto->setCurrentIndex(0);
    txtOutPort->setText(QStringLiteral("0"));
    chkUsaSMTP->setChecked(true);
}

bool frmAccount::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstAccount->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            // A right click does not change the selection.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
                return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton) {
                if (lstAccount->count() > 0)
                    mnuElenco->popup(mouse->globalPosition().toPoint());
                return true;
            }
        } else if (event->type() == QEvent::ContextMenu) {
            return true;
        }
    } else if (watched == lstAccount && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            Guard::handler([this] { DeleteAccount(selectedIndex()); });
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            SelectAllText(box);
    }
    return QDialog::eventFilter(watched, event);
}

void frmAccount::reject()
{
    // Escape does not close the editor; cmdChiudi does.
}

void frmAccount::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
