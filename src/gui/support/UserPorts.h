#pragma once

#include <QMap>
#include <QString>
#include <optional>

namespace veltrano {

class PortMap;
class PortOpener;

// The device paths a user chose in the port dialog beyond the installation's port map (such as
// /dev/serial/by-id/..., which stays the same cable whichever USB socket it is in), each kept
// under a COM number of its own in the user's profile (section "Ports", "COM97=/dev/..."), so
// that no one has to edit the installation's settings as administrator.
class UserPorts {
public:
    // Above the fixed table of COM1–96, so that a user's number never hides a device of the table.
    static constexpr int kFirstNumber = 97;

    // The user's ports whose numbers the installation's settings leave free.
    static QMap<int, QString> load(const PortMap& settings);
    // The installation's settings and the user's ports together.
    static PortMap combinedMap();
    // Lets the opener reach the user's ports.
    static void teach(PortOpener& opener);
    // The number a device path is reached by, given a new one (and kept) when it has none;
    // nothing when every number is taken.
    static std::optional<int> numberFor(const QString& path);
};

}  // namespace veltrano
