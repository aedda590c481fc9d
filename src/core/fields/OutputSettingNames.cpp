/*
 * Translates between NAME=VALUE words and the output settings in both directions. change and
 * syntaxProblem share applyOne, which splits one assignment, checks its value and stores it in a
 * Change; describe goes the other way through the same word tables. Functions that can refuse
 * return the reason as text, and an empty optional means success.
 */
#include "OutputSettingNames.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "../text/CNumberFormat.h"

namespace veltrano {

namespace {

struct Word {
    const char* text;
    int value;
};

const std::vector<Word> kCodes = {{"binary", 0}, {"gray", 1}};
const std::vector<Word> kDirections = {{"forward", 0}, {"reverse", 1}};
const std::vector<Word> kModes = {{"async", 0}, {"sync", 1}};
const std::vector<Word> kExtensions = {{"none", 0}, {"parity", 1}, {"temperature", 2}};
const std::vector<Word> kMeasurements = {{"position", 0}, {"differential", 1}, {"velocity", 2}};

// Builds the choice for a refusal: two words give "binary or gray", three give "none, parity or
// temperature".
std::string wordsOf(const std::vector<Word>& words) {
    std::string listed;
    for (size_t i = 0; i < words.size(); ++i)
        listed += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + std::string(words[i].text);
    return listed;
}

// The match is exact, so "Gray" is not accepted for "gray".
std::optional<int> wordValue(const std::vector<Word>& words, const std::string& text) {
    for (const Word& word : words)
        if (text == word.text) return word.value;
    return std::nullopt;
}

const char* wordText(const std::vector<Word>& words, int value) {
    for (const Word& word : words)
        if (value == word.value) return word.text;
    return "?";
}

// A plain decimal number with a point: no exponent, no hex, no "inf" or "nan", whatever the locale.
std::optional<double> decimal(const std::string& text) {
    if (text.empty() || text.size() > 16 || text.find_first_not_of("+-.0123456789") != std::string::npos) return std::nullopt;
    // std::from_chars takes a minus sign but no leading plus, so the plus is stepped over.
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    double value = 0;
    auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    // The whole text must be used up: "1.2.3" parses as 1.2 with a rest left over and is refused.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int> resolutionUm(const std::string& text) {
    auto millimetres = decimal(text);
    if (!millimetres) return std::nullopt;
    double micrometres = *millimetres * 1000.0;
    // Compares with a small tolerance, as a decimal such as 0.005 has no exact binary form and its
    // product with 1000 need not be a whole number. The offered integer is returned, not the
    // computed value.
    for (int offered : OutputSettings::resolutionsUm())
        if (std::fabs(micrometres - offered) < 1e-6) return offered;
    return std::nullopt;
}

std::string resolutionsListed() {
    std::string listed;
    for (int micrometres : {1, 2, 5, 10, 20, 50, 100}) listed += (listed.empty() ? "" : ", ") + OutputSettingNames::millimetres(micrometres);
    return listed;
}

bool typeTwoOnly(const std::string& name) { return name == "extension" || name == "measurement"; }

// Applies one NAME=VALUE to `change`; the reason when it cannot be.
std::optional<std::string> applyOne(const std::string& assignment, OutputSettingNames::Change* change) {
    // An assignment splits at the first equals sign, so further ones belong to the value; one in
    // front would leave the name empty.
    size_t equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0)
        return "\"" + assignment + "\" is no setting: write NAME=VALUE, for example bits=25 (names: " +
               OutputSettingNames::names(2) + ")";
    std::string name = assignment.substr(0, equals);
    std::string value = assignment.substr(equals + 1);
    OutputChoices& choices = change->choices;
    auto refuse = [&](const std::string& takes) -> std::optional<std::string> {
        return name + "=" + value + ": " + name + " takes " + takes;
    };
    // Stores the number of a known word; on a refusal the target keeps its old value.
    auto word = [&](const std::vector<Word>& words, int* target) -> std::optional<std::string> {
        auto found = wordValue(words, value);
        if (!found) return refuse(wordsOf(words));
        *target = *found;
        return std::nullopt;
    };
    // The same for settings held as bool: it goes through an int because word writes one.
    auto flag = [&](const std::vector<Word>& words, bool* target) -> std::optional<std::string> {
        int found = 0;
        if (auto problem = word(words, &found)) return problem;
        *target = found != 0;
        return std::nullopt;
    };
    if (name == "bits") {
        // Compared as text, so spellings such as "025" or "25.0" are refused.
        if (value != "24" && value != "25") return refuse("24 or 25");
        choices.dataBits = value == "24" ? 24 : 25;
        return std::nullopt;
    }
    if (name == "code") return flag(kCodes, &choices.gray);
    if (name == "direction") return flag(kDirections, &choices.reverse);
    if (name == "mode") return flag(kModes, &choices.synchronous);
    if (name == "extension") return word(kExtensions, &choices.extension);
    if (name == "measurement") {
        // The magnet count follows from the measurement and is set along with it: "differential"
        // gives 2, "position" and "velocity" give 1.
        if (auto problem = word(kMeasurements, &choices.measurement)) return problem;
        choices.magnets = choices.measurement == 1 ? 2 : 1;  // the differential measurement needs both magnets
        return std::nullopt;
    }
    if (name == "resolution") {
        auto micrometres = resolutionUm(value);
        if (!micrometres) return refuse("a resolution in mm: " + resolutionsListed());
        choices.resolutionUm = *micrometres;
        return std::nullopt;
    }
    if (name == "skip") {
        // The length and digit tests come before std::stoi, so it gets one to three digits and
        // cannot throw; "007" is accepted as 7, and "256" is refused.
        if (value.empty() || value.size() > 3 || value.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(value) > 255)
            return refuse("a whole number from 0 to 255");
        choices.errorSkip = std::stoi(value);
        return std::nullopt;
    }
    if (name == "offset") {
        auto millimetres = decimal(value);
        if (!millimetres) return refuse("the zero offset in mm, with a point: for example 12.5");
        // The offset is kept beside the choices as an optional, so a Change shows whether an
        // offset was given at all.
        change->offsetMm = *millimetres;
        return std::nullopt;
    }
    return "unknown setting \"" + name + "\" (names: " + OutputSettingNames::names(2) + ")";
}

}  // namespace

