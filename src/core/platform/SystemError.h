#pragma once

#include <string>

#include "../text/CatalogueMessage.h"

namespace veltrano {

// The operating system's own text for an error code, as the user is shown it beside the number.
class SystemError {
public:
    static std::string text(int code);
    // Adds what the system says about an error code to a message. The usual codes have texts of
    // their own in the catalogues, so that the message speaks the program's language (the C
    // library would answer in the desktop's); any other code is quoted in the system's words.
    static CatalogueMessage& addTo(CatalogueMessage& message, int code);
    // The catalogue text of a code, or 0 when it has none.
    static int catalogueId(int code);

    // The usual causes of a failed open, for advice on what to do about them; an error means
    // different things on different systems, so each platform sorts its own codes.
    enum class Cause { Other, PermissionDenied, Busy, Missing };
    static Cause causeOf(int code);

    // This system's codes for a port that another program holds, for a device that is not
    // there, and for one unplugged while open, with which the simulated devices fail as a real
    // port here does.
    static const int kPortHeld;
    static const int kNoDevice;
    static const int kDeviceGone;
};

}  // namespace veltrano
