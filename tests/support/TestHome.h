#pragma once
#include <QString>
#include <QTemporaryDir>

// A throw-away program folder with its data folder, made the program folder
// (CORVENA_HOME) for the test's lifetime.
class TestHome {
public:
    TestHome();
    ~TestHome();

    QString path() const;     // program folder, trailing "/"
    QString dataPath() const; // its data folder, trailing "/"
    // Makes an empty recipient database (both tables) in the data folder from the schema.
    QString addDatabase(const QString& name = QStringLiteral("data.db")) const;
    // Links the built program's control libraries and window definitions (controls/,
    // forms/) into the folder, for windows that host controls.
    void addProgramParts() const;
    void writeFile(const QString& relativePath, const QByteArray& bytes) const;
    QByteArray readFile(const QString& relativePath) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};
