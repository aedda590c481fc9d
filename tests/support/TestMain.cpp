#include <gtest/gtest.h>

#include "TestLocale.h"
#include "core/platform/TimeScale.h"

// The program's prescribed waits (and the simulated sensor's) run at a fiftieth of real time.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!veltrano::test::useEnvironmentLocale()) return 1;
    veltrano::TimeScale::setFactor(0.02);
    return RUN_ALL_TESTS();
}
