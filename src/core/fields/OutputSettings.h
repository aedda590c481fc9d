#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veltrano {

// What the output set-up fields mean: word length, code, direction, measurement mode,
// resolution and error skip count ('D', 'A'), and for type 2 the measurement set-up ('K').
struct OutputChoices {
    int dataBits = 24;           // 24 or 25
    bool gray = false;           // Gray code instead of binary
    bool reverse = false;        // counting from the far end
    bool synchronous = false;    // measuring on the SSI clock (flag 0x08), not on its own
    int resolutionUm = 5;        // one of kResolutionsUm
    int errorSkip = 0;           // 0 to 255
    int extension = 0;           // type 2: 0 none, 1 parity, 2 temperature
    int measurement = 0;         // type 2: 0 position, 1 differential, 2 velocity
    int magnets = 1;             // type 2: two with the differential measurement, else one

    bool operator==(const OutputChoices&) const = default;
};

// The output set-up of one sensor as read, and the data texts that write new choices: the
// window's output page and the command line's get and set share it, so both check and encode
// a change the same way. The scale factor 'S' and offset 'N' derive from the gradient, the
// offset and the resolution read, never from values not read.
class OutputSettings {
public:
    static const std::vector<int>& resolutionsUm();

    explicit OutputSettings(int sensorType) : sensorType_(sensorType) {}
    int sensorType() const { return sensorType_; }

    // One reply of the read fields (FieldCatalogue::outputReadFields), in any order.
    void decode(char field, const std::string& reply);
    // Every value the written fields derive from was read.
    bool complete() const;
    const OutputChoices& read() const { return read_; }
    double offsetMm() const { return offsetMm_; }
    double lengthMm() const { return lengthMm_; }
    double gradient() const { return gradient_; }
    unsigned char multiplierBits() const { return multiplierBits_; }

    // The first rule a choice breaks, as its message: 181 a value no choice offers (a word
    // length or resolution read that this program does not set), 302 the error skip count, 182 a
    // resolution this type lacks, 183 a mode it lacks, 242 reverse with synchronous; 0 none.
    int check(const OutputChoices& wanted) const;
    // A change of direction counts from the other end: it needs a new zero offset.
    bool needsNewOffset(const OutputChoices& wanted) const { return wanted.reverse != read_.reverse; }
    // Whether the offset ('N') that `wanted` with `newOffsetMm` writes fits its 24 bits; the
    // offset in mm that did not fit otherwise.
    std::optional<double> offsetThatDoesNotFit(const OutputChoices& wanted, std::optional<double> newOffsetMm) const;
    // Choices the user confirms first: parity switched on, the measurement mode changed.
    bool switchesParityOn(const OutputChoices& wanted) const { return !parityRead_ && wanted.extension == 1; }
    bool changesToSynchronous(const OutputChoices& wanted) const { return !read_.synchronous && wanted.synchronous; }

    // The data text a write of `field` (FieldCatalogue::outputWriteFields) sends.
    std::string encode(char field, const OutputChoices& wanted, std::optional<double> newOffsetMm) const;
    // What was written and stored is now what the sensor holds.
    void written(const OutputChoices& wanted, std::optional<double> newOffsetMm);

private:
    int offsetCountsFor(const OutputChoices& wanted, std::optional<double> newOffsetMm) const;

    int sensorType_;
    OutputChoices read_;
    bool dRead_ = false, aRead_ = false, uRead_ = false, nRead_ = false, lRead_ = false;
    bool parityRead_ = false;
    unsigned char multiplierBits_ = 0;
    double gradient_ = 0.0;
    double offsetMm_ = 0.0;
    double lengthMm_ = 0.0;
    int offsetCountsRead_ = 0;
};

}  // namespace veltrano
