/*
 * Holds the tables that say which field letters each sensor type has, reads and writes, and the
 * arithmetic between user units and counts. The calc functions pass their double results through
 * truncated, which clamps instead of failing, while truncatedToInt and offsetFits let a caller
 * find out beforehand that a value would be cut. Everything is stateless, so the functions can be
 * called in any order.
 */
#include "FieldCatalogue.h"

#include <climits>
#include <cmath>

namespace veltrano {

namespace {
// The multipliers are these literals, not the quotients 1000/668, 2000/668 and 4000/668:
// each is one unit in the last place below its quotient, which matters at exact borders.
constexpr double kLongMultiplier = 1.497005988023952;
constexpr double kMiddleMultiplier = 2.994011976047904;
constexpr double kShortMultiplier = 5.988023952095808;

// Truncated toward zero; beyond a 32-bit integer it stops at the nearest end, and what is no
// number gives 0, so no input reaches an undefined conversion. Callers that must not cut a
// value check it with truncatedToInt or offsetFits first.
int truncated(double value) { return FieldCatalogue::truncatedToInt(value).value_or(std::isnan(value) ? 0 : value < 0 ? INT_MIN : INT_MAX); }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool isPrintable(char c) { return c >= 0x20 && c <= 0x7E; }
}  // namespace

// Each longer list begins with the shorter one, so a type keeps all the fields of the type before
// it.
std::string FieldCatalogue::fieldsOf(int sensorType) {
    switch (sensorType) {
    case 0: return "DALFVUSPZN";
    case 1: return "DALFVUSPZNM";
    default: return "DALFVUSPZNMJKO";
    }
}

bool FieldCatalogue::hasField(int sensorType, char field) { return fieldsOf(sensorType).find(field) != std::string::npos; }

std::string FieldCatalogue::listed(const std::string& fields) {
    std::string list;
    for (char field : fields) list += (list.empty() ? "" : ", ") + std::string(1, field);
    return list;
}

// The measurement set-up 'K' only type 2 has.
std::string FieldCatalogue::outputReadFields(int sensorType) { return sensorType == 2 ? "DAUNLK" : "DAUNL"; }
std::string FieldCatalogue::outputWriteFields(int sensorType) { return sensorType == 2 ? "DASNK" : "DASN"; }

// An unknown type reads and writes all of them.
std::string FieldCatalogue::factoryReadFields(int sensorType) {
    return sensorType == 0 ? "FDLUPAN" : sensorType == 1 ? "FDLUPANM" : "FDLUPANMJO";
}
std::string FieldCatalogue::factoryWriteFields(int sensorType) {
    return sensorType == 0 ? "FLUSZPDN" : sensorType == 1 ? "FLUSZPDNM" : "FLUSZPDNMJO";
}

char FieldCatalogue::storeCommand(int sensorType) {
    switch (sensorType) {
    case 0:
    case 2: return 'C';
    case 1: return 'E';
    default: return 0;
    }
}

// Sorts letters by the shape of their data text, regardless of sensor type; hasForm then tests a
// text against that shape.
FieldCatalogue::Form FieldCatalogue::formOf(char field) {
    switch (field) {
    case 'D': case 'S': case 'N': case 'K': case 'Z': case 'M': case 'J': case 'O': case 'V': return Form::Hex;
    case 'A': case 'U': return Form::Decimal;
    case 'L': return Form::LengthWord;
    case 'F': case 'P': return Form::Text;
    default: return Form::Any;
    }
}

bool FieldCatalogue::hasForm(Form form, const std::string& text) {
    // Tests every character from the given position on. It is true for an empty range, so the
    // length checks must come first.
    auto all = [&text](size_t from, bool (*accepts)(char)) {
        for (size_t i = from; i < text.size(); ++i)
            if (!accepts(text[i])) return false;
        return true;
    };
    bool replyLength = text.size() >= 6 && text.size() <= 8;
    switch (form) {
    case Form::Any: return true;
    case Form::Hex: return text.size() == 6 && all(0, isHexDigit);
    case Form::Decimal: return replyLength && all(0, isDecimalDigit);
    // The two leading characters may be anything printable, but the rest must be digits: "AB0085"
    // passes, while "AB85" is too short.
    case Form::LengthWord: return replyLength && isPrintable(text[0]) && isPrintable(text[1]) && all(2, isDecimalDigit);
    case Form::Text: return replyLength && all(0, isPrintable);
    }
    return false;
}

// For example 2800 m/s at 0.5 mm gives 2800 / 500 * 512 = 2867.2, so 2867.
int FieldCatalogue::calcScaleFactor(double gradientMetresPerSecond, double resolutionMm) {
    return truncated(gradientMetresPerSecond / (resolutionMm * 1000.0) * 512.0);
}

// The segments do not join smoothly, so the borders matter: 300 mm already uses the middle one and
// gives 1068, and 600 mm uses the long one and gives 1106. NaN fails both comparisons, reaches the
// last line and gives 0.
int FieldCatalogue::calcLengthTiming(double lengthMm) {
    if (lengthMm >= 600.0) return truncated(lengthMm * kLongMultiplier + 208.0);
    if (lengthMm >= 300.0) return truncated(lengthMm * kMiddleMultiplier + 170.0);
    return truncated(lengthMm * kShortMultiplier + 528.0);
}

// The long segment's formula at every length: 300 mm gives 657 here, but 1068 from
// calcLengthTiming.
int FieldCatalogue::calcExtendedTiming(double lengthMm) { return truncated(lengthMm * kLongMultiplier + 208.0); }

int FieldCatalogue::calcOffsetCounts(double offsetMm, double resolutionMm, unsigned char multiplierCode) {
    // Truncation comes before the shift, so the fraction is lost before it could be multiplied:
    // 12.7 mm at 0.5 mm is 25 counts, and code 0x80 makes that 100, not 101. The shift runs on
    // unsigned values, so that negative counts have a defined result.
    int counts = truncated(offsetMm / resolutionMm);
    switch (multiplierCode) {
    case 0x40: return static_cast<int>(static_cast<unsigned>(counts) << 1);
    case 0x80: return static_cast<int>(static_cast<unsigned>(counts) << 2);
    case 0xC0: return static_cast<int>(static_cast<unsigned>(counts) << 3);
    default: return counts;
    }
}

double FieldCatalogue::countsToLength(int counts, double resolutionMm) { return counts * resolutionMm; }

std::optional<int> FieldCatalogue::truncatedToInt(double value) {
    double whole = std::trunc(value);
    // Written as a negated range test because every comparison with NaN is false, which sends NaN
    // to nullopt as well.
    if (!(whole >= static_cast<double>(INT_MIN) && whole <= static_cast<double>(INT_MAX))) return std::nullopt;
    return static_cast<int>(whole);
}

bool FieldCatalogue::offsetFits(double offsetMm, double resolutionMm, unsigned char multiplierCode) {
    double counts = std::trunc(offsetMm / resolutionMm);
    int shift = multiplierCode == 0x40 ? 1 : multiplierCode == 0x80 ? 2 : multiplierCode == 0xC0 ? 3 : 0;
    // Multiplied as a double, so a large value cannot wrap around and seem to fit. With code 0x80,
    // 2097151 counts become 8388604 and fit, while 2097152 become 8388608 and do not.
    double written = counts * (1 << shift);
    return written >= -8388608.0 && written < 8388608.0;  // 24-bit two's complement; NaN fails too
}

}  // namespace veltrano
