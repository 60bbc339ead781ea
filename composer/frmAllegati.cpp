/*
 * Builds the attachment pane of the message editor: a three-column list whose header IniList sets,
 * whose rows InsFile appends, and whose viewport's mouse events an event filter watches. The
 * constructor sets the font, icon, layout and list behaviour, then calls IniList so the columns
 * exist before any row. InsFile reads the file's size before it builds anything, so a failing path
 * adds no row. Mouse moves put the pane's help text into the docking frame; releases update the
 * delete command and, on the right button, open the pane's popup menu.
 */
#include "frmAllegati.h"

#include "AttachmentFile.h"
#include "ComposerLog.h"
#include "DockingFrame.h"
#include "Guard.h"
#include "MessageFile.h"
#include "bImpostazioni.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The order fixes the column indexes InsFile fills: 0 the name, 1 the size (kSizeColumn), 2 the
// path.
const QStringList kColumns = {QStringLiteral("File"), QStringLiteral("Size"), QStringLiteral("Path")};
constexpr int kSizeColumn = 1;
// Room added to each column beyond its text, in twips.
constexpr int kColumnPadding[] = {36, 20, 20};
}

frmAllegati::frmAllegati(DockingFrame* editorFrame, QWidget* parent)
    : QWidget(parent), LIST(new QTreeWidget(this)), m_frame(editorFrame)
{
    setObjectName(QStringLiteral("frmAllegati"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    m_fileIcon = style()->standardIcon(QStyle::SP_FileIcon);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(LIST);
    LIST->setObjectName(QStringLiteral("LIST"));
    LIST->setRootIsDecorated(false);
    LIST->setItemsExpandable(false);
    LIST->setUniformRowHeights(true);
    LIST->setSortingEnabled(false);
    LIST->setIconSize(QSize(16, 16));
    LIST->setSelectionMode(QAbstractItemView::SingleSelection);
    LIST->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LIST->header()->setStretchLastSection(false);
    LIST->header()->setSectionsMovable(false);
    // Tracking makes the viewport report MouseMove with no button held, so the help text shows on
    // plain hover.
    LIST->setMouseTracking(true);
    // The list's mouse events arrive at its viewport, not at the tree widget, so the filter is
    // installed there.
    LIST->viewport()->installEventFilter(this);

    IniList();
}

void frmAllegati::IniList()
{
    LIST->clear();
    // The columns are the header's: set anew, whatever the list showed before.
    LIST->setColumnCount(int(kColumns.size()));
    QTreeWidgetItem* header = LIST->headerItem();
    for (int column = 0; column < kColumns.size(); ++column) {
        header->setText(column, kColumns.at(column));
        header->setData(column, Qt::UserRole, kColumns.at(column)); // the column's key
        header->setTextAlignment(column, column == kSizeColumn ? Qt::AlignRight | Qt::AlignVCenter
                                                               : Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void frmAllegati::InsFile(const QString& path)
{
    // Read first: when it throws, no row has been created or added yet.
    const qint64 bytes = AttachmentFile::size(path);
    const QStringList texts = {MessageFile::attachmentName(path), AttachmentFile::sizeText(bytes), path};
    auto* row = new QTreeWidgetItem(texts);
    row->setIcon(0, m_fileIcon);
    row->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    LIST->addTopLevelItem(row);

    // Each width from this row alone: the cell as the view draws it (icon and
    // margins included) and the room the column adds.
    QStyleOptionViewItem option;
    option.initFrom(LIST);
    option.font = LIST->font();
    option.decorationSize = LIST->iconSize();
    for (int column = 0; column < texts.size(); ++column) {
        // The index of the row just appended, the last top-level item.
        const QModelIndex index = LIST->model()->index(LIST->topLevelItemCount() - 1, column);
        const int cell = LIST->itemDelegateForIndex(index)->sizeHint(option, index).width();
        // Integer division of twips: with 15 twips per pixel, 36 gives 2 extra pixels and 20 gives
        // 1. Because every row sets the widths anew, a narrower row added later shrinks a column
        // that an earlier row had widened.
        LIST->header()->resizeSection(column, cell + kColumnPadding[column] / bImpostazioni::TwipsPerPixel);
    }
}

bool frmAllegati::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LIST->viewport()) {
        // Without a frame there is no help pane to write to, so the move is ignored.
        if (event->type() == QEvent::MouseMove && m_frame) {
            Guard::discardFailure(CORVENA_COMPOSER, "showing the attachment pane's help", [this] {
                m_frame->Commands().GetStatic(QStringLiteral("stcHelp"))->setText(QStringLiteral("Allegati"));
            });
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            Guard::handler([this, button] { mouseReleased(button); });
        }
    }
    // The base result is returned, so the filter never consumes an event and the list still
    // handles each click and move.
    return QWidget::eventFilter(watched, event);
}

void frmAllegati::mouseReleased(Qt::MouseButton button)
{
    if (!m_frame)
        return;
    DockCommands& commands = m_frame->Commands();
    // Enabled by whether any row exists, not by the selection.
    commands.Item(QStringLiteral("cmdAllegatiDel"))->setEnabled(LIST->topLevelItemCount() > 0);
    if (button == Qt::RightButton)
        commands.GetPopupMenu(QStringLiteral("popAllegati"))->ShowPopup();
}
