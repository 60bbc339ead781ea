#include "EditorCommandTable.h"

#include "CodeEdit.h"
#include "HtmlEdit.h"
#include "MergePlaceholder.h"

#include <algorithm>

namespace {
using H = HtmlEdit;
using C = CodeEdit;

constexpr EditorCommandTable::EditCommand kEdit[] = {
    {"cmdUndo", H::DECMD_UNDO, C::Undo, true},
    {"cmdRedo", H::DECMD_REDO, C::Redo, true},
    {"cmdTaglia", H::DECMD_CUT, C::Cut, true},
    {"cmdCopia", H::DECMD_COPY, C::Copy, false},
    {"cmdIncolla", H::DECMD_PASTE, C::Paste, true},
    {"cmdSelezionaTutto", H::DECMD_SELECTALL, C::SelectAll, false},
    {"cmdTrova", H::DECMD_FINDTEXT, C::Find, false},
};

constexpr EditorCommandTable::DesignCommand kDesign[] = {
    {"cmdBold", H::DECMD_BOLD},
    {"cmdItalic", H::DECMD_ITALIC},
    {"cmdUnderline", H::DECMD_UNDERLINE},
    {"cmdNumerato", H::DECMD_ORDERLIST},
    {"cmdPuntato", H::DECMD_UNORDERLIST},
    {"cmdSX", H::DECMD_OUTDENT},
    {"cmdDX", H::DECMD_INDENT},
    {"cmdLeft", H::DECMD_JUSTIFYLEFT},
    {"cmdCenter", H::DECMD_JUSTIFYCENTER},
    {"cmdRight", H::DECMD_JUSTIFYRIGHT},
    {"cmdImage", H::DECMD_IMAGE},
    {"cmdLink", H::DECMD_HYPERLINK},
    {"cmdTableInsRow", H::DECMD_INSERTROW},
    {"cmdTableInsCol", H::DECMD_INSERTCOL},
    {"cmdTableDelRow", H::DECMD_DELETEROWS},
    {"cmdTableDelCol", H::DECMD_DELETECOLS},
};

constexpr EditorCommandTable::Insertion kSnippets[] = {
    {"cmdHR", "<HR>"},
    {"cmdTable", R"(<TABLE WIDTH="100%" BORDER="0" CELLSPACING="2" CELLPADDING="0"><TR><TD>Cella1</TD>)"
                 R"(<TD>Cella2</TD><TD>Cella3</TD></TR></TABLE>)"},
    {"cmdModuliForm", R"(<FORM NAME="form1" METHOD="get" ACTION=""></FORM>)"},
    {"cmdModuliText", R"(<INPUT NAME="text1" TYPE="text" VALUE="" SIZE="20">)"},
    {"cmdModuliTextArea", R"(<TEXTAREA NAME="textarea1" COLS="40" ROWS="6"></TEXTAREA>)"},
    {"cmdModuliCheckBox", R"(<INPUT TYPE="checkbox" NAME="checkbox1" VALUE="checkbox">)"},
    {"cmdModuliRadioButton", R"(<INPUT TYPE="radio" NAME="radiobutton" VALUE="radiobutton">)"},
    {"cmdModuliList", R"(<SELECT NAME="select1" SIZE="6"><OPTION VALUE="1">valore1</OPTION>)"
                      R"(<OPTION VALUE="2">valore2</OPTION></SELECT>)"},
    {"cmdModuliListMenu", R"(<SELECT NAME="select1"><OPTION VALUE="1">valore1</OPTION>)"
                          R"(<OPTION VALUE="2">valore2</OPTION></SELECT>)"},
    {"cmdModuliHidden", R"(<INPUT TYPE="hidden" NAME="hiddenField1">)"},
};

template <class Row> const Row* byKey(std::span<const Row> rows, const QString& key)
{
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return key == QLatin1String(row.key); });
    return it == rows.end() ? nullptr : &*it;
}
}

std::span<const EditorCommandTable::EditCommand> EditorCommandTable::editCommands()
{
    return kEdit;
}

std::span<const EditorCommandTable::DesignCommand> EditorCommandTable::designCommands()
{
    return kDesign;
}

std::span<const EditorCommandTable::Insertion> EditorCommandTable::snippets()
{
    return kSnippets;
}

const EditorCommandTable::EditCommand* EditorCommandTable::findEdit(const QString& key)
{
    return byKey(editCommands(), key);
}

const EditorCommandTable::DesignCommand* EditorCommandTable::findDesign(const QString& key)
{
    return byKey(designCommands(), key);
}

QString EditorCommandTable::insertion(const QString& key)
{
    if (const Insertion* snippet = byKey(snippets(), key))
        return QString::fromUtf8(snippet->html);
    for (const MergePlaceholder::Entry& placeholder : MergePlaceholder::All) {
        if (key == MergePlaceholder::commandKey(placeholder.field))
            return MergePlaceholder::text(placeholder.field);
    }
    return {};
}
