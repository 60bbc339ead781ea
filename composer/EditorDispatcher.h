#pragma once
#include "EditorCommandTable.h"

#include <QString>

class frmEditor;

// The editor's command handler: every tool of its docking frame arrives here by
// its key. Failures pass to the caller's guard.
class EditorDispatcher {
public:
    explicit EditorDispatcher(frmEditor& editor) : m_editor(editor) {}
    void execute(const QString& key);

    // Asks whether to save a modified message first; returns whether the
    // command may go on (no change, the answer No, or a save that succeeded).
    bool SaveFirst();

private:
    void edit(const EditorCommandTable::EditCommand& command);
    void toggle(const QString& key);
    void attachmentNew();
    void properties();
    void print();
    int tab() const;

    frmEditor& m_editor;
};
