#include <gtest/gtest.h>

#include <QApplication>

#include "core/platform/TimeScale.h"
#include "support/TestLocale.h"

// Widget tests on the offscreen platform; the program's waits run at a fiftieth of real time.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);  // takes the environment's locale, as the program does
    ::testing::InitGoogleTest(&argc, argv);
    if (!veltrano::test::useEnvironmentLocale()) return 1;
    veltrano::TimeScale::setFactor(0.02);
    return RUN_ALL_TESTS();
}
