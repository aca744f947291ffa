// The vault and the dossier store at the sizes the program meets:
// unlocking (one key derivation at 600,000 rounds), sealing and opening a
// 2,000-node dossier, saving it, and listing 500 sealed dossiers.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "platform/store/dossier_store.h"
#include "platform/store/local_store.h"
#include "platform/vault/vault.h"

namespace {

using geno::platform::Json;

// A dossier record with `persons` persons (each with an identity, a note
// and a life event), a union node per two persons, and their edges.
Json dossierRecord(int persons, const std::string& id) {
  Json nodes = Json::array();
  Json edges = Json::array();
  for (int i = 0; i < persons; ++i) {
    // Braces whose pairs all begin with a string become JSON objects, so the one-entry lists use
    // Json::array to stay arrays. Positions fill rows of 40: i = 45 gives x = 5 * 160 = 800 and y
    // = 1 * 180 = 180. The death date and isDeceased share the test i % 3 == 0 so that they agree.
    nodes.push_back({{"id", "p" + std::to_string(i)},
                     {"type", "genogram"},
                     {"position", {{"x", (i % 40) * 160}, {"y", (i / 40) * 180}}},
                     {"data",
                      {{"metadata",
                        {{"identity",
                          {{"firstName", "Prénom" + std::to_string(i)},
                           {"lastName", "Nom de famille"},
                           {"birthDate", "vers " + std::to_string(1900 + i % 120)},
                           {"deathDate", i % 3 == 0 ? "2001" : ""},
                           {"gender", i % 2 ? "homme" : "femme"},
                           {"isDeceased", i % 3 == 0},
                           {"clinical", Json::array({"depression"})}}},
                         {"isPatient", i == 0},
                         {"clinicalNotes", "Observation clinique n°" + std::to_string(i) + " — suivi régulier."},
                         {"timeline", Json::array({{{"id", "t" + std::to_string(i)},
                                                    {"date", "2010"},
                                                    {"type", "demenagement"},
                                                    {"note", "Déménagement"}}})}}}}}});
    // An odd i closes the pair (i - 1, i), and the union and its edges reuse that number under
    // their own prefixes, which keeps ids distinct. For i = 3, c3 joins p2 to u3 and f3 joins u3
    // to p4, who belongs to the next pair.
    if (i % 2 == 1) {
      const std::string unionId = "u" + std::to_string(i);
      nodes.push_back(
          {{"id", unionId}, {"type", "union"}, {"position", {{"x", 0}, {"y", 0}}}, {"data", Json::object()}});
      edges.push_back({{"id", "c" + std::to_string(i)},
                       {"source", "p" + std::to_string(i - 1)},
                       {"target", unionId},
                       {"data", {{"structuralType", "mariage"}}}});
      edges.push_back({{"id", "f" + std::to_string(i)},
                       {"source", unionId},
                       {"target", "p" + std::to_string(i + 1)},
                       {"data", {{"structuralType", "filiation"}}}});
    }
  }
  // nextId stays above the numbers given to persons and unions: 30 persons give 90, while their
  // ids stop at 29.
  return {{"id", id},
          {"firstName", "Prénom0"},
          {"lastName", "Nom de famille"},
          {"birthDate", "1980"},
          {"createdAt", "2026-01-01T00:00:00.000Z"},
          {"updatedAt", "2026-01-01T00:00:00.000Z"},
          {"nodes", nodes},
          {"edges", edges},
          {"nextId", persons * 3}};
}

// 2,000 nodes: 1,334 persons and 667 unions.
const Json& largeRecord() {
  // Built at the first call and kept until the process ends, so later iterations and benchmarks
  // share one record instead of paying for its construction again.
  static const Json record = dossierRecord(1334, "patient-1-large");
  return record;
}

// A throwaway profile on disk for one benchmark run. Declare it before the vault and the store:
// locals are destroyed in reverse order, so the folder is removed only after both are gone. A
// copy's options would still point at the first profile's local store.
struct BenchProfile {
  BenchProfile() {
    // A writable array, because mkdtemp replaces the six X characters in place with a unique
    // suffix.
    char pattern[] = "/tmp/genogramme-bench-XXXXXX";
    folder = mkdtemp(pattern);
    options.databaseFile = folder / "genogramme-db.sqlite3";
    options.localStore = &local;
  }
  ~BenchProfile() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
  // Declared before options, which holds its address, so it is also destroyed after it.
  geno::platform::LocalStore local{"/nonexistent/local-storage.json"};
  geno::platform::StoreOptions options;
};

void BM_UnlockVault(benchmark::State& state) {
  BenchProfile profile;
  geno::platform::Vault vault(profile.options);  // 600,000 rounds, as the program
  vault.setupVault("un mot de passe assez long", true);
  for (auto _ : state) {
    // Locking again makes each unlock start from a locked vault; the lock itself is inside the
    // measured time.
    vault.lockVault();
    benchmark::DoNotOptimize(vault.unlockVault("un mot de passe assez long"));
  }
}
// With a fixed count the library does not call the function again to find one, which would repeat
// the vault's setup each time.
BENCHMARK(BM_UnlockVault)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SealLargeDossier(benchmark::State& state) {
  const geno::platform::AesKey key = geno::platform::newMasterKey();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const Json sealed = geno::platform::sealedRecord(key, largeRecord());
    // The const record is only read here: the key "data" must exist and hold a string. The counter
    // keeps the size from the last iteration.
    bytes = sealed["data"].get<std::string>().size();
  }
  state.counters["sealed_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SealLargeDossier)->Unit(benchmark::kMillisecond);

void BM_UnsealLargeDossier(benchmark::State& state) {
  const geno::platform::AesKey key = geno::platform::newMasterKey();
  // Sealed once outside the loop, with the same key that opens it, so only opening is timed.
  const Json sealed = geno::platform::sealedRecord(key, largeRecord());
  for (auto _ : state) benchmark::DoNotOptimize(geno::platform::openedRecord(key, sealed));
}
BENCHMARK(BM_UnsealLargeDossier)->Unit(benchmark::kMillisecond);

void BM_SaveLargeDossier(benchmark::State& state) {
  BenchProfile profile;
  geno::platform::Vault vault(profile.options, geno::platform::VaultOptions{1000});
  vault.setupVault("un mot de passe assez long", false);
  geno::platform::DossierStore store(vault, profile.options);
  // The id is the same at each iteration, so only the first save meets a store without this
  // dossier.
  for (auto _ : state) store.saveDossier(largeRecord());
}
BENCHMARK(BM_SaveLargeDossier)->Unit(benchmark::kMillisecond);

void BM_ReadLargeDossier(benchmark::State& state) {
  BenchProfile profile;
  geno::platform::Vault vault(profile.options, geno::platform::VaultOptions{1000});
  vault.setupVault("un mot de passe assez long", false);
  geno::platform::DossierStore store(vault, profile.options);
  store.saveDossier(largeRecord());
  // This id must match the one given in largeRecord, or the benchmark would time a lookup of an
  // absent dossier.
  for (auto _ : state) benchmark::DoNotOptimize(store.readDossier("patient-1-large"));
}
BENCHMARK(BM_ReadLargeDossier)->Unit(benchmark::kMillisecond);

void BM_List500Dossiers(benchmark::State& state) {
  BenchProfile profile;
  geno::platform::Vault vault(profile.options, geno::platform::VaultOptions{1000});
  vault.setupVault("un mot de passe assez long", false);
  geno::platform::DossierStore store(vault, profile.options);
  std::vector<Json> records;
  // Each record has 45 nodes, 30 persons and 15 unions. The ids run from patient-0-x to
  // patient-499-x and must differ for the listing to reach 500.
  for (int i = 0; i < 500; ++i) records.push_back(dossierRecord(30, "patient-" + std::to_string(i) + "-x"));
  store.saveDossiers(records);
  for (auto _ : state) {
    const auto list = store.listDossiers();
    // A listing of another length marks the run as an error, so a partial list does not pass for a
    // fast one.
    if (list.size() != 500) state.SkipWithError("not 500 dossiers");
  }
}
BENCHMARK(BM_List500Dossiers)->Unit(benchmark::kMillisecond);

}  // namespace
