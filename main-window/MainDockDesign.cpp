#include "MainDockDesign.h"

#include <QApplication>
#include <QStyle>

namespace {
using Kind = DockTool::Kind;

DockTool::Design button(const char* key, const char* caption, const char* description, const char* image,
                        const QKeySequence& shortcut = {})
{
    return {.key = QLatin1String(key),
            .kind = Kind::Button,
            .caption = QString::fromUtf8(caption),
            .description = QString::fromUtf8(description),
            .image = QLatin1String(image),
            .shortcut = shortcut};
}

DockTool::Design popup(const char* key, const char* caption, const char* description, const QStringList& items)
{
    return {.key = QLatin1String(key),
            .kind = Kind::PopupMenu,
            .caption = QString::fromUtf8(caption),
            .description = QString::fromUtf8(description),
            .items = items};
}

DockTool::Design pane(const char* key, DockTool::Content content, const char* image = "", const char* text = "")
{
    return {.key = QLatin1String(key),
            .kind = Kind::Static,
            .image = QLatin1String(image),
            .text = QString::fromUtf8(text),
            .content = content};
}
}

DockDesign MainDockDesign::design()
{
    DockDesign d;
    d.tools = {
        button("cmdFileAccount", "Imposta &Account", "Imposta Account", "Account_MIN"),
        button("cmdInvia", "&Invia messaggi", "Invia i messaggi", "Invia", QKeySequence(Qt::Key_F5)),
        button("cmdEsci", "&Esci", "Esci dal programma", "Close", QKeySequence(Qt::ALT | Qt::Key_F4)),
        button("cmdEditor", "Editor Messaggi", "Editor messaggi", "Normale"),
        button("cmdMailingApri", "&Apri Mailing List", "Apri Mailing List", "Apri"),
        button("cmdMailingSalva", "&Salva Mailing List", "Salva Mailing List", "Salva", QKeySequence(Qt::Key_F2)),
        button("cmdMailingImpTXT", "Importa Mailing List da file di &testo", "Importa Mailing List da file di testo",
               "ImpTXT"),
        button("cmdMailingImpOE", "Importa Mailing List da &Outlook Express",
               "Importa Mailing List da Outlook Express", "ImpOE"),
        button("cmdMailingImpMSO", "Importa Mailing List da &Microsoft Outlook",
               "Importa Mailing List da Microsoft Outlook", "ImpMO"),
        button("cmdMailingImpDB", "Importa Mailing List da Microsoft A&ccess",
               "Importa Mailing List da Microsoft Access", "ImpDB"),
        button("cmdHelpHomePage", "Visita la &home page di Ostrel", "Visita la Home Page", "HomePage"),
        button("cmdHelpInviaMail", "Invia una &email a Ostrel", "Invia una Email", "Email"),
        button("cmdHelpInfoSu", "&Info su...", "Info su...", "InfoSu"),
        button("cmdHelpGuida", "xxx Guida in linea", "Guida in linea", "Guida", QKeySequence(Qt::Key_F1)),
        {.key = QStringLiteral("cmdLang"), .kind = Kind::List, .text = QStringLiteral("(List of Recently Used Files)")},

        button("cmdPopMailingHead", "Imposta come cartella principale", "", "Head"),
        button("cmdPopMailingDel", "Elimina cartella", "", "EliminaGruppo"),
        button("cmdPopMailingCopia", "Copia cartella nello stesso livello", "", "CopiaGruppo"),
        button("cmdPopMailingRinomina", "Rinomina cartella", "", "RinominaGruppo"),
        button("cmdPopMailingNew", "Nuova cartella dentro questo livello", "", "NuovoGruppo"),
        button("cmdPopMailingSelAllDB", "Seleziona l'intero database", "", "CheckSI"),
        button("cmdPopMailingSelNotDB", "Deseleziona l'intero database", "", "CheckNO"),
        button("cmdPopMailingSelAllGRP", "Seleziona tutti i destinatari della cartella", "", "CheckSI"),
        button("cmdPopMailingSelNotGRP", "Deseleziona tutti i destinatari della cartella", "", "CheckNO"),
        button("cmdPopMailingUserNew", "Nuovo destinatario in questa cartella", "", "UserNew"),
        button("cmdPopMailingUserMod", "Modifica destinatario", "", "UserMod"),
        button("cmdPopMailingUserDel", "Elimina destinatario", "", "UserDel"),
        button("cmdPopMailingSvuotaCartella", "Svuota cartella", "", "Cancella"),

        popup("mnuFile", "&File", "Menu File", {"cmdFileAccount", "/", "cmdInvia", "/", "cmdEsci"}),
        popup("mnuEditor", "&Editor", "Menu Editor", {"cmdEditor"}),
        popup("mnuMailing", "&Mailing", "Menu Mailing",
              {"cmdMailingApri", "cmdMailingSalva", "/", "cmdMailingImpTXT", "cmdMailingImpDB", "cmdMailingImpMSO",
               "cmdMailingImpOE"}),
        popup("mnuLingua", "&Lingua", "", {"cmdLang"}),
        popup("mnuHelp", "&Help", "Menu Help", {"cmdHelpHomePage", "cmdHelpInviaMail", "/", "cmdHelpInfoSu"}),
        popup("popMailing", "", "",
              {"cmdPopMailingNew", "cmdPopMailingCopia", "cmdPopMailingDel", "cmdPopMailingRinomina",
               "cmdPopMailingHead", "/", "cmdPopMailingUserNew", "/", "cmdPopMailingSelAllGRP",
               "cmdPopMailingSelNotGRP", "/", "cmdPopMailingSvuotaCartella"}),
        popup("popMailingHead", "", "", {"cmdPopMailingNew", "/", "cmdPopMailingSelAllDB", "cmdPopMailingSelNotDB"}),
        popup("popMailingGRD", "", "",
              {"cmdPopMailingUserNew", "cmdPopMailingUserMod", "cmdPopMailingUserDel", "/", "cmdPopMailingSelAllGRP",
               "cmdPopMailingSelNotGRP", "/", "cmdPopMailingSvuotaCartella"}),

        pane("stcHelp", DockTool::Content::Text, "InfoSu", "Pronto..."),
        pane("stcProgress", DockTool::Content::Progress),
        pane("stcData", DockTool::Content::Date, "Data"),
    };
    d.bars = {
        {.name = QStringLiteral("Menu"),
         .kind = CommandBar::Kind::MenuBar,
         .items = {"mnuFile", "mnuEditor", "mnuMailing", "mnuLingua", "mnuHelp"}},
        {.name = QStringLiteral("Mailing"),
         .kind = CommandBar::Kind::ToolBar,
         .items = {"cmdMailingApri", "cmdMailingSalva", "/", "cmdMailingImpTXT", "cmdMailingImpDB",
                   "cmdMailingImpMSO", "cmdMailingImpOE"}},
        {.name = QStringLiteral("Send"),
         .kind = CommandBar::Kind::ToolBar,
         .items = {"cmdFileAccount", "cmdInvia"},
         .style = Qt::ToolButtonTextBesideIcon},
        {.name = QStringLiteral("StatusBar"),
         .kind = CommandBar::Kind::StatusBar,
         .items = {"stcHelp", "/", "stcProgress", "/", "stcData"}},
        {.name = QStringLiteral("Editor"),
         .kind = CommandBar::Kind::ToolBar,
         .items = {"cmdEditor"},
         .style = Qt::ToolButtonTextBesideIcon},
    };
    d.panes = {{.key = QStringLiteral("dckGruppi"),
                .caption = QStringLiteral("Gruppi mailing"),
                .area = Qt::LeftDockWidgetArea}};
    return d;
}

