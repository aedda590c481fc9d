#pragma once

#include <QString>

namespace veltrano {

// Where a file dialog starts: in the folder of the last file chosen, kept in the profile, or
// in the user's documents folder the first time (or when that folder has gone).
class FileDialogFolder {
public:
    static QString start();
    static void remember(const QString& chosenFile);
};

}  // namespace veltrano
