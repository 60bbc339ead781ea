#include "EditorDocument.h"

#include <QFileInfo>

void EditorDocument::setNew()
{
    m_path.clear();
    m_modified = false;
}

void EditorDocument::setStored(const QString& path)
{
    m_path = path;
    m_modified = false;
}

QString EditorDocument::DocumentName() const
{
    const QString fileName = HasFilePath() ? QFileInfo(m_path).fileName() : NewFileName;
    return u'[' + fileName + (m_modified ? QStringLiteral("*]") : QStringLiteral("]"));
}
