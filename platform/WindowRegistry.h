#pragma once
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// The program-wide windows, one instance each, created at their first touch:
// touching a window creates it hidden, registers it under its name and only then
// runs its load (so a load that touches its own window finds it). A failure in the
// load passes to the code that touched the window; the window stays registered.
class WindowRegistry {
public:
    using Factory = std::function<QWidget*()>;

    // Makes a window touchable by name (for code that knows only the name).
    static void add(const QString& name, Factory factory);
    template <class T> static void add() { add(T::staticMetaObject.className(), [] { return new T; }); }

    // Finds or creates the window by name; nullptr for a name nobody added.
    static QWidget* touch(const QString& name);
    template <class T> static T* get()
    {
        const QString name = T::staticMetaObject.className();
        if (!hasFactory(name))
            add<T>();
        return static_cast<T*>(touch(name));
    }

    // Touches the window by name and opens it over owner (OpenableWindow); a failure
    // of its load or of its opening passes to the caller.
    static void openOver(const QString& name, QWidget* owner);

    // The window if it exists, without creating it.
    static QWidget* existing(const QString& name);
    static bool hasFactory(const QString& name);
    // Destroys a window; the next touch creates it anew.
    static void close(const QString& name);
    // Destroys every window (end of the program, end of a test).
    static void closeAll();

private:
    static QHash<QString, Factory>& factories();
    static QHash<QString, QPointer<QWidget>>& windows();
};
