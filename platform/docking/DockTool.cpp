#include "DockTool.h"

#include "InsertKey.h"
#include "LockKeys.h"
#include "PopupWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <QWidgetAction>
#include <algorithm>

namespace {
// The caption without its access-key marks, as a tooltip that shows it literally;
// none for an empty caption.
QString plainToolTip(const QString& caption)
{
    if (caption.isEmpty())
        return {};
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        text += caption.at(i);
    }
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

// A tool on a bar: its label (if any) and its box side by side; the bar's widget
// action takes it (it must not be hidden explicitly, or the action is hidden too).
QWidget* labelled(QLabel*& label, QWidget* box)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(2, 0, 2, 0);
    label = new QLabel(holder);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    layout->addWidget(box, 1);
    box->setParent(holder);
    return holder;
}
}

DockTool::DockTool(const Design& design, QWidget* window, QObject* parent)
    : QObject(parent), m_key(design.key), m_kind(design.kind), m_content(design.content),
      m_description(design.description), m_popupWindowKey(design.popupWindow)
{
    setObjectName(design.key);
    switch (m_kind) {
    case Kind::Button:
        m_action = new QAction(design.caption, this);
        connect(m_action, &QAction::triggered, this, [this] {
            if (m_action->isCheckable())
                m_action->setChecked(m_checked != 0); // the command sets the state, never the click
            emit executed(this);
        });
        break;
    case Kind::PopupMenu:
    case Kind::CustomPopup:
        m_menu = new QMenu(design.caption, window);
        m_menu->setObjectName(design.key);
        m_action = m_menu->menuAction();
        break;
    case Kind::ComboBox: {
        auto* combo = new QComboBox;
        m_widget = labelled(m_label, combo);
        m_label->hide();
        combo->setObjectName(design.key);
        // The text can be one the list does not hold (a value the command states give).
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The narrowest box holds one character beside its arrow, whatever its list
        // holds: the box keeps the first measure a bar takes of it, which a stored
        // layout takes before the list is filled.
        combo->setMinimumContentsLength(1);
        combo->setEditText(design.text);
        connect(combo, &QComboBox::activated, this, [this] {
            emit executed(this);
            if (m_listOpen)
                emit choiceEnded(this);
        });
        // The list's window tells whether an item comes from it.
        m_combo = combo;
        m_list = combo->view()->parentWidget();
        m_list->installEventFilter(this);
        break;
    }
    case Kind::Edit: {
        auto* box = new QLineEdit;
        m_widget = labelled(m_label, box);
        m_label->setText(design.label);
        box->setObjectName(design.key);
        box->setText(design.text);
        connect(box, &QLineEdit::textEdited, this, [this] { emit textEdited(this); });
        connect(box, &QLineEdit::returnPressed, this, [this] { emit executed(this); });
        break;
    }
    case Kind::Static:
        if (m_content == Content::Progress) {
            auto* bar = new QProgressBar(window);
            bar->setTextVisible(false);
            bar->setMaximumWidth(160);
            bar->setValue(0);
            m_widget = bar;
        } else {
            m_label = new QLabel(design.text, window);
            m_label->setTextFormat(Qt::PlainText);
            m_widget = m_label;
            m_staticText = design.text;
            if (m_content == Content::Date) {
                refreshDate();
                auto* timer = new QTimer(this);
                connect(timer, &QTimer::timeout, this, &DockTool::refreshDate);
                timer->start(60 * 1000);
            } else if (m_content == Content::CapsLock || m_content == Content::NumLock) {
                refreshLockKey();
                auto* timer = new QTimer(this);
                connect(timer, &QTimer::timeout, this, &DockTool::refreshLockKey);
                timer->start(250);
            } else if (m_content == Content::InsertKey) {
                InsertKey& key = InsertKey::instance();
                m_label->setEnabled(key.isOn());
                connect(&key, &InsertKey::toggled, m_label, &QWidget::setEnabled);
            }
        }
        m_widget->setObjectName(design.key);
        m_widget->hide();
        break;
    case Kind::List:
        m_staticText = design.text;
        break;
    }
    if (m_kind == Kind::ComboBox || m_kind == Kind::Edit) {
        m_widgetAction = new QWidgetAction(this);
        m_widgetAction->setDefaultWidget(m_widget);
    }
    if (m_widget) {
        m_widget->installEventFilter(this);
        for (QObject* child : m_widget->children()) {
            if (child->isWidgetType())
                child->installEventFilter(this);
        }
    }
    if (m_action) {
        refreshToolTip();
        m_action->setObjectName(design.key);
        m_action->setShortcut(design.shortcut);
        connect(m_action, &QAction::hovered, this, [this] { emit hovered(this); });
    }
}

DockTool::~DockTool() = default;

QAction* DockTool::action() const
{
    return m_action ? m_action : m_widgetAction;
}

QString DockTool::caption() const
{
    if (m_menu)
        return m_menu->title();
    return m_action ? m_action->text() : m_staticText;
}

void DockTool::setCaption(const QString& caption)
{
    if (m_menu)
        m_menu->setTitle(caption);
    else if (m_action)
        m_action->setText(caption);
    else
        m_staticText = caption;
    refreshToolTip();
}

void DockTool::setDescription(const QString& description)
{
    m_description = description;
    refreshToolTip();
}

