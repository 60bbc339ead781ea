#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

// The find dialog of the HTML views: a modeless tool window over its owner. It
// asks its owner to find the typed text (findRequested) and shows whether the
// owner found it (showResult).
class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* owner);

    QString text() const;
    void setText(const QString& text);
    bool matchCase() const;
    bool backward() const;
    // Opens the dialog, or raises it when it is open.
    void popUp();
    // Clears or shows the "not found" line.
    void showResult(bool found);
    // Asks for the next match, as the find button does.
    void findNext();

signals:
    void findRequested(const QString& text, bool matchCase, bool backward);

private:
    QLineEdit* m_text;
    QCheckBox* m_matchCase;
    QCheckBox* m_backward;
    QLabel* m_result;
};
