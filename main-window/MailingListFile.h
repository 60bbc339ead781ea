#pragma once
#include <QString>

// The recipient database file: which file is in use ("pathDBase.imp",
// DbConnectionString) and copies of it. No dialog and no message here.
class MailingListFile {
public:
    // "pathDBase.imp" in the data folder.
    static QString settingsPath();
    // Whether the file is a recipient database; a file that cannot be read as one
    // counts as not valid. Leaves the hourglass set, as IsValidDatabase does.
    static bool isValid(const QString& path);
    // Makes an accepted file the database of this run and of the next starts:
    // DatabasePath and DbConnectionString switched, then "pathDBase.imp"
    // rewritten. Throws Failure when the settings file could not be written: the
    // switch holds for this run all the same, and the next start opens the
    // database named before.
    static void switchTo(const QString& path);
    // Writes a consistent snapshot of the database in use to target, replacing an
    // existing file whole. Throws Failure when nothing could be copied, also for a
    // copy onto the database in use.
    static void saveCopy(const QString& target);
};
