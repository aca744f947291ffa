#pragma once

// What a drawing must never say about a family, checked on the nodes at
// their own positions. A genogram is read as a statement of fact: a line
// through a third person's symbol reads as a tie to that person, a person
// between two partners as the one they married, a sibship away from its
// union point as another couple's children. Each fault is counted and
// named, so that tests say which person stands where and tools count them.

#include <string>
#include <vector>

#include "core/document/model.h"

namespace geno::layout {

struct InvariantFaults {
  // A couple line, drop line, sibship bar or link between two persons of
  // one row passing through the symbol of a person who is not one of its ends (a remarried
  // person's own other partners excepted: their couples' lines run past
  // them by design), or standing under a twin bracket not its own.
  int symbolsOnForeignLines = 0;
  // Persons of a couple's row standing between its two partners, the
  // partners' own other partners excepted.
  int personsBetweenPartners = 0;
  // Sibships whose middle is not under their union point although the row
  // leaves room to move them there.
  int sibshipsOffCentre = 0;
  // One line per fault, with the ids concerned, for tests and tools.
  std::vector<std::string> details;

  int total() const { return symbolsOnForeignLines + personsBetweenPartners + sibshipsOffCentre; }
};

struct InvariantOptions {
  bool named = true;     // a line of details per fault (a count alone is cheaper)
  bool rowLinks = true;  // links between persons of one row counted too (their routes are the
                         // drawing's; a placement is judged by its own lines)
};
InvariantFaults checkInvariants(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                                const InvariantOptions& options = {});

}  // namespace geno::layout
