/*
 * Holds the guide's fixed table of chapters, sections and tour steps, and gives read-only access
 * to it. The table is built on first use and kept until the program ends; the flat section list
 * points into it, in chapter order, and the lookup by key scans that list. The table carries keys
 * and anchor names only, not the displayed texts.
 */
#include "app/guidance/guide_content.h"

namespace geno::app {

namespace {

constexpr bool kAction = true;
constexpr bool kLandmark = false;

// Each section repeats its chapter's key as its first field: key() joins it with the name ("base"
// and "dossier" give "base.dossier"), and the guide dialog compares it with the chapter's key, so
// the two must stay equal. The order here is the reading order and fixes the section indexes.
std::vector<GuideChapter> makeChapters() {
  return {
      {"base",
       {
           {"base", "dossier", true,
            {{"ouvrir", "accueil-nouveau-dossier", kAction}, {"remplir", "accueil-formulaire", kLandmark}}},
           {"base", "proches", false,
            {{"choisir", "canevas-patient", kAction},
             {"conjoint", "halo-conjoint", kAction},
             {"nommer", "saisie-prenom", kLandmark}}},
           {"base", "fiche", false,
            {{"choisir", "canevas-patient", kAction},
             {"ouvrir", "halo-fiche", kAction},
             {"lire", "fiche-membre", kLandmark}}},
           {"base", "liens", false,
            {{"choisir", "canevas-patient", kAction},
             {"ouvrir", "halo-lien", kAction},
             {"qualite", "menu-lien", kLandmark}}},
           {"base", "rendre", false,
            {{"menu", "menu-actions", kAction},
             {"imprimer", "menu-imprimer", kAction},
             {"feuille", "apercu-impression", kLandmark}}},
           {"base", "restaurer", true, {{"bouton", "accueil-restaurer", kLandmark}}},
       }},
      {"avance",
       {
           {"avance", "anonymiser", false,
            {{"menu", "menu-actions", kAction},
             {"initiales", "menu-anonymat-initiales", kAction},
             {"regarder", "canevas", kLandmark}}},
           {"avance", "evenements", false,
            {{"choisir", "canevas-patient", kAction},
             {"fiche", "halo-fiche", kAction},
             {"chronologie", "fiche-chronologie", kLandmark}}},
           {"avance", "calques", false,
            {{"ouvrir", "bouton-calques", kAction}, {"replier", "volet-calques", kLandmark}}},
           {"avance", "analyse", false,
            {{"ouvrir", "bouton-analyse", kAction}, {"compter", "volet-analyse", kLandmark}}},
           {"avance", "clavier", false,
            {{"choisir", "canevas-patient", kAction}, {"toucher", "canevas", kLandmark}}},
           {"avance", "proteger", true,
            {{"reglages", "accueil-reglages", kAction}, {"verrouiller", "reglages-verrouillage", kLandmark}}},
       }},
  };
}

}  // namespace

const std::vector<GuideChapter>& guideChapters() {
  // Built once and never changed afterwards, so pointers and references to its elements stay
  // valid.
  static const std::vector<GuideChapter> chapters = makeChapters();
  return chapters;
}

const std::vector<const GuideSection*>& guideSections() {
  static const std::vector<const GuideSection*> sections = [] {
    std::vector<const GuideSection*> all;
    for (const GuideChapter& chapter : guideChapters()) {
      // The loops must go by reference: a copied chapter or section would leave a dangling pointer
      // in the list.
      for (const GuideSection& section : chapter.sections) all.push_back(&section);
    }
    return all;
  }();
  return sections;
}

const GuideSection* guideSection(const std::string& key) {
  for (const GuideSection* section : guideSections()) {
    if (section->key() == key) return section;
  }
  // An unknown key gives a null pointer, which callers must test for.
  return nullptr;
}

}  // namespace geno::app
