// Build step: checks the French and English catalogues and turns them into a
// C++ table, so that the program carries its texts and a faulty catalogue
// stops the build with a message naming the fault.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/i18n/catalogue_rules.h"

namespace {

std::optional<std::string> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// A C++ string literal holding exactly these bytes.
std::string literal(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\' || c == '?') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: embed_catalogue OUT.cpp fr.json en.json\n";
    return 2;
  }
  geno::i18n::FlatCatalogue catalogues[2];
  for (int i = 0; i < 2; ++i) {
    const char* path = argv[2 + i];
    const auto text = readFile(path);
    if (!text) {
      std::cerr << path << ": cannot be read\n";
      return 1;
    }
    std::string error;
    auto parsed = geno::i18n::parseCatalogue(*text, error);
    if (!parsed) {
      std::cerr << path << ": " << error << "\n";
      return 1;
    }
    catalogues[i] = std::move(*parsed);
  }
  const auto problems = geno::i18n::catalogueProblems(catalogues[0], catalogues[1]);
  if (!problems.empty()) {
    std::cerr << "The message catalogues are not consistent:\n";
    for (const auto& p : problems) std::cerr << "  " << p << "\n";
    return 1;
  }

  std::ostringstream out;
  out << "// Generated from resources/catalogue by embed_catalogue. Do not edit.\n"
      << "#include \"core/i18n/catalogue.h\"\n\nnamespace geno::i18n {\nnamespace {\n"
      << "constexpr CatalogueEntry kEntries[] = {\n";
  for (const auto& [key, fr] : catalogues[0]) {
    out << "    {" << literal(key) << ", " << literal(fr) << ", " << literal(catalogues[1].at(key)) << "},\n";
  }
  out << "};\n}  // namespace\n\nstd::span<const CatalogueEntry> builtInCatalogue() { return kEntries; }\n\n"
      << "}  // namespace geno::i18n\n";

  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file) {
    std::cerr << argv[1] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
