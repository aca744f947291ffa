#pragma once

// The host's two file commands and its path joining, with the rules the
// interface relies on. "ecrire_fichier_texte" writes only text files of the
// kinds the program produces; it writes atomically (temporary file in the
// same folder, then rename), so a crash or a full disk never leaves half a
// file where a good one was.

#include <optional>
#include <string>
#include <string_view>

#include "core/exchange/file_flows.h"

namespace geno::platform {

// The exact refusal of a path whose extension is not allowed.
inline constexpr std::string_view kExtensionRefused = "chemin refusé : extension non autorisée à l'écriture";

// Whether "ecrire_fichier_texte" may write this path: the extension of its
// last component (after the last dot; a name with no dot or only a leading
// one has none) is txt, svg, csv or json in any letter case.
bool isWritableTextPath(std::string_view path);

// "ecrire_fichier_texte": nothing on success, otherwise the refusal text or
// the operating system's description of the failure. The folder must exist.
std::optional<std::string> writeTextFile(std::string_view path, std::string_view content);

// "chemin_existe": true when the file system can describe the path (an
// existing file or folder that can be examined), false on any error.
bool pathExists(std::string_view path) noexcept;

// A file the person chose in a file dialog, for the import and restore
// flows: its size now (0 when it cannot be examined), its content read only
// when the flow asks for it, and never past the import size limit.
exchange::ChosenFile chosenFile(const std::string& path);

// A folder path and a file name joined with the system's separator.
std::string joinPath(std::string_view folder, std::string_view fileName);

}  // namespace geno::platform
