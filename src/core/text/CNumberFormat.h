#pragma once

namespace veltrano {

// While an object of this class lives, the C library formats numbers on this thread in the C
// form (a point as decimal separator) whatever locale the process runs in: the window program
// takes the desktop's locale, and numbers on the wire, in files and in settings must not.
class CNumberFormat {
public:
    CNumberFormat();
    ~CNumberFormat();
    CNumberFormat(const CNumberFormat&) = delete;
    CNumberFormat& operator=(const CNumberFormat&) = delete;

private:
    void* previous_;
};

}  // namespace veltrano
