#pragma once

#include <QString>
#include <QStringList>

namespace veltrano {

// The user's profile values (section "Setup": "Language", "COMPort", and "PendingPutBacks",
// the configuration words still to be put back into sensors; section "Files": the folder of
// the last file chosen), kept per user. VELTRANO_PROFILE names a profile file of
// its own instead: the demo keeps its choices apart from an installation's that way.
class Profile {
public:
    static int getInt(const QString& section, const QString& name, int defaultValue);
    static void writeInt(const QString& section, const QString& name, int value);
    static QString getString(const QString& section, const QString& name, const QString& defaultValue = {});
    static void writeString(const QString& section, const QString& name, const QString& value);
    static QStringList getStringList(const QString& section, const QString& name);
    // An empty list removes the value.
    static void writeStringList(const QString& section, const QString& name, const QStringList& values);
    // The names of the values of a section.
    static QStringList names(const QString& section);
    // Where the values are kept.
    static QString location();
};

}  // namespace veltrano
