#pragma once
#include <QPoint>
#include <QString>
#include <QStringList>

// The pointer and keyboard of the X server the test runs on (VirtualDisplay), driven
// through XTEST by xdotool the way a hand drives them: each step reaches the program
// as real input through the window system, also while a drag or a modal dialog runs
// an event loop of its own, which input sent to a widget cannot reach. The steps are
// gathered, then run() plays them at a hand's pace while the test's events turn.
// The pauses between steps are the hand's, not a wait for the program: after run()
// the test waits for the state it expects. Points are global (screen) coordinates.
class RealMouse {
public:
    // Moves the pointer to the point and presses a button there (X numbers: 1 the
    // left, 3 the right).
    RealMouse& press(QPoint at, int button = 1);
    // Moves the pointer to the point in small steps, the buttons as they are.
    RealMouse& moveTo(QPoint to);
    RealMouse& release(int button = 1);
    // A key pressed and let go, by its X name ("Escape").
    RealMouse& key(const QString& name);
    // The hand stays still for the time given.
    RealMouse& hold(int milliseconds);

    // A press, a short hold and a release at the point.
    RealMouse& click(QPoint at, int button = 1);
    // A press at from, a move to `to` past the drag distance, a short hold and a
    // release there; with escape, the Escape key is pressed before the release.
    RealMouse& drag(QPoint from, QPoint to, bool escape = false);

    // Plays the steps gathered so far and forgets them; returns once xdotool has
    // sent them all, the test's events turning meanwhile. Empty when it succeeded,
    // otherwise what went wrong.
    QString run();

private:
    QStringList m_steps;
    QPoint m_at;
};
