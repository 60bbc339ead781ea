#pragma once
#include <QString>

// The editor's document state: the message's file (if any), whether it changed
// since it was last saved or opened, and the display name made from both:
// "[NuovoFile.mss]" for a new message, "[" + file name + "]" for a stored one,
// with "*" before the closing "]" while it is modified. The mark is a state of
// its own, never read back from the name, so a file whose name ends in "*" is
// not taken for a modified message.
class EditorDocument {
public:
    static inline const QString NewFileName = QStringLiteral("NuovoFile.mss");

    // A new message: no file, not modified.
    void setNew();
    // The message is stored in path, never empty (saved or opened): not modified.
    void setStored(const QString& path);
    void MarkModified() { m_modified = true; }

    bool IsModified() const { return m_modified; }
    bool HasFilePath() const { return !m_path.isEmpty(); }
    const QString& DocumentPath() const { return m_path; }
    QString DocumentName() const;

private:
    QString m_path; // empty for a new message
    bool m_modified = false;
};
