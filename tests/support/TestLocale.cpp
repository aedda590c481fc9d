/*
 * Sets the process locale from the environment and, when a test locale is requested, judges
 * success by the decimal sign actually in force.
 */
#include "TestLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace veltrano::test {

bool useEnvironmentLocale() {
    const char* taken = std::setlocale(LC_ALL, "");
    const char* wanted = std::getenv("VELTRANO_TEST_LOCALE");
    // Unset or empty means no particular locale is demanded, so even a failed setlocale passes.
    if (!wanted || !*wanted) return true;
    const char* point = std::localeconv()->decimal_point;
    if (!taken || std::strcmp(point, ",") != 0) {
        std::fprintf(stderr, "The locale %s is not installed (decimal point \"%s\"): scripts/install-deps.sh generates it.\n",
                     wanted, point);
        return false;
    }
    return true;
}

}  // namespace veltrano::test
