#pragma once

#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "core/sequences/PutBackWords.h"

namespace veltrano {

// The configuration words that the magnet position page still has to put back into a sensor,
// one for each sensor, named by its factory text 'F' and version 'V'. A word is entered before
// the continuous-output flag goes out and leaves only once it is stored in the sensor again,
// so neither an unplugged cable nor the end of the program loses it: the entries live in the
// user's profile, as texts "F=<F> V=<V> D=<word in six hex digits>" (F and V percent-encoded).
class PutBackLedger : public PutBackWords {
public:
    using Sensor = SensorIdentity;
    using Load = std::function<QStringList()>;
    using Save = std::function<void(const QStringList&)>;

    // Where the entries are kept: read anew at each look-up, written at each change.
    PutBackLedger(Load load, Save save);

    std::optional<int> pendingWord(const Sensor& sensor) const override;
    void remember(const Sensor& sensor, int word) override;
    void forget(const Sensor& sensor) override;

    static QString entryText(const Sensor& sensor, int word);
    // The sensor and the word of an entry; nothing for a text that is not an entry.
    static std::optional<std::pair<Sensor, int>> parseEntry(const QString& text);

private:
    // The entries of other sensors, and this one's word if it has an entry.
    QStringList othersThan(const Sensor& sensor, std::optional<int>* word) const;

    Load load_;
    Save save_;
};

}  // namespace veltrano
