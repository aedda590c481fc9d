/*
 * Texts and messages go straight through, while a lost link just sets the atomic flag that
 * linkLost() returns.
 */
#include "CliHost.h"

#include "core/files/StringCatalogue.h"

namespace veltrano::cli {

std::string CliHost::catalogueText(int id) { return StringCatalogue::english().text(id).value_or(""); }

void CliHost::showMessage(const std::string& text) { err_ << "veltrano-cli: " << text << std::endl; }

void CliHost::postCommLost() { linkLost_ = true; }

}  // namespace veltrano::cli
