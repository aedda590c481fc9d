#pragma once

#include <string>

#include "core/platform/SystemError.h"
#include "core/files/StringCatalogue.h"

namespace veltrano::test {

// The English sentence a message gives for what the system says about an error code: the
// catalogue's own text for the usual codes, the system's words for the others, whatever the
// locale the tests run in.
inline std::string systemSays(int code) {
    CatalogueMessage message;
    SystemError::addTo(message, code);
    return message.format([](int id) { return StringCatalogue::english().text(id).value_or(""); });
}

}  // namespace veltrano::test
