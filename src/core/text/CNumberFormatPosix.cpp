/*
 * Switches the calling thread's locale and puts the previous one back on destruction, so nested
 * objects must end in reverse order, on the thread that made them.
 */
#include <locale.h>

#include "CNumberFormat.h"

namespace veltrano {

namespace {
locale_t cLocale() {
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}
}  // namespace

CNumberFormat::CNumberFormat() : previous_(cLocale() ? ::uselocale(cLocale()) : nullptr) {}

CNumberFormat::~CNumberFormat() {
    if (previous_) ::uselocale(static_cast<locale_t>(previous_));
}

}  // namespace veltrano
