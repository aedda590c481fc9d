/*
 * When catalogueId gives 0, message 347 carries the system's words as its argument.
 */
#include "SystemError.h"

namespace veltrano {

CatalogueMessage& SystemError::addTo(CatalogueMessage& message, int code) {
    if (int id = catalogueId(code)) return message.add(id);
    return message.add(347, {text(code)});
}

}  // namespace veltrano