QHash<QString, QIcon> MainDockDesign::images()
{
    const QStyle* style = QApplication::style();
    const QHash<QString, QStyle::StandardPixmap> pictures = {
        {"Account_MIN", QStyle::SP_DirHomeIcon},
        {"Invia", QStyle::SP_ArrowRight},
        {"Close", QStyle::SP_DialogCloseButton},
        {"Normale", QStyle::SP_FileDialogDetailedView},
        {"Apri", QStyle::SP_DialogOpenButton},
        {"Salva", QStyle::SP_DialogSaveButton},
        {"ImpTXT", QStyle::SP_FileIcon},
        {"ImpOE", QStyle::SP_FileDialogContentsView},
        {"ImpMO", QStyle::SP_FileDialogListView},
        {"ImpDB", QStyle::SP_DriveHDIcon},
        {"HomePage", QStyle::SP_ComputerIcon},
        {"Email", QStyle::SP_FileLinkIcon},
        {"InfoSu", QStyle::SP_MessageBoxInformation},
        {"Guida", QStyle::SP_DialogHelpButton},
        {"Head", QStyle::SP_ArrowUp},
        {"EliminaGruppo", QStyle::SP_TrashIcon},
        {"CopiaGruppo", QStyle::SP_FileDialogNewFolder},
        {"RinominaGruppo", QStyle::SP_FileDialogInfoView},
        {"NuovoGruppo", QStyle::SP_FileDialogNewFolder},
        {"CheckSI", QStyle::SP_DialogApplyButton},
        {"CheckNO", QStyle::SP_DialogCancelButton},
        {"UserNew", QStyle::SP_FileIcon},
        {"UserMod", QStyle::SP_FileDialogInfoView},
        {"UserDel", QStyle::SP_TrashIcon},
        {"Cancella", QStyle::SP_DialogDiscardButton},
        {"Data", QStyle::SP_FileDialogInfoView},
    };
    QHash<QString, QIcon> icons;
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        icons.insert(it.key(), style->standardIcon(it.value()));
    return icons;
}
