/*
 * Guards and performs the host's file access. Writing passes through the extension check before
 * the atomic writer sees the path, while reading is split in two: chosenFile measures the file at
 * once and returns a function that opens and reads it later. Failures take different forms:
 * writeTextFile returns a text, pathExists returns false, and the deferred read throws.
 */
#include "platform/host/host_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/base/utf16.h"
#include "platform/host/atomic_file.h"

namespace geno::platform {
namespace {

constexpr std::array<std::string_view, 4> kAllowed = {"txt", "svg", "csv", "json"};

// Invalid bytes come back from the round trip as U+FFFD, so only valid
// UTF-8 survives it unchanged.
bool isValidUtf8(std::string_view text) { return toUtf8(toUtf16(text)) == text; }

}  // namespace

bool isWritableTextPath(std::string_view path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const std::size_t dot = name.rfind('.');
  // A leading dot marks a hidden name, not an extension: ".json" is refused, "a.json" has its dot
  // at 1 and goes on.
  if (dot == std::string::npos || dot == 0) return false;
  std::string extension = name.substr(dot + 1);
  if (!isValidUtf8(extension)) return false;
  // Only ASCII letters are folded, so the result does not depend on the locale: "JSON" becomes
  // "json".
  std::ranges::transform(extension, extension.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return std::ranges::find(kAllowed, extension) != kAllowed.end();
}

std::optional<std::string> writeTextFile(std::string_view path, std::string_view content) {
  if (!isWritableTextPath(path)) return std::string(kExtensionRefused);
  return writeFileAtomically(std::filesystem::path(path), content);
}

bool pathExists(std::string_view path) noexcept {
  struct stat info {};
  // The view need not end in a null character, hence the copy for stat. Links are followed, so one
  // whose target is gone counts as absent.
  return !path.empty() && ::stat(std::string(path).c_str(), &info) == 0;
}

std::string joinPath(std::string_view folder, std::string_view fileName) {
  return (std::filesystem::path(folder) / std::filesystem::path(fileName)).string();
}

exchange::ChosenFile chosenFile(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(std::filesystem::path(path), error);
  // The path is captured by value because the reader may run after the caller's string is gone.
  return {error ? 0 : static_cast<std::uint64_t>(size), [path] {
            std::ifstream in(std::filesystem::path(path), std::ios::binary);
            if (!in) throw std::runtime_error("lecture impossible : " + path);
            // Never more than the import size limit, whatever the size said
            // before: a file that grew, or a device that gives no size.
            std::string content;
            std::array<char, 64 * 1024> block{};
            // The last block is usually short: read then fails at end of file but gcount still
            // holds bytes. A 100 KiB file gives 65536 bytes, then 36864 with a failed read, then
            // 0, which ends the loop.
            while (in.read(block.data(), block.size()) || in.gcount() > 0) {
              content.append(block.data(), static_cast<std::size_t>(in.gcount()));
              // Tested after each block, so content of exactly the limit passes and memory exceeds
              // it by at most one block.
              if (content.size() > exchange::limits::kImportBytes)
                throw std::runtime_error("fichier trop volumineux : " + path);
            }
            if (in.bad()) throw std::runtime_error("lecture impossible : " + path);
            return content;
          }};
}

}  // namespace geno::platform
