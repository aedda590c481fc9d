#pragma once

#include <string>

namespace veltrano {

// Text put into an HTML page: what a sensor or a file says must never become markup.
class HtmlText {
public:
    // & < > " and ' as entities.
    static std::string escaped(const std::string& text);
};

}  // namespace veltrano
