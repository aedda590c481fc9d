#pragma once

#include <string>

#include "../text/CatalogueMessage.h"

namespace veltrano {

// What the user is told about a file that cannot be read or written: the message of the
// operation with the error number and the system's own text for it, or what the program's
// own refusals mean (not a regular file, read-only, too large).
class FileMessage {
public:
    // `messageId` is a message with the path and the error number (192, 309).
    static CatalogueMessage of(int messageId, const std::string& path, int error);
};

}  // namespace veltrano
