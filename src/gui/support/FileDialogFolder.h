#pragma once

#include <QString>

namespace veltrano {

// Where a file dialog starts: in the folder of the last file chosen, kept in the profile, or
// in the user's documents folder the first time (or when that folder has gone). A folder is
// kept only where the file can be used: a file can be made in it to save, or the file chosen
// opens to read. A save into /proc, say, fails and must not send the next dialog there.
class FileDialogFolder {
public:
    static QString start();
    static void remember(const QString& chosenFile, bool forSaving);
};

}  // namespace veltrano
