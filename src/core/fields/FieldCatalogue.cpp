#include "FieldCatalogue.h"

namespace veltrano {

namespace {
// The multipliers are these literals, not the quotients 1000/668, 2000/668 and 4000/668:
// each is one unit in the last place below its quotient, which matters at exact borders.
constexpr double kLongMultiplier = 1.497005988023952;
constexpr double kMiddleMultiplier = 2.994011976047904;
constexpr double kShortMultiplier = 5.988023952095808;

int truncated(double value) { return static_cast<int>(value); }
}  // namespace

std::string FieldCatalogue::fieldsOf(int sensorType) {
    switch (sensorType) {
    case 0: return "DALFVUSPZN";
    case 1: return "DALFVUSPZNM";
    default: return "DALFVUSPZNMJKO";
    }
}

bool FieldCatalogue::hasField(int sensorType, char field) { return fieldsOf(sensorType).find(field) != std::string::npos; }

char FieldCatalogue::storeCommand(int sensorType) {
    switch (sensorType) {
    case 0:
    case 2: return 'C';
    case 1: return 'E';
    default: return 0;
    }
}

int FieldCatalogue::calcScaleFactor(double gradientMetresPerSecond, double resolutionMm) {
    return truncated(gradientMetresPerSecond / (resolutionMm * 1000.0) * 512.0);
}

int FieldCatalogue::calcLengthTiming(double lengthMm) {
    if (lengthMm >= 600.0) return truncated(lengthMm * kLongMultiplier + 208.0);
    if (lengthMm >= 300.0) return truncated(lengthMm * kMiddleMultiplier + 170.0);
    return truncated(lengthMm * kShortMultiplier + 528.0);
}

int FieldCatalogue::calcExtendedTiming(double lengthMm) { return truncated(lengthMm * kLongMultiplier + 208.0); }

int FieldCatalogue::calcOffsetCounts(double offsetMm, double resolutionMm, unsigned char multiplierCode) {
    int counts = truncated(offsetMm / resolutionMm);
    switch (multiplierCode) {
    case 0x40: return static_cast<int>(static_cast<unsigned>(counts) << 1);
    case 0x80: return static_cast<int>(static_cast<unsigned>(counts) << 2);
    case 0xC0: return static_cast<int>(static_cast<unsigned>(counts) << 3);
    default: return counts;
    }
}

double FieldCatalogue::countsToLength(int counts, double resolutionMm) { return counts * resolutionMm; }

}  // namespace veltrano
