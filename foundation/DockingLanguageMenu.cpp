#include "DockingLanguageMenu.h"

#include "DockingFrame.h"

namespace {
const QString kList = QStringLiteral("cmdLang");
const QString kMenu = QStringLiteral("mnuLingua");
}

void DockingLanguageMenu::clear()
{
    m_frame->Commands().GetList(kList)->clearEntries();
}

void DockingLanguageMenu::append(const QString& text)
{
    m_frame->Commands().GetList(kList)->addEntry(text);
}

QString DockingLanguageMenu::pickedText() const
{
    return m_frame->Commands().GetList(kList)->pickedText();
}

void DockingLanguageMenu::setMenuCaption(const QString& caption)
{
    m_frame->Commands().GetPopupMenu(kMenu)->setCaption(caption);
}
