/*
 * Holds one sensor's output set-up as read and turns wanted choices back into the data texts that
 * write them. decode() fills the state reply by reply and complete() tells when enough has
 * arrived. check() and offsetThatDoesNotFit() then judge a change, encode() builds the text for
 * one field, and written() makes the change the new state. encode() mixes the choices with values
 * kept from the replies, so it needs them decoded first. written() belongs after the last
 * encode(), because it replaces the resolution and offset that encode() compares with.
 */
#include "OutputSettings.h"

#include <algorithm>

#include "../text/HexValue.h"
#include "FieldCatalogue.h"
#include "FieldCodec.h"

namespace veltrano {

const std::vector<int>& OutputSettings::resolutionsUm() {
    static const std::vector<int> resolutions = {5, 10, 50, 100, 20, 2, 1};
    return resolutions;
}

void OutputSettings::decode(char field, const std::string& reply) {
    switch (field) {
    case 'D': {
        FieldCodec::DataFormat format = FieldCodec::decodeDataFormat(reply);
        read_.dataBits = static_cast<int>(format.dataBits);
        read_.gray = (format.flags & 0x02) != 0;
        read_.reverse = (format.flags & 0x01) != 0;
        read_.synchronous = (format.flags & 0x08) != 0;
        // No choice covers these two bits, so they are kept unshifted for encode() to put back
        // into the flags and for the offset calculations.
        multiplierBits_ = static_cast<unsigned char>(format.flags & 0xC0);
        read_.errorSkip = static_cast<int>(hexToValue(format.errorSkipText));
        dRead_ = true;
        break;
    }
    case 'A':
        read_.resolutionUm = static_cast<int>(FieldCodec::atoi(reply));
        aRead_ = true;
        break;
    case 'U':
        gradient_ = FieldCodec::atoi(reply) * 0.01;
        uRead_ = true;
        break;
    case 'N':
        // Kept as a count because its length depends on the resolution, which may not have arrived
        // yet.
        offsetCountsRead_ = FieldCodec::decodeOffsetCounts(reply);
        nRead_ = true;
        break;
    case 'L':
        lengthMm_ = FieldCodec::lengthMm(reply);
        lRead_ = true;
        break;
    case 'K': {
        // The start is capped at the reply's size because substr throws beyond it. The extension
        // is in characters 0 and 1, the mode in 2 and 3: "0101" gives extension 1 and measurement
        // 1, hence two magnets. A value outside 0 to 2 leaves the earlier choice standing.
        int mode = static_cast<int>(FieldCodec::atoi(reply.substr(std::min<size_t>(2, reply.size()), 2)));
        int extension = static_cast<int>(FieldCodec::atoi(reply.substr(0, 2)));
        if (mode >= 0 && mode <= 2) read_.measurement = mode;
        read_.magnets = read_.measurement == 1 ? 2 : 1;
        if (extension >= 0 && extension <= 2) read_.extension = extension;
        parityRead_ = extension == 1;
        break;
    }
    default: break;
    }
    // The offset in mm follows the resolution, whichever of the two came first.
    if (nRead_ && aRead_ && (field == 'N' || field == 'A'))
        offsetMm_ = FieldCatalogue::countsToLength(offsetCountsRead_, read_.resolutionUm * 0.001);
}

// 'K' is not waited for; without it the extension, measurement and magnets keep their defaults.
bool OutputSettings::complete() const { return dRead_ && aRead_ && uRead_ && nRead_ && lRead_; }

int OutputSettings::check(const OutputChoices& wanted) const {
    const auto& resolutions = resolutionsUm();
    bool offered = (wanted.dataBits == 24 || wanted.dataBits == 25) &&
                   std::find(resolutions.begin(), resolutions.end(), wanted.resolutionUm) != resolutions.end() &&
                   wanted.extension >= 0 && wanted.extension <= 2 && wanted.measurement >= 0 && wanted.measurement <= 2;
    if (!offered) return 181;
    if (wanted.errorSkip < 0 || wanted.errorSkip > 255) return 302;
    if (sensorType_ == 0) {
        // 5, 2 and 1 pass the list above but stop here, so default choices (5 µm) give 182 for a
        // type 0 sensor.
        if (wanted.resolutionUm < 10) return 182;
        if (wanted.synchronous) return 183;
    }
    if (wanted.reverse && wanted.synchronous) return 242;
    return 0;
}

// Unchanged offset and resolution: the count read, not a truncated round trip through mm.
int OutputSettings::offsetCountsFor(const OutputChoices& wanted, std::optional<double> newOffsetMm) const {
    if (!newOffsetMm && wanted.resolutionUm == read_.resolutionUm) return offsetCountsRead_;
    // At a new resolution the length stays and the count changes. A change of direction alone does
    // not get this far; needsNewOffset() is how a caller learns that it must supply an offset.
    return FieldCatalogue::calcOffsetCounts(newOffsetMm.value_or(offsetMm_), wanted.resolutionUm * 0.001, multiplierBits_);
}

std::optional<double> OutputSettings::offsetThatDoesNotFit(const OutputChoices& wanted,
                                                           std::optional<double> newOffsetMm) const {
    // Must stay the same condition as in offsetCountsFor(), or the check would judge another count
    // than the one encode() writes.
    if (!newOffsetMm && wanted.resolutionUm == read_.resolutionUm) return std::nullopt;  // goes back as it was
    double millimetres = newOffsetMm.value_or(offsetMm_);
    if (FieldCatalogue::offsetFits(millimetres, wanted.resolutionUm * 0.001, multiplierBits_)) return std::nullopt;
    return millimetres;
}

std::string OutputSettings::encode(char field, const OutputChoices& wanted, std::optional<double> newOffsetMm) const {
    switch (field) {
    case 'D': {
        // Gray with synchronous and multiplier bits 0x40 gives 0x02 | 0x08 | 0x40 = 0x4A.
        unsigned flags = (wanted.gray ? 0x02u : 0u) | (wanted.reverse ? 0x01u : 0u) | (wanted.synchronous ? 0x08u : 0u) |
                         multiplierBits_;
        return FieldCodec::encodeDataFormat(flags, static_cast<unsigned>(wanted.errorSkip),
                                            static_cast<unsigned>(wanted.dataBits));
    }
    case 'A': return FieldCodec::encodeResolution(wanted.resolutionUm);
    // The scale factor depends on the wanted resolution, so a change of 'A' needs a new 'S' as
    // well.
    case 'S': return FieldCodec::encodeScaleFactor(FieldCatalogue::calcScaleFactor(gradient_, wanted.resolutionUm * 0.001));
    case 'N': return FieldCodec::encodeOffsetCounts(offsetCountsFor(wanted, newOffsetMm));
    case 'K': return FieldCodec::encodeMeasurementSetup(wanted.extension, wanted.measurement, wanted.magnets);
    default: return {};
    }
}

void OutputSettings::written(const OutputChoices& wanted, std::optional<double> newOffsetMm) {
    // Comes before read_ is replaced: offsetCountsFor() compares the wanted resolution with the
    // old one, and would otherwise keep the old count after a change of resolution.
    offsetCountsRead_ = offsetCountsFor(wanted, newOffsetMm);
    if (newOffsetMm) offsetMm_ = *newOffsetMm;
    // Stays set once parity has been written, so switching it off and on again does not count as
    // switchesParityOn() until another 'K' reply sets it afresh.
    parityRead_ = parityRead_ || wanted.extension == 1;
    read_ = wanted;
}

}  // namespace veltrano
