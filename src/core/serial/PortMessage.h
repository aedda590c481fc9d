#pragma once

#include <string>

#include "../text/CatalogueMessage.h"

namespace veltrano {

// What the user is told about a serial port that cannot be opened or set up: the message of the
// step with the port and the error number, the system's own text for the error, and for the
// usual causes of a failed open what to do about it (the user's permission to use serial ports,
// another program holding the port, an adapter that is not plugged in).
class PortMessage {
public:
    // `messageId` is one of the messages with the port and the error number (101 to 104).
    static CatalogueMessage of(int messageId, const std::string& port, int error);
    // The worker thread cannot be started (105).
    static CatalogueMessage threadFailure(int error);
};

}  // namespace veltrano
