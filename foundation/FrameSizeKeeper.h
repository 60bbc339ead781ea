#pragma once
#include <QObject>
#include <QSize>

class QWidget;

// Gives a window an outer size (frame included). Before the window manager has
// framed the window its frame is unknown, so the size is set once more when the
// frame of the normal state first shows up (for a window shown maximised, when it
// is first restored): a stored placement then does not grow by the frame.
class FrameSizeKeeper : public QObject {
    Q_OBJECT
public:
    static void resizeOuter(QWidget* window, QSize outer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FrameSizeKeeper(QWidget* window, QSize outer);
    static QSize frameExtra(const QWidget* window);
    QSize m_outer;
};
