#pragma once

// The guide's structure and the tours played for its sections: two chapters
// of six sections; each section has its tour, played on the home screen or
// in a dossier, whose steps point at elements by their tour anchor.

#include <string>
#include <vector>

namespace geno::app {

struct TourStep {
  std::string key;     // text: "visite.<section>.<key>"
  std::string target;  // the tour anchor of the element to highlight
  bool action = false; // true: the user clicks the target; false: a landmark
};

struct GuideSection {
  std::string chapter;  // "base", "avance"
  std::string name;     // "dossier" …
  bool onHome = false;  // played on the home screen, else in a dossier
  std::vector<TourStep> steps;

  std::string key() const { return chapter + "." + name; }  // "base.dossier"
};

struct GuideChapter {
  std::string key;
  std::vector<GuideSection> sections;
};

const std::vector<GuideChapter>& guideChapters();
// The twelve sections in reading order.
const std::vector<const GuideSection*>& guideSections();
// The section of that key, or none.
const GuideSection* guideSection(const std::string& key);

}  // namespace geno::app