std::string OutputSettingNames::names(int sensorType) {
    return sensorType == 2 ? "bits, code, direction, resolution, mode, skip, offset, extension, measurement"
                           : "bits, code, direction, resolution, mode, skip, offset";
}

std::string OutputSettingNames::millimetres(int micrometres) {
    char text[24];
    // Integer arithmetic avoids rounding: 5 gives "0.005", 100 gives "0.100" and then "0.1".
    std::snprintf(text, sizeof text, "%d.%03d", micrometres / 1000, micrometres % 1000);
    std::string trimmed = text;
    while (trimmed.back() == '0') trimmed.pop_back();
    // The point stops the zero trimming, so that 10000 goes from "10.000" to "10." and then to
    // "10", not to "1".
    if (trimmed.back() == '.') trimmed.pop_back();
    return trimmed;
}

std::optional<std::string> OutputSettingNames::syntaxProblem(const std::string& assignment) {
    // The result is thrown away; only the reason counts. The sensor type is not considered here,
    // so "extension=parity" passes, and change tests the type later.
    Change scratch;
    return applyOne(assignment, &scratch);
}

std::optional<std::string> OutputSettingNames::change(const std::vector<std::string>& assignments, int sensorType,
                                                      const OutputChoices& read, Change* result) {
    // Works on a copy that starts from the values read, so settings not mentioned keep their
    // state, and the caller's result stays untouched unless every assignment succeeds. When a name
    // comes twice, the later one wins.
    Change change{read, std::nullopt};
    for (const std::string& assignment : assignments) {
        if (auto problem = applyOne(assignment, &change)) return problem;
        std::string name = assignment.substr(0, assignment.find('='));
        // Comes after applyOne, so a malformed value is reported before a setting the sensor
        // lacks.
        if (typeTwoOnly(name) && sensorType != 2)
            return name + ": a type " + std::to_string(sensorType) + " sensor has no such setting (it has " +
                   names(sensorType) + ")";
    }
    *result = change;
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> OutputSettingNames::describe(const OutputSettings& settings) {
    const OutputChoices& read = settings.read();
    char offset[40];
    {
        // Lives only for this block, around the one snprintf that must write a point in the offset
        // whatever the locale.
        CNumberFormat pointAsSeparator;
        std::snprintf(offset, sizeof offset, "%.3f", settings.offsetMm());
    }
    std::vector<std::pair<std::string, std::string>> described = {
        {"bits", std::to_string(read.dataBits)},
        {"code", wordText(kCodes, read.gray)},
        {"direction", wordText(kDirections, read.reverse)},
        {"resolution", millimetres(read.resolutionUm)},
        {"mode", wordText(kModes, read.synchronous)},
        {"skip", std::to_string(read.errorSkip)},
        {"offset", offset},
    };
    // These two names are listed only for the type that change accepts them for, so each described
    // name can be set again.
    if (settings.sensorType() == 2) {
        described.emplace_back("extension", wordText(kExtensions, read.extension));
        described.emplace_back("measurement", wordText(kMeasurements, read.measurement));
    }
    return described;
}

}  // namespace veltrano
