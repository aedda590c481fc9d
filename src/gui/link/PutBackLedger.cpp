/*
 * Keeps the words as texts behind the load and save callbacks, with no copy of its own. A look-up
 * parses the whole list afresh. A change loads the list, takes out the sensor's own entry and
 * saves the rest, with a new entry at the end when a word is remembered.
 */
#include "PutBackLedger.h"

#include <QUrl>

namespace veltrano {

namespace {

// Leaves no space in the text, so parseEntry can split at spaces: "A B" becomes "A%20B".
QString encoded(const std::string& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()))));
}

std::string decoded(QStringView text) { return QByteArray::fromPercentEncoding(text.toLatin1()).toStdString(); }

}  // namespace

PutBackLedger::PutBackLedger(Load load, Save save) : load_(std::move(load)), save_(std::move(save)) {}

QString PutBackLedger::entryText(const Sensor& sensor, int word) {
    // The three texts go in with one call: chained calls would take a "%20" from an encoded text
    // for a place marker. The mask keeps 24 bits, so -1 is written as FFFFFF.
    return QStringLiteral("F=%1 V=%2 D=%3")
        .arg(encoded(sensor.factoryText), encoded(sensor.version),
             QString::asprintf("%06X", static_cast<unsigned>(word) & 0xFFFFFFu));
}

std::optional<std::pair<PutBackLedger::Sensor, int>> PutBackLedger::parseEntry(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 3 || !parts[0].startsWith(QLatin1String("F=")) || !parts[1].startsWith(QLatin1String("V=")) ||
        !parts[2].startsWith(QLatin1String("D=")))
        return std::nullopt;
    QStringView digits = QStringView(parts[2]).mid(2);
    bool ok = digits.size() == 6;
    int word = ok ? digits.toInt(&ok, 16) : 0;  // toInt reads the C form whatever the locale
    if (!ok) return std::nullopt;
    Sensor sensor{decoded(QStringView(parts[0]).mid(2)), decoded(QStringView(parts[1]).mid(2))};
    return std::make_pair(sensor, word);
}

QStringList PutBackLedger::othersThan(const Sensor& sensor, std::optional<int>* word) const {
    QStringList others;
    for (const QString& text : load_()) {
        auto entry = parseEntry(text);
        if (entry && entry->first == sensor) {
            // If a sensor has several entries, the last one's word counts and all of them are left
            // out.
            if (word) *word = entry->second;
        } else {
            others.append(text);  // a text this version cannot read is left for whoever wrote it
        }
    }
    return others;
}

std::optional<int> PutBackLedger::pendingWord(const Sensor& sensor) const {
    std::optional<int> word;
    othersThan(sensor, &word);
    return word;
}

void PutBackLedger::remember(const Sensor& sensor, int word) {
    QStringList entries = othersThan(sensor, nullptr);
    entries.append(entryText(sensor, word));
    save_(entries);
}

void PutBackLedger::forget(const Sensor& sensor) {
    std::optional<int> word;
    QStringList others = othersThan(sensor, &word);
    // Without an entry nothing is saved.
    if (word) save_(others);
}

}  // namespace veltrano
