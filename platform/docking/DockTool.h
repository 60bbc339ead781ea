#pragma once
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QWidget;
class QWidgetAction;
class PopupWindow;

// One tool of a docking frame, defined once by its key and shown on every menu,
// bar and popup that holds it: its texts, check and enabled states show wherever
// it is placed. Buttons are actions, popup menus are menus, combo and edit tools
// are widgets on their bar, statics are status-bar panes, a custom popup opens a
// popup window, a list tool shows its entries in the menus that hold it.
class DockTool : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(QString Description READ description WRITE setDescription)
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(QString Label READ label WRITE setLabel)
    Q_PROPERTY(int Checked READ checked WRITE setChecked)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
public:
    enum class Kind { Button, PopupMenu, ComboBox, Edit, Static, CustomPopup, List };
    // What a static pane shows: its text, today's date (kept by the frame), a
    // progress bar, or its text greyed while a lock key or the Insert key's
    // toggle is off (kept by the frame).
    enum class Content { Text, Date, Progress, CapsLock, NumLock, InsertKey };

    struct Design {
        QString key = {};
        Kind kind = Kind::Button;
        QString caption = {};
        QString description = {};
        QString image = {};         // name of a picture of the frame's image list
        QKeySequence shortcut = {}; // runs the command from anywhere in the window
        QStringList items = {};     // popup menus: tool keys in order, "/" a separator
        QString text = {};          // statics, combos and edit tools: the first text
        QString label = {};         // edit tools: the label before the box
        Content content = Content::Text;
        QString popupWindow = {};   // custom popups: the key of the popup window they open
    };

    DockTool(const Design& design, QWidget* window, QObject* parent);
    ~DockTool() override;

    const QString& key() const { return m_key; }
    Kind kind() const { return m_kind; }
    const QString& popupWindowKey() const { return m_popupWindowKey; }

    QString caption() const;
    void setCaption(const QString& caption);
    QString description() const { return m_description; }
    void setDescription(const QString& description);
    QString text() const;
    void setText(const QString& text);
    QString label() const;
    void setLabel(const QString& label);
    // Check state of a button: 1 checked, 0 not. A click does not change it.
    int checked() const { return m_checked; }
    void setChecked(int state);
    bool isEnabled() const;
    void setEnabled(bool enabled);
    void setIcon(const QIcon& icon);

    // The action that menus and bars hold (the menu's own action for popups).
    QAction* action() const;
    // Popup menus and custom popups.
    QMenu* menu() const { return m_menu; }
    // Combo and edit tools: the widget on the bar; statics: the pane.
    QWidget* widget() const { return m_widget; }
    QComboBox* comboBox() const;
    // Combo tools: the width of the box, in pixels; never narrower than the box with
    // its arrow and one character.
    void setWidth(int pixels);
    QLineEdit* edit() const;
    QProgressBar* progressBar() const;

    // Popup menus: shows the menu at the mouse pointer.
    void ShowPopup();

    // List tools: entries counted from 1.
    void clearEntries();
    void addEntry(const QString& text);
    int entryCount() const { return int(m_entries.size()); }
    QString entryText(int index) const;
    void setEntryText(int index, const QString& text);
    // The text of the entry the user picked last.
    QString pickedText() const { return m_picked; }
    // Places the list's entries in a menu, where the list tool stands in it.
    void placeIn(QMenu* menu);

    // Custom popups: the popup window whose form the popup shows.
    void attachPopupWindow(PopupWindow* window);

signals:
    // The user executed the tool (clicked, picked an entry or an item, pressed Enter).
    void executed(DockTool* tool);
    // The pointer rests on the tool.
    void hovered(DockTool* tool);
    // The user changed the text of an edit tool.
    void textEdited(DockTool* tool);
    // The user ended a choice in a combo tool: picked an item from its opened list,
    // or pressed Enter in the box. The arrows on the closed box only step through it.
    void choiceEnded(DockTool* tool);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildEntries();
    void refreshToolTip();
    void refreshDate();
    void refreshLockKey();

    QString m_key;
    Kind m_kind;
    Content m_content;
    QString m_description;
    QString m_popupWindowKey;
    QString m_staticText;
    int m_checked = 0;
    QAction* m_action = nullptr;
    QMenu* m_menu = nullptr;
    QWidget* m_widget = nullptr;
    QLabel* m_label = nullptr;
    QWidgetAction* m_widgetAction = nullptr;
    QStringList m_entries;
    QString m_picked;
    // A combo tool's box and the window of its list; whether the list is open, or
    // closed by the event being handled.
    QPointer<QComboBox> m_combo;
    QPointer<QWidget> m_list;
    bool m_listOpen = false;
    struct Host {
        QPointer<QMenu> menu;
        QAction* anchor;
        QList<QAction*> entries;
    };
    QList<Host> m_hosts;
};
