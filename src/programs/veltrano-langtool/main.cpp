// veltrano-langtool: checks a language's catalogue source against the English one and
// writes the catalogue file the program loads. Every id must be there, and every text must
// carry the same placeholders in the same order, or the program would format it wrongly.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/StringCatalogue.h"

namespace {

// The conversion letters of a text's placeholders, in order ("%02X" counts as X).
std::string placeholders(const std::string& text) {
    std::string kinds;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            i = j;
            continue;
        }
        while (j < text.size() && std::string("-+ #0123456789.lh").find(text[j]) != std::string::npos) ++j;
        if (j < text.size()) kinds += text[j];
        i = j;
    }
    return kinds;
}

bool readFile(const std::string& path, std::string* content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    *content = buffer.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: veltrano-langtool ENGLISH_SOURCE LANGUAGE_SOURCE OUTPUT\n";
        return 2;
    }
    std::string englishText, languageText, error;
    if (!readFile(argv[1], &englishText) || !readFile(argv[2], &languageText)) {
        std::cerr << "veltrano-langtool: cannot read " << argv[1] << " or " << argv[2] << "\n";
        return 1;
    }
    veltrano::StringCatalogue english, language;
    if (!english.parse(englishText, &error) || !language.parse(languageText, &error)) {
        std::cerr << "veltrano-langtool: " << error << "\n";
        return 1;
    }
    int faults = 0;
    for (int id = 100; id <= 499; ++id) {
        auto reference = english.text(id);
        if (!reference) continue;
        auto translated = language.text(id);
        if (!translated) {
            std::cerr << argv[2] << ": id " << id << " is missing\n";
            ++faults;
        } else if (placeholders(*translated) != placeholders(*reference)) {
            std::cerr << argv[2] << ": id " << id << " has placeholders \"" << placeholders(*translated)
                      << "\", the English text \"" << placeholders(*reference) << "\"\n";
            ++faults;
        }
    }
    if (faults) return 1;
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << languageText;
    return out.good() ? 0 : 1;
}
