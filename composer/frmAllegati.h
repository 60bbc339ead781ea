#pragma once
#include <QIcon>
#include <QWidget>

class DockingFrame;
class QTreeWidget;

// The attachment pane of the message editor: one row per attached file with its
// name, its size in kilobytes and its full path, in the attachments' order. The
// editor creates it with its own docking frame (the pane shows its help text in
// the frame's help pane and drives the attachment commands there) and hosts it in
// the dock pane "dckAllegati". The full path in column 2 is the attachment.
class frmAllegati : public QWidget {
    Q_OBJECT
public:
    explicit frmAllegati(DockingFrame* editorFrame, QWidget* parent = nullptr);

    // Removes every row and every column, then adds the columns "File", "Size"
    // (right aligned) and "Path", each with its text as its key.
    Q_INVOKABLE void IniList();
    // Appends the row of a file and fits the column widths to that row alone.
    // Throws Failure 53, adding nothing, when the path names no regular file (see
    // AttachmentFile::size).
    Q_INVOKABLE void InsFile(const QString& path);

    // The list, in report view: text of column 0 the file name, 1 the size text,
    // 2 the path exactly as passed to InsFile.
    QTreeWidget* LIST;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mouseReleased(Qt::MouseButton button);

    DockingFrame* m_frame;
    QIcon m_fileIcon;
};
