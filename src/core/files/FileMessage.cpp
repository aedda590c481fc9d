/*
 * Chooses the message for a failed file operation: three of FileSystem's own codes replace the
 * caller's message and carry just the path, while other errors keep it, with number and system
 * text.
 */
#include "FileMessage.h"

#include "../platform/FileSystem.h"
#include "../platform/SystemError.h"

namespace veltrano {

CatalogueMessage FileMessage::of(int messageId, const std::string& path, int error) {
    switch (error) {
    case FileSystem::kNotRegularFile: return CatalogueMessage(345, {path});
    case FileSystem::kTooLarge: return CatalogueMessage(346, {path});
    case FileSystem::kReadOnlyFile: return CatalogueMessage(348, {path});
    default: {
        CatalogueMessage message(messageId, {path, (long long)error});
        return SystemError::addTo(message, error);
    }
    }
}

}  // namespace veltrano
