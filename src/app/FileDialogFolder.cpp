/*
 * Picks a starting folder by trying the stored one, then the documents folder, then the home
 * folder, which is returned unchecked.
 */
#include "FileDialogFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "Profile.h"

namespace veltrano {

QString FileDialogFolder::start() {
    QString last = Profile::getString(QStringLiteral("Files"), QStringLiteral("LastFolder"));
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

void FileDialogFolder::remember(const QString& chosenFile) {
    // Only the folder is stored: "/data/a.dat" leaves "/data" for start() to read.
    Profile::writeString(QStringLiteral("Files"), QStringLiteral("LastFolder"), QFileInfo(chosenFile).absolutePath());
}

}  // namespace veltrano
