#pragma once
#include "HtmlEdit.h"

#include <QDir>
#include <QFile>
#include <QWebEngineView>

// A folder where an HTML view writes the document it hands to its page, for the
// object's lifetime: the next document cannot be handed over, and the write fails
// with the system's reason, as on a full disk.
class BlockedDocumentFile {
public:
    explicit BlockedDocumentFile(HtmlEdit* edit)
        : m_path(edit->findChild<QWebEngineView*>()->url().toLocalFile())
    {
        m_blocked = !m_path.isEmpty() && QFile::remove(m_path) && QDir().mkdir(m_path);
    }
    ~BlockedDocumentFile()
    {
        if (m_blocked)
            QDir().rmdir(m_path);
    }
    BlockedDocumentFile(const BlockedDocumentFile&) = delete;
    BlockedDocumentFile& operator=(const BlockedDocumentFile&) = delete;
    bool blocked() const { return m_blocked; }

private:
    QString m_path;
    bool m_blocked = false;
};
