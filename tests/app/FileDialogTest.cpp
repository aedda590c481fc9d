#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "AppTestSupport.h"
#include "gui/support/QtPrompter.h"
#include "gui/support/LanguageManager.h"

namespace veltrano {

using test::AppInstallation;

namespace {

// A home folder of the test's own, with a documents folder in it. Windows takes the documents
// folder from the user's shell folders, not from the environment: there it is the user's own.
struct ScopedHome {
    ScopedHome() : oldHome(qgetenv("HOME")), oldConfig(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
#ifdef _WIN32
        documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#else
        documents = home.filePath("Documents");
#endif
        QDir().mkpath(documents);
    }
    ~ScopedHome() {
        qputenv("HOME", oldHome);
        if (oldConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    QTemporaryDir home;
    QString documents;
    QByteArray oldHome, oldConfig;
};

struct DialogSeen {
    QString folder;
    QStringList filters;
};

// Opens the program's real file dialog and picks `file` in it once the dialog is up.
std::optional<QString> chooseIn(QtPrompter& prompter, const QString& file, DialogSeen* seen) {
    *seen = {};
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        if (seen->folder.isEmpty()) {
            seen->folder = dialog->directory().absolutePath();
            seen->filters = dialog->nameFilters();
        }
        // As a user types the file's full path into the name box.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(file);
        QMetaObject::invokeMethod(dialog, "accept");  // as the Save button does
    });
    poll.start();
    return prompter.chooseFile(nullptr, Prompter::FileAction::Save, LanguageManager::instance().string(212), "dat");
}

}  // namespace

TEST(FileDialogs, StartInTheDocumentsThenInTheLastFolderAndShowEachPatternOnce) {
    AppInstallation installation;  // a profile of its own
    LanguageManager::instance().init(QString(VELTRANO_TEST_SHARE_DIR) + "/", "Veltrano");
    ASSERT_EQ(LanguageManager::instance().loadLanguage(1), 1);
    ScopedHome home;
    QtPrompter prompter;
    DialogSeen first, second;
    QString elsewhere = home.home.filePath("sensors");
    QDir().mkpath(elsewhere);
    EXPECT_EQ(chooseIn(prompter, elsewhere + "/first.dat", &first), elsewhere + "/first.dat");
    EXPECT_EQ(first.folder, home.documents);
    EXPECT_EQ(first.filters, QStringList({"Parameter Files (*.dat)", "All Files (*)"}));
    EXPECT_EQ(chooseIn(prompter, elsewhere + "/second.dat", &second), elsewhere + "/second.dat");
    EXPECT_EQ(second.folder, elsewhere);
    // A folder that has gone since: the documents again.
    QDir(elsewhere).removeRecursively();
    EXPECT_TRUE(chooseIn(prompter, home.home.filePath("third.dat"), &second));
    EXPECT_EQ(second.folder, home.documents);
#ifndef _WIN32
    // A folder where no file can be saved (not even by root) is not kept for the next dialog.
    EXPECT_TRUE(chooseIn(prompter, "/proc/fourth.dat", &second));
    EXPECT_TRUE(chooseIn(prompter, home.home.filePath("fifth.dat"), &second));
    EXPECT_EQ(second.folder, home.home.path());
#endif
    LanguageManager::instance().shutDown();
}

}  // namespace veltrano
