// Arbitrary bytes through the road of an imported genogram file: exact
// parsing, checksum, validation, the reading of a validated record through
// the normalisers, then the export of the result and its events file. Never crash, never hang;
// and what the program writes must read back to the same value with a
// matching checksum.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/exchange/events_file.h"
#include "core/exchange/file_flows.h"
#include "core/exchange/file_vault.h"
#include "core/exchange/genogram_file.h"
#include "core/exchange/json_text.h"

using namespace geno::exchange;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto document = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document) return 0;
  const JsonValue record = document->root();

  // The compact text is what the checksum hashes: it must read back as itself.
  const std::string compact = compactText(record);
  const auto reread = parseJson(compact);
  require(reread && compactText(reread->root()) == compact);
  (void)checksumStatus(record);
  (void)newerVersionOf(record);
  (void)isEncryptedWrapper(record);

  if (validateGenogram(record)) return 0;
  require(prettyText(parseJson(prettyText(record))->root()) == prettyText(record));

  const geno::doc::Document genogram = genogramOfFile(record, 1);
  const auto exported = parseJson(buildExportText("patient-1", {}, genogram, geno::TimePoint{}));
  require(exported && checksumStatus(exported->root()) == ChecksumStatus::kOk);

  // The events of what was read, every one checked, written as a file.
  const auto events = collectDossierEvents(genogram.nodes, genogram.edges);
  std::set<std::string> checked;
  for (const DossierEvent& event : events) checked.insert(event.cle);
  require(parseJson(eventsFileText(buildEventsFile(events, checked, {}))).has_value());
  return 0;
}
