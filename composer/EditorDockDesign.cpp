#include "EditorDockDesign.h"

#include "MergePlaceholder.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {
using Kind = DockTool::Kind;

// A button whose caption and description are the same text unless given apart.
DockTool::Design button(const QString& key, const char* caption, const char* description = nullptr)
{
    return {.key = key,
            .kind = Kind::Button,
            .caption = QString::fromUtf8(caption),
            .description = QString::fromUtf8(description ? description : caption),
            .image = key};
}

DockTool::Design popup(const char* key, const char* caption, const char* description, const QStringList& items)
{
    return {.key = QLatin1String(key),
            .kind = Kind::PopupMenu,
            .caption = QString::fromUtf8(caption),
            .description = QString::fromUtf8(description),
            .image = QLatin1String(key),
            .items = items};
}

DockTool::Design pane(const char* key, const char* description, DockTool::Content content, const char* text)
{
    return {.key = QLatin1String(key),
            .kind = Kind::Static,
            .description = QString::fromUtf8(description),
            .text = QString::fromUtf8(text),
            .content = content};
}

const QStringList kModuli = {"cmdModuliForm",     "cmdModuliText",        "cmdModuliTextArea",
                             "cmdModuliCheckBox", "cmdModuliRadioButton", "cmdModuliList",
                             "cmdModuliListMenu", "cmdModuliHidden"};
const QStringList kEdit = {"cmdTaglia", "cmdCopia", "cmdIncolla", "cmdSelezionaTutto", "/", "cmdUndo", "cmdRedo",
                           "/",         "cmdTrova"};

// A small picture drawn from a few letters, for the commands that have no
// standard picture.
QIcon glyph(const QString& text, const QFont& font, const QColor& colour = Qt::black)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont f = font;
    f.setPixelSize(text.size() > 2 ? 12 : text.size() > 1 ? 16 : 24);
    painter.setFont(f);
    painter.setPen(colour);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

QFont styled(bool bold, bool italic = false, bool underline = false)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}
}

