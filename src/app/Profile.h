#pragma once

#include <QString>

namespace veltrano {

// The user's profile values (section "Setup": "Language", "COMPort"), kept per user.
class Profile {
public:
    static int getInt(const QString& section, const QString& name, int defaultValue);
    static void writeInt(const QString& section, const QString& name, int value);
};

}  // namespace veltrano
