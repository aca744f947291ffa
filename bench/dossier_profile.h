#pragma once

// What the dossier view benchmarks stand on: a temporary profile with an open
// vault holding one dossier of the measured synthetic family (with its
// clinical data when asked), and that dossier opened in a view of a usual
// window size.

#include <QEventLoop>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/editor/dossier_view.h"
#include "app/session/session.h"
#include "core/document/model_json.h"
#include "platform/store/local_store.h"
#include "testdata/synthetic_family.h"

namespace geno::app::editor::bench {

class DossierProfile {
 public:
  explicit DossierProfile(int nodes, bool clinical = false) : folder_(makeFolder()), local_(folder_ / "local-storage.json") {
    SessionOptions options;
    options.store.databaseFile = folder_ / "genogramme-db.sqlite3";
    options.store.localStore = &local_;
    options.vault.iterations = 1000;  // the derivation is not what is measured
    options.local = &local_;
    session_ = std::make_unique<Session>(std::move(options));
    session_->vault().setupVault("un mot de passe solide", false);
    nlohmann::ordered_json record = session_->store().createDossier({"Ada", "Test", "1980-01-01"});
    testdata::Family family = testdata::syntheticFamily(testdata::measuredFamilyOptions(nodes));
    if (clinical) testdata::addClinicalData(family);
    record["nodes"] = doc::toJson(std::span<const doc::Node>(family.nodes));
    record["edges"] = doc::toJson(std::span<const doc::Edge>(family.edges));
    record["nextId"] = 100000;
    session_->store().saveDossier(record);
    dossierId_ = record["id"].get<std::string>();
  }
  ~DossierProfile() {
    session_.reset();
    std::filesystem::remove_all(folder_);
  }
  DossierProfile(const DossierProfile&) = delete;
  DossierProfile& operator=(const DossierProfile&) = delete;

  // The dossier read, laid out and drawn in a shown 1280 × 760 view.
  std::unique_ptr<DossierView> open() {
    auto view = std::make_unique<DossierView>(*session_, dossierId_, [] {});
    view->resize(1280, 760);
    view->show();
    QEventLoop loop;
    QObject::connect(view.get(), &DossierView::ready, &loop, &QEventLoop::quit);
    if (!view->loaded()) loop.exec();
    return view;
  }

 private:
  static std::filesystem::path makeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "genogramme-bench-XXXXXX").string();
    return mkdtemp(pattern.data());
  }

  std::filesystem::path folder_;
  platform::LocalStore local_;
  std::unique_ptr<Session> session_;
  std::string dossierId_;
};

}  // namespace geno::app::editor::bench