DockDesign EditorDockDesign::design()
{
    DockDesign d;
    d.tools = {
        {.key = QStringLiteral("cmbFontName"), .kind = Kind::ComboBox, .description = QStringLiteral("Seleziona font")},
        {.key = QStringLiteral("cmbFontSize"), .kind = Kind::ComboBox, .description = QStringLiteral("Font size")},
        {.key = QStringLiteral("popColors"),
         .kind = Kind::CustomPopup,
         .caption = QStringLiteral("Tabella colori"),
         .description = QStringLiteral("Tabella colori"),
         .image = QStringLiteral("popColors"),
         .popupWindow = QStringLiteral("pwnColor")},
        button("cmdBold", "Grassetto"),
        button("cmdItalic", "Corsivo"),
        button("cmdUnderline", "Sottolineato"),
        button("cmdNumerato", "Elenco numerato"),
        button("cmdPuntato", "Elenco puntato"),
        button("cmdSX", "Sposta a sinistra"),
        button("cmdDX", "Sposta a destra"),
        button("cmdLeft", "Allinea a sinistra"),
        button("cmdCenter", "Allinea al centro"),
        button("cmdRight", "Allinea a destra"),
        button("cmdGiustify", "Giustifica"),
        button("cmdImage", "Inserisci immagine"),
        button("cmdLink", "Collegamento"),
        button("cmdHR", "Linea orizzontale"),
        button("cmdTable", "Inserisci tabella"),
        {.key = QStringLiteral("txtOggetto"),
         .kind = Kind::Edit,
         .description = QStringLiteral("Oggetto del messaggio"),
         .label = QStringLiteral("Oggetto del messaggio:")},
        button("cmdNewMess", "Nuovo messaggio"),
        button("cmdApriMess", "Apri messaggio"),
        button("cmdSalva", "Salva messaggio"),
        button("cmdSalvaAs", "Salva messaggio con nome", "Salva messaggio"),
        button("cmdStampa", "Stampa"),
        button("cmdEsci", "Esci"),
        button("cmdProprieta", "Prorietà messaggio"),
        button("cmdPriBassa", "Priorità bassa"),
        button("cmdPriAlta", "Priorità alta"),
        button("cmdTaglia", "&Taglia", "Taglia"),
        button("cmdCopia", "&Copia", "Copia"),
        button("cmdIncolla", "&Incolla", "Incolla"),
        button("cmdSelezionaTutto", "Seleziona tutto"),
        button("cmdUndo", "Indietro"),
        button("cmdRedo", "Avanti"),
        button("cmdTrova", "Trova"),
        button("cmdShowDetails", "Visualizza dettagli"),
        button("cmdShowBorder", "Visualizza bordi"),
        button("cmdModuliForm", "Form"),
        button("cmdModuliText", "Text"),
        button("cmdModuliTextArea", "Text Area"),
        button("cmdModuliCheckBox", "Check Box"),
        button("cmdModuliRadioButton", "Radio Button"),
        button("cmdModuliList", "List"),
        button("cmdModuliListMenu", "List Menu"),
        button("cmdModuliHidden", "Hidden"),
    };
    // The placeholder commands, in the order of their menu.
    QStringList placeholders;
    for (const MergePlaceholder::Entry& placeholder : MergePlaceholder::All) {
        const QString key = MergePlaceholder::commandKey(placeholder.field);
        d.tools << button(key, placeholder.caption);
        placeholders << key;
    }
    d.tools += {
        button("cmdTableInsRow", "Inserisci riga"),
        button("cmdTableInsCol", "Inserisci colonna"),
        button("cmdTableDelRow", "Elimina riga"),
        button("cmdTableDelCol", "Elimina colonna"),
        button("cmdAllegatiNew", "Nuovo Allegato", "Inserisci allegato"),
        button("cmdAllegatiDel", "Elimina Allegato"),

        popup("popVariabili", "", "Clicca per visualizzare le variabili", placeholders),
        popup("popTable", "Comandi tabella", "Comandi tabella",
              {"cmdTableInsRow", "cmdTableInsCol", "/", "cmdTableDelRow", "cmdTableDelCol"}),
        popup("popModuli", "Moduli", "Moduli", kModuli),
        popup("popModifica", "", "", kEdit + QStringList{"/", "popTable", "popModuli"}),
        popup("popAllegati", "", "", {"cmdAllegatiNew", "cmdAllegatiDel"}),

        pane("stcHelp", "Barra di aiuto", DockTool::Content::Text, "Pronto..."),
        pane("stcINS", "Tasto INS", DockTool::Content::InsertKey, "INS"),
        pane("stcCAPS", "Tasto CAPS", DockTool::Content::CapsLock, "CAPS"),
        pane("stcNUM", "Tasto NUM", DockTool::Content::NumLock, "NUM"),
        pane("stcData", "Data", DockTool::Content::Date, ""),
    };
    d.popupWindows = {QStringLiteral("pwnColor")};
    d.bars = {
        {.name = QStringLiteral("File"),
         .items = {"cmdNewMess", "cmdApriMess", "cmdSalva", "cmdSalvaAs", "/", "cmdStampa", "/", "cmdEsci"}},
        {.name = QStringLiteral("Edit"), .items = kEdit},
        {.name = QStringLiteral("Message"), .items = {"cmdProprieta", "/", "cmdPriBassa", "cmdPriAlta"}},
        {.name = QStringLiteral("View"), .items = {"cmdShowDetails", "cmdShowBorder"}},
        {.name = QStringLiteral("HTML"),
         .items = {"cmbFontName", "cmbFontSize", "popColors", "/", "cmdBold", "cmdItalic", "cmdUnderline", "/",
                   "cmdNumerato", "cmdPuntato", "cmdSX", "cmdDX", "/", "cmdLeft", "cmdCenter", "cmdRight", "/",
                   "cmdImage", "cmdLink", "cmdHR", "cmdTable", "popVariabili"},
         .newLine = true},
        {.name = QStringLiteral("Module"), .items = kModuli},
        {.name = QStringLiteral("Subject"), .items = {"txtOggetto"}, .newLine = true},
        {.name = QStringLiteral("StatusBar"),
         .kind = CommandBar::Kind::StatusBar,
         .items = {"stcHelp", "/", "stcINS", "stcCAPS", "stcNUM", "/", "stcData"}},
    };
    d.panes = {{.key = QStringLiteral("dckAllegati"),
                .caption = QStringLiteral("Allegati"),
                .area = Qt::BottomDockWidgetArea}};
    return d;
}

