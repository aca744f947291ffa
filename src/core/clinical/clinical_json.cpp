/*
 * Turns analysis results and layer trees into JSON in two ways. analysisToJson builds a Json value
 * section by section and leaves printing it to the caller. layerTreeText writes the text itself
 * and uses Json only to quote strings.
 */
#include "core/clinical/clinical_json.h"

namespace geno::clinical {
namespace {

using doc::Json;

Json itemsToJson(const std::vector<AnalysisItem>& items) {
  Json out = Json::array();
  for (const AnalysisItem& item : items) {
    out.push_back(
        {{"cle", item.cle}, {"libelle", item.libelle}, {"aide", item.aide}, {"n", item.n}, {"noeuds", item.noeuds}});
  }
  return out;
}

}  // namespace

doc::Json analysisToJson(const AnalysisResult& result, const std::vector<PersonMarks>& marks) {
  Json out = Json::object();
  // The reference points into out, so what is pushed lands in the result. Each section is filled
  // before the next key is added, so it does not matter if adding a key moves the members already
  // there.
  Json& compteurs = out["compteurs"] = Json::array();
  for (const Counter& c : result.compteurs) {
    compteurs.push_back(
        {{"cle", c.cle}, {"couleur", c.couleur}, {"libelle", c.libelle}, {"n", c.n}, {"noeuds", c.noeuds}});
  }
  out["incoherences"] = itemsToJson(result.incoherences);
  out["manques"] = itemsToJson(result.manques);
  Json& schemas = out["schemas"] = Json::array();
  for (const GenerationPattern& p : result.schemas) {
    schemas.push_back({{"cle", p.cle}, {"texte", p.texte}, {"detail", p.detail}, {"noeuds", p.noeuds}});
  }
  Json& liens = out["liensMarquants"] = Json::array();
  for (const NotableLink& l : result.liensMarquants) {
    liens.push_back({{"cle", l.cle}, {"texte", l.texte}, {"noeuds", l.noeuds}});
  }
  Json& chronologie = out["chronologie"] = Json::array();
  for (const TimelineEntry& e : result.chronologie) {
    chronologie.push_back({{"tri", e.tri}, {"affiche", e.affiche}, {"texte", e.texte}});
  }
  Json& marques = out["marques"] = Json::object();
  for (const PersonMarks& person : marks) {
    // A person without marks gets no key, so "marques" may stay an empty object. A repeated
    // personId would start its list afresh, so marks should hold one entry per person.
    if (person.marks.empty()) continue;
    Json& list = marques[person.personId] = Json::array();
    for (const Mark& mark : person.marks) list.push_back({{"couleur", mark.couleur}, {"libelle", mark.libelle}});
  }
  return out;
}

std::string layerTreeText(const LayerTree& tree) {
  // The JSON library does the escaping; invalid UTF-8 becomes the replacement character instead of
  // raising an exception.
  const auto quoted = [](const std::string& text) { return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace); };
  struct Level {
    const std::vector<Layer>* layers;
    std::size_t next;
  };
  std::string out = "[";
  std::vector<Level> stack{{&tree, 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    // Empty lists end here too: an empty tree gives "[]", and a layer without nested layers gets
    // its "]}" on the next turn.
    if (level.next == level.layers->size()) {
      stack.pop_back();
      out += stack.empty() ? "]" : "]}";  // a nested list closes its layer too
      continue;
    }
    // next must advance before the push at the end of the loop, which may reallocate the stack and
    // leave level dangling.
    const Layer& layer = (*level.layers)[level.next++];
    // next is already one ahead, so 1 means the first of its siblings.
    if (level.next > 1) out += ',';
    out += "{\"attacheId\":" + quoted(layer.attacheId) + ",\"nom\":" + quoted(layer.nom) +
           ",\"nbPersonnes\":" + std::to_string(layer.nbPersonnes) + ",\"membres\":[";
    for (std::size_t i = 0; i < layer.membres.size(); ++i) {
      if (i > 0) out += ',';
      out += quoted(layer.membres[i]);
    }
    out += "],\"enfants\":[";
    stack.push_back({&layer.enfants, 0});
  }
  return out;
}

}  // namespace geno::clinical
