/*
 * Builds the messages for serial port and worker thread failures from a catalogue number and its
 * arguments, then has SystemError add to them for the error code.
 */
#include "PortMessage.h"

#include "../platform/SystemError.h"

namespace veltrano {

CatalogueMessage PortMessage::of(int messageId, const std::string& port, int error) {
    CatalogueMessage message(messageId, {port, (long long)error});
    SystemError::addTo(message, error);
    // Advice is added to 101 alone: a busy port gets 356, for example, and an unlisted cause gets
    // nothing more.
    if (messageId != 101) return message;
    switch (SystemError::causeOf(error)) {
    case SystemError::Cause::PermissionDenied: message.add(355); break;
    case SystemError::Cause::Busy: message.add(356); break;
    case SystemError::Cause::Missing: message.add(357); break;
    case SystemError::Cause::Other: break;
    }
    return message;
}

CatalogueMessage PortMessage::threadFailure(int error) {
    CatalogueMessage message(105, {(long long)error});
    return SystemError::addTo(message, error);
}

}  // namespace veltrano
