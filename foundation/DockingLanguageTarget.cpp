#include "DockingLanguageTarget.h"

#include "DockingFrame.h"
#include "Failure.h"

#include <QLabel>
#include <QPointer>

namespace {
using Outcome = LanguageResolver::Outcome;
using P = LanguageKey::Property;

DockTool::Kind kindOf(LanguageKey::Target target)
{
    switch (target) {
    case LanguageKey::Target::PopupMenu: return DockTool::Kind::PopupMenu;
    case LanguageKey::Target::ComboBox: return DockTool::Kind::ComboBox;
    case LanguageKey::Target::CustomPopup: return DockTool::Kind::CustomPopup;
    case LanguageKey::Target::Edit: return DockTool::Kind::Edit;
    case LanguageKey::Target::Static: return DockTool::Kind::Static;
    default: return DockTool::Kind::Button;
    }
}

// The label that shows a static pane's text or an edit tool's label.
QLabel* labelOf(DockTool* tool)
{
    QWidget* widget = tool->widget();
    if (!widget)
        return nullptr;
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label;
    return widget->findChild<QLabel*>();
}

void setPlain(DockTool* tool)
{
    if (QLabel* label = labelOf(tool))
        label->setTextFormat(Qt::PlainText);
}
}

LanguageResolver::Target DockingLanguageTarget::resolve(QWidget* window, const LanguageKey& key)
{
    auto* frame = window->findChild<DockingFrame*>(key.component, Qt::FindDirectChildrenOnly);
    if (!frame)
        return LanguageResolver::missing(Outcome::ComponentNotBuilt,
                                         window->objectName() + QStringLiteral(" has no docking frame"));
    if (key.target == LanguageKey::Target::DockPane) {
        DockPane* pane = nullptr;
        try {
            pane = frame->DockWindows(key.name);
        } catch (const Failure&) {
        }
        if (!pane)
            return LanguageResolver::missing(Outcome::TargetMissing, QStringLiteral("no dock pane ") + key.name);
        QPointer<DockPane> target(pane);
        return LanguageResolver::resolved([target](const QString& text) {
            if (target)
                target->setCaption(text);
        });
    }
    DockTool* tool = frame->Commands().find(key.name);
    if (!tool || tool->kind() != kindOf(key.target))
        return LanguageResolver::missing(Outcome::TargetMissing, QStringLiteral("no tool ") + key.name + QStringLiteral(" of that kind"));
    QPointer<DockTool> target(tool);
    const P property = key.property;
    return LanguageResolver::resolved([target, property](const QString& text) {
        if (!target)
            return;
        switch (property) {
        case P::Caption: target->setCaption(text); break;
        case P::Description: target->setDescription(text); break;
        case P::Label:
            setPlain(target);
            target->setLabel(text);
            break;
        default:
            setPlain(target);
            target->setText(text);
            break;
        }
    });
}
