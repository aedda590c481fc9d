/*
 * Stores ids with their arguments and looks the texts up only in format, so the caller's lookup
 * decides the language at that moment.
 */
#include "CatalogueMessage.h"

namespace veltrano {

CatalogueMessage& CatalogueMessage::add(int id, std::vector<FormatArg> args) {
    parts_.push_back({id, std::move(args)});
    return *this;
}

std::string CatalogueMessage::format(const Text& text, const std::string& separator) const {
    std::string shown;
    for (const auto& part : parts_) {
        // Parts that come out empty at the start leave no separator before the first visible one.
        if (!shown.empty()) shown += separator;
        shown += TextFormat::format(text(part.id), part.args);
    }
    return shown;
}

}  // namespace veltrano
