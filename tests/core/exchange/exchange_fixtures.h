#pragma once

// Shared helpers of the exchange tests: fixture files and fixed times.

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/base/iso_time.h"
#include "core/document/model.h"
#include "core/document/model_json.h"

namespace geno::exchange::test {

inline std::string readFixture(const std::string& name) {
  std::ifstream in(std::string(GENOGRAMME_FIXTURES) + "/exchange/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline doc::DossierRecord fixtureRecord(const std::string& name) {
  return *doc::recordFromJson(doc::Json::parse(readFixture(name)));
}

// The genogram of a record, as stored.
inline doc::Document documentOf(const doc::DossierRecord& record) {
  return {record.nodes, record.edges, record.nextId.value_or(2), record.ordreDisposition};
}

// 2026-03-05T14:07:09.042Z
inline TimePoint fixedNow() {
  using namespace std::chrono;
  return sys_days{year{2026} / 3 / 5} + hours{14} + minutes{7} + seconds{9} + milliseconds{42};
}

}  // namespace geno::exchange::test
