#pragma once
#include <QString>
#include <span>

// The editor's commands that are data: what each key does in the design view,
// the source view and the preview, and the HTML it inserts.
namespace EditorCommandTable {
// Edit commands: on the design tab the design view's command, on the source tab
// the source view's command number, on the preview nothing. marks: the command
// marks the message modified on every tab.
struct EditCommand {
    const char* key;
    int design;
    int source;
    bool marks;
};
// Commands that act on the design view whatever tab is selected.
struct DesignCommand {
    const char* key;
    int id;
};
// Commands that insert a fixed piece of HTML at the design view's selection.
struct Insertion {
    const char* key;
    const char* html;
};

std::span<const EditCommand> editCommands();
std::span<const DesignCommand> designCommands();
// The horizontal line, the table and the eight form fields.
std::span<const Insertion> snippets();

const EditCommand* findEdit(const QString& key);
const DesignCommand* findDesign(const QString& key);
// What a snippet's command or a merge placeholder's command (MergePlaceholder)
// inserts; a null text for any other key.
QString insertion(const QString& key);
}
