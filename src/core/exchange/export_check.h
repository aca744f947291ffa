#pragma once

// A genogram file is worth writing only when this program can read it back.
// Import and restore hold every file to fixed limits; the editor keeps each
// field within them while it is typed, and this is the last check before an
// export or a backup file is written. A dossier saved before the fields were
// held may still carry a text past its limit: the check names the person or
// line and the field, so that the practitioner can shorten it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/document/model.h"

namespace geno::exchange {

struct LimitBreach {
  std::string message;                // in the current language, for an alert or the badge
  std::optional<std::string> nodeId;  // the person whose field it is
  std::optional<std::string> edgeId;  // the line whose field it is
};

// The first part of the document that a genogram file could not carry: too
// many nodes or lines, or a text longer than its field may be ("Marie
// Dupont — Notes cliniques : 20 512 caractères pour 20 000 au plus.").
// Nothing when the document is within every limit.
std::optional<LimitBreach> firstLimitBreach(const doc::Document& document);

// Why a file holding the plain export text `exportText` of `document`,
// written as `fileBytes` bytes (sealed or not), would be refused by import
// and restore: the breach named in the document, else the import
// validation's own verdict on the text, else the file's size. Nothing when
// the file may be written.
std::optional<LimitBreach> unreadableExport(const doc::Document& document, std::string_view exportText,
                                            std::uint64_t fileBytes);

}  // namespace geno::exchange
