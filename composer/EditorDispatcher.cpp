#include "EditorDispatcher.h"

#include "CodeEdit.h"
#include "ComposerLog.h"
#include "DockingFrame.h"
#include "EditorCommandTable.h"
#include "Failure.h"
#include "FileDialog.h"
#include "Guard.h"
#include "HtmlEdit.h"
#include "MessageBox.h"
#include "TabStrip.h"
#include "WindowRegistry.h"
#include "frmEditor.h"
#include "frmPropBody.h"


namespace {
QString tool(const char* key)
{
    return QLatin1String(key);
}
}

int EditorDispatcher::tab() const
{
    return m_editor.tb->currentIndex();
}

void EditorDispatcher::execute(const QString& key)
{
    // What was typed into the design view comes before the command, and before
    // any dialog of the command takes the keyboard.
    m_editor.DHTML->flushKeys();
    DockCommands& commands = m_editor.Dks->Commands();
    if (const auto* command = EditorCommandTable::findEdit(key)) {
        edit(*command);
    } else if (const auto* design = EditorCommandTable::findDesign(key)) {
        m_editor.DHTML->ExecCommand(design->id);
        // The image and link commands change the body when their dialog inserts.
        if (design->id == HtmlEdit::DECMD_IMAGE || design->id == HtmlEdit::DECMD_HYPERLINK)
            m_editor.watchInsertDialogs();
        else
            m_editor.MarkModified();
    } else if (key == u"cmbFontName" || key == u"cmbFontSize") {
        m_editor.DHTML->ExecCommand(key == u"cmbFontName" ? HtmlEdit::DECMD_SETFONTNAME : HtmlEdit::DECMD_SETFONTSIZE,
                                    commands.GetComboBox(key)->text());
        m_editor.MarkModified();
    } else if (const QString inserted = EditorCommandTable::insertion(key); !inserted.isNull()) {
        // What they insert into the design view would be lost behind the source
        // or the preview: they act on the design tab only.
        if (tab() == 0)
            m_editor.InsertHtml(inserted);
    } else if (key == u"cmdPriAlta" || key == u"cmdPriBassa" || key == u"cmdShowDetails" || key == u"cmdShowBorder") {
        toggle(key);
    } else if (key == u"cmdProprieta") {
        properties();
    } else if (key == u"cmdStampa") {
        print();
    } else if (key == u"cmdAllegatiNew") {
        attachmentNew();
    } else if (key == u"cmdAllegatiDel") {
        if (m_editor.removeSelectedAttachment())
            m_editor.MarkModified();
    } else if (key == u"cmdNewMess") {
        if (SaveFirst())
            m_editor.NuovoMessaggio();
    } else if (key == u"cmdApriMess") {
        if (SaveFirst())
            m_editor.OpenMessage();
    } else if (key == u"cmdSalva") {
        m_editor.save();
    } else if (key == u"cmdSalvaAs") {
        m_editor.SaveMessageAs();
    } else if (key == u"cmdEsci") {
        if (SaveFirst())
            m_editor.CloseEditor();
    }
    // The colour popup, the popup menus, the subject box and cmdGiustify do nothing here.
}

void EditorDispatcher::edit(const EditorCommandTable::EditCommand& command)
{
    if (tab() == 0)
        m_editor.DHTML->ExecCommand(command.design);
    else if (tab() == 1)
        m_editor.CODE->runCommand(command.source);
    if (command.marks)
        m_editor.MarkModified();
}

void EditorDispatcher::toggle(const QString& key)
{
    DockCommands& commands = m_editor.Dks->Commands();
    const bool wasChecked = commands.GetToolButton(key)->checked() != 0;
    commands.GetToolButton(key)->setChecked(wasChecked ? 0 : 1);
    if (key == u"cmdPriAlta" || key == u"cmdPriBassa") {
        commands.GetToolButton(key == u"cmdPriAlta" ? tool("cmdPriBassa") : tool("cmdPriAlta"))->setChecked(0);
        m_editor.MarkModified();
    } else if (key == u"cmdShowDetails") {
        m_editor.DHTML->setShowDetails(!wasChecked);
    } else {
        m_editor.DHTML->setShowBorders(!wasChecked);
    }
}

void EditorDispatcher::properties()
{
    auto* dialog = WindowRegistry::get<frmPropBody>();
    dialog->setViews(m_editor.DHTML, m_editor.CODE);
    // Salva changes the message; Annulla does not.
    QObject::connect(dialog, &frmPropBody::bodyChanged, &m_editor, &frmEditor::MarkModified, Qt::UniqueConnection);
    try {
        // The properties are read from, and written to, the design view's document;
        // the text read with them is kept, as a save keeps it.
        m_editor.restoreDesignView();
        m_editor.keepDesignText();
        dialog->PrendiValori();
    } catch (const Failure& failure) {
        m_editor.tellFailure(QStringLiteral("Impossibile leggere le proprietà del messaggio."), failure);
        return;
    }
    dialog->showOver(&m_editor);
}

void EditorDispatcher::print()
{
    try {
        // The source tab prints the source as it stands now, as a save writes it; so
        // does a design view that holds no document, which gets it again. The text
        // printed from the design view is kept, as a save keeps it.
        if (tab() == 1) {
            m_editor.DHTML->setDocumentHTML(m_editor.CODE->text());
        } else {
            m_editor.restoreDesignView();
            m_editor.keepDesignText();
        }
        m_editor.DHTML->PrintDocument(true);
    } catch (const Failure& failure) {
        m_editor.tellFailure(QStringLiteral("Impossibile stampare il messaggio."), failure);
    }
}

void EditorDispatcher::attachmentNew()
{
    Guard::discardFailure(CORVENA_COMPOSER, "choosing an attachment", [this] {
        const QString path = FileDialog::open(&m_editor, QStringLiteral("Inserisci allegato"),
                                              QStringLiteral("Tutti i file(*.*)|*.*"));
        if (!path.isEmpty())
            m_editor.addAttachment(path);
    });
    m_editor.MarkModified();
}

bool EditorDispatcher::SaveFirst()
{
    if (!m_editor.IsModified())
        return true;
    const MessageBox::Answer answer =
        MessageBox::show(&m_editor,
                         QStringLiteral("Il messaggio non è stato salvato.\r\nVuoi salvarlo prima di continuare?"),
                         QStringLiteral("Attenzione"), MessageBox::Icon::Information, MessageBox::Buttons::YesNo);
    if (answer != MessageBox::Answer::Yes)
        return true;
    // A save that fails or is cancelled keeps the message: the command stops.
    return m_editor.save();
}
