#pragma once
#include "LanguageMenu.h"

class DockingFrame;

// The language menu of a docking frame: its list tool `cmdLang` and its popup
// menu `mnuLingua`. A frame without them fails (Failure 5) at each use.
class DockingLanguageMenu : public LanguageMenu {
public:
    explicit DockingLanguageMenu(DockingFrame* frame) : m_frame(frame) {}
    void clear() override;
    void append(const QString& text) override;
    QString pickedText() const override;
    void setMenuCaption(const QString& caption) override;

private:
    DockingFrame* m_frame;
};