QHash<QString, QIcon> EditorDockDesign::images()
{
    const QStyle* style = QApplication::style();
    const QHash<QString, QStyle::StandardPixmap> standard = {
        {"cmdNewMess", QStyle::SP_FileIcon},
        {"cmdApriMess", QStyle::SP_DialogOpenButton},
        {"cmdSalva", QStyle::SP_DialogSaveButton},
        {"cmdSalvaAs", QStyle::SP_DriveFDIcon},
        {"cmdStampa", QStyle::SP_FileDialogDetailedView},
        {"cmdEsci", QStyle::SP_DialogCloseButton},
        {"cmdProprieta", QStyle::SP_FileDialogInfoView},
        {"cmdPriAlta", QStyle::SP_ArrowUp},
        {"cmdPriBassa", QStyle::SP_ArrowDown},
        {"cmdUndo", QStyle::SP_ArrowBack},
        {"cmdRedo", QStyle::SP_ArrowForward},
        {"cmdTrova", QStyle::SP_FileDialogContentsView},
        {"cmdAllegatiNew", QStyle::SP_FileLinkIcon},
        {"cmdAllegatiDel", QStyle::SP_TrashIcon},
        {"cmdImage", QStyle::SP_DesktopIcon},
        {"cmdLink", QStyle::SP_FileLinkIcon},
    };
    QHash<QString, QIcon> icons;
    for (auto it = standard.cbegin(); it != standard.cend(); ++it)
        icons.insert(it.key(), style->standardIcon(it.value()));
    const QFont plain = styled(false);
    const QHash<QString, QIcon> drawn = {
        {"cmdBold", glyph("B", styled(true))},
        {"cmdItalic", glyph("I", styled(false, true))},
        {"cmdUnderline", glyph("U", styled(false, false, true))},
        {"cmdNumerato", glyph("1.", plain)},
        {"cmdPuntato", glyph(QStringLiteral("\u2022\u2022"), plain)},
        {"cmdSX", glyph(QStringLiteral("\u21E4"), plain)},
        {"cmdDX", glyph(QStringLiteral("\u21E5"), plain)},
        {"cmdLeft", glyph(QStringLiteral("\u2261L"), plain)},
        {"cmdCenter", glyph(QStringLiteral("\u2261C"), plain)},
        {"cmdRight", glyph(QStringLiteral("\u2261R"), plain)},
        {"cmdGiustify", glyph(QStringLiteral("\u2261J"), plain)},
        {"cmdHR", glyph(QStringLiteral("\u2015"), styled(true))},
        {"cmdTable", glyph(QStringLiteral("\u25A6"), plain)},
        {"popColors", glyph("A", styled(true), Qt::red)},
        {"popVariabili", glyph(":::", styled(true), Qt::darkBlue)},
        {"cmdTaglia", glyph(QStringLiteral("\u2702"), plain)},
        {"cmdCopia", glyph("Cop", plain)},
        {"cmdIncolla", glyph("Inc", plain)},
        {"cmdSelezionaTutto", glyph("All", plain)},
        {"cmdShowDetails", glyph(QStringLiteral("\u00B6"), plain)},
        {"cmdShowBorder", glyph(QStringLiteral("\u2B1A"), plain)},
        {"cmdModuliForm", glyph("Frm", plain)},
        {"cmdModuliText", glyph("ab", plain)},
        {"cmdModuliTextArea", glyph("Txt", plain)},
        {"cmdModuliCheckBox", glyph(QStringLiteral("\u2611"), plain)},
        {"cmdModuliRadioButton", glyph(QStringLiteral("\u25C9"), plain)},
        {"cmdModuliList", glyph(QStringLiteral("\u2630"), plain)},
        {"cmdModuliListMenu", glyph(QStringLiteral("\u25BE"), plain)},
        {"cmdModuliHidden", glyph("H", plain, Qt::gray)},
    };
    icons.insert(drawn);
    return icons;
}
