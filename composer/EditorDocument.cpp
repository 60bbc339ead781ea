#include "EditorDocument.h"

#include <QFileInfo>

void EditorDocument::setNew()
{
    m_fileName = NewFileName;
    m_path.clear();
    m_hasFilePath = false;
    m_modified = false;
}

void EditorDocument::setStored(const QString& path)
{
    m_fileName = QFileInfo(path).fileName();
    m_path = path;
    m_hasFilePath = true;
    m_modified = false;
}

QString EditorDocument::DocumentName() const
{
    return u'[' + m_fileName + (m_modified ? QStringLiteral("*]") : QStringLiteral("]"));
}
