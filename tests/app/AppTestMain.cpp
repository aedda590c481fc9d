#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/platform/TimeScale.h"
#include "support/TestLocale.h"

// Widget tests on the offscreen platform; the program's waits run at a fiftieth of real time.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's log files go to a folder of the tests' own, not the user's.
    QTemporaryDir stateHome;
    qputenv("XDG_STATE_HOME", stateHome.path().toLocal8Bit());
    QApplication application(argc, argv);  // takes the environment's locale, as the program does
    ::testing::InitGoogleTest(&argc, argv);
    if (!veltrano::test::useEnvironmentLocale()) return 1;
    veltrano::TimeScale::setFactor(0.02);
    return RUN_ALL_TESTS();
}
