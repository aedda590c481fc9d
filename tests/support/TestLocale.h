#pragma once

namespace veltrano::test {

// Takes the locale of the environment as the window program does (Qt does it for the widget
// tests). When VELTRANO_TEST_LOCALE names a locale, checks that it took effect with a decimal
// comma, so a machine without it fails loudly instead of quietly testing the C locale again.
// Returns false, having said why, when the test run must not go on.
bool useEnvironmentLocale();

}  // namespace veltrano::test
