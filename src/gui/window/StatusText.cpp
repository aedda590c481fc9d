/*
 * Formats the message on each call, so the current language applies.
 */
#include "StatusText.h"

#include "gui/support/LanguageManager.h"

namespace veltrano {

QString StatusText::render() const {
    return message_.empty() ? fixed_ : LanguageManager::instance().format(message_);
}

}  // namespace veltrano
