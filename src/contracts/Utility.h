#pragma once

namespace veltrano::Utility {

// Deletes every element of an array of owned objects and empties it.
template <typename Array>
void freeCObArray(Array* array) {
    if (!array) return;
    for (auto* element : *array) delete element;
    array->clear();
}

}  // namespace veltrano::Utility
