/*
 * Finds the port number after "/CP:" in the command line. "/CP:7" gives 7, "/CP:123" gives 12,
 * "/CP:x5" gives 0, and "/CP:" with nothing after it gives no value.
 */
#include "StartupOptions.h"

namespace veltrano {

std::optional<int> StartupOptions::comPortOption(const QString& commandLine) {
    int at = commandLine.indexOf(QStringLiteral("/CP:"));
    if (at < 0 || commandLine.size() <= at + 4) return std::nullopt;
    QChar first = commandLine[at + 4];
    // isDigit() also accepts digits of other scripts, for which subtracting '0' gives no digit
    // value, hence the ASCII test.
    int port = first.isDigit() && first.unicode() < 128 ? first.unicode() - '0' : 0;
    if (commandLine.size() > at + 5) {
        QChar second = commandLine[at + 5];
        if (second.isDigit() && second.unicode() < 128 && first.isDigit() && first.unicode() < 128)
            port = port * 10 + (second.unicode() - '0');
    }
    return port;
}

}  // namespace veltrano
