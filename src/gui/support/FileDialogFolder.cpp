/*
 * Keeps a single profile value, Files/LastFolder: remember() writes it after a choice, and start()
 * reads it back and checks that the folder still exists.
 */
#include "FileDialogFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "Profile.h"

namespace veltrano {

QString FileDialogFolder::start() {
    QString last = Profile::getString(QStringLiteral("Files"), QStringLiteral("LastFolder"));
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

void FileDialogFolder::remember(const QString& chosenFile, bool forSaving) {
    QString folder = QFileInfo(chosenFile).absolutePath();
    if (forSaving) {
        // Creating a scratch file tests the folder itself, as the file to save need not exist yet.
        QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".veltrano-XXXXXX")));  // removed when it goes
        if (!probe.open()) return;
    } else {
        QFile file(chosenFile);
        // A failed open leaves the folder stored earlier in place.
        if (!file.open(QIODevice::ReadOnly)) return;
    }
    Profile::writeString(QStringLiteral("Files"), QStringLiteral("LastFolder"), QFileInfo(chosenFile).absolutePath());
}

}  // namespace veltrano