void DockTool::refreshToolTip()
{
    // A tool without a caption (a popup shown by its picture alone) is told by its description.
    if (m_action)
        m_action->setToolTip(plainToolTip(caption().isEmpty() ? m_description : caption()));
}

QString DockTool::text() const
{
    if (QComboBox* combo = comboBox())
        return combo->currentText();
    if (QLineEdit* box = edit())
        return box->text();
    if (m_kind == Kind::Static && m_label)
        return m_label->text();
    return m_staticText;
}

void DockTool::setText(const QString& text)
{
    if (QComboBox* combo = comboBox()) {
        const int index = combo->findText(text);
        if (index >= 0)
            combo->setCurrentIndex(index);
        else
            combo->setEditText(text);
    } else if (QLineEdit* box = edit()) {
        box->setText(text);
    } else if (m_kind == Kind::Static && m_label) {
        m_label->setText(text);
    } else {
        m_staticText = text;
    }
}

QString DockTool::label() const
{
    return m_kind == Kind::Edit ? m_label->text() : QString();
}

void DockTool::setLabel(const QString& label)
{
    if (m_kind == Kind::Edit)
        m_label->setText(label);
}

void DockTool::setChecked(int state)
{
    m_checked = state != 0 ? 1 : 0;
    if (m_kind != Kind::Button)
        return;
    m_action->setCheckable(true);
    m_action->setChecked(m_checked != 0);
}

bool DockTool::isEnabled() const
{
    return action() ? action()->isEnabled() : true;
}

void DockTool::setEnabled(bool enabled)
{
    if (QAction* a = action())
        a->setEnabled(enabled);
    if (m_widget)
        m_widget->setEnabled(enabled);
    for (const Host& host : m_hosts) {
        for (QAction* entry : host.entries)
            entry->setEnabled(enabled);
    }
}

void DockTool::setIcon(const QIcon& icon)
{
    if (QAction* a = action())
        a->setIcon(icon);
}

QComboBox* DockTool::comboBox() const
{
    return m_kind == Kind::ComboBox ? m_widget->findChild<QComboBox*>() : nullptr;
}

void DockTool::setWidth(int pixels)
{
    if (QComboBox* combo = comboBox())
        combo->setFixedWidth(std::max(pixels, combo->minimumSizeHint().width()));
}

QLineEdit* DockTool::edit() const
{
    return m_kind == Kind::Edit ? m_widget->findChild<QLineEdit*>() : nullptr;
}

QProgressBar* DockTool::progressBar() const
{
    return m_content == Content::Progress ? qobject_cast<QProgressBar*>(m_widget) : nullptr;
}

void DockTool::ShowPopup()
{
    if (m_menu)
        m_menu->popup(QCursor::pos());
}

void DockTool::clearEntries()
{
    m_entries.clear();
    rebuildEntries();
}

void DockTool::addEntry(const QString& text)
{
    m_entries << text;
    rebuildEntries();
}

QString DockTool::entryText(int index) const
{
    return index >= 1 && index <= m_entries.size() ? m_entries.at(index - 1) : QString();
}

void DockTool::setEntryText(int index, const QString& text)
{
    if (index < 1 || index > m_entries.size())
        return;
    m_entries[index - 1] = text;
    rebuildEntries();
}

void DockTool::placeIn(QMenu* menu)
{
    QAction* anchor = menu->addAction(QString());
    anchor->setVisible(false);
    m_hosts.append({menu, anchor, {}});
    rebuildEntries();
}

void DockTool::rebuildEntries()
{
    for (Host& host : m_hosts) {
        qDeleteAll(host.entries);
        host.entries.clear();
        if (!host.menu)
            continue;
        for (const QString& entry : std::as_const(m_entries)) {
            auto* item = new QAction(entry, host.menu);
            connect(item, &QAction::triggered, this, [this, entry] {
                m_picked = entry;
                emit executed(this);
            });
            connect(item, &QAction::hovered, this, [this] { emit hovered(this); });
            host.menu->insertAction(host.anchor, item);
            host.entries << item;
        }
    }
}

void DockTool::attachPopupWindow(PopupWindow* window)
{
    if (!m_menu || !window)
        return;
    auto* holder = new QWidgetAction(m_menu);
    holder->setDefaultWidget(window->host());
    m_menu->addAction(holder);
    connect(m_menu, &QMenu::aboutToShow, window, &PopupWindow::aboutToShow);
}

void DockTool::refreshDate()
{
    m_label->setText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

void DockTool::refreshLockKey()
{
    const std::optional<bool> on = m_content == Content::CapsLock ? LockKeys::capsLock() : LockKeys::numLock();
    // Without an answer the pane shows its caption as it is.
    m_label->setEnabled(on.value_or(true));
}

bool DockTool::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter)
        emit hovered(this);
    if (m_list && watched == m_list) {
        // The item picked is activated as the list closes.
        if (event->type() == QEvent::Show)
            m_listOpen = true;
        else if (event->type() == QEvent::Hide)
            QMetaObject::invokeMethod(this, [this] { m_listOpen = false; }, Qt::QueuedConnection);
    } else if (m_combo && watched == m_combo && event->type() == QEvent::KeyPress) {
        // Once the box has taken the Enter (a name typed into it).
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            QMetaObject::invokeMethod(this, [this] { emit choiceEnded(this); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
