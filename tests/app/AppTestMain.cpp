#include <gtest/gtest.h>

#include <QApplication>

#include "core/platform/TimeScale.h"

// Widget tests on the offscreen platform; the program's waits run at a fiftieth of real time.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    veltrano::TimeScale::setFactor(0.02);
    return RUN_ALL_TESTS();
}
