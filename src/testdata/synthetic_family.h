#pragma once

// Synthetic genograms for tests and benchmarks: generations of couples and
// their children, with remarriages (half-siblings), twins, adoptions, cousin
// marriages, sibling and emotional links, and pinned persons. The same
// options and seed always give the same lists.

#include <cstdint>
#include <vector>

#include "core/document/model.h"

namespace geno::testdata {

struct FamilyOptions {
  int nodes = 200;            // persons and unions, roughly (never more)
  int extraLinks = 0;         // emotional and sibling links added on top, while edges stay under maxEdges
  int maxEdges = 6000;
  int founders = 2;           // couples of the first generation
  int generations = 5;        // at most
  int remarriagePercent = 15;
  int twinPercent = 6;
  int adoptionPercent = 5;
  int cousinMarriages = 1;
  int intermarriagePercent = 0;  // of marriages taking a spouse born in another founder's line
  int pinned = 0;             // persons pinned at a position of their own
  std::uint64_t seed = 1;
};

struct Family {
  std::vector<doc::Node> nodes;
  std::vector<doc::Edge> edges;
};

Family syntheticFamily(const FamilyOptions& options);

// The families the layout is measured on: `nodes` persons and unions in six
// generations, with twice as many sibling and emotional links as nodes (so
// that 2,000 nodes reach 6,000 edges), two cousin marriages and two pinned
// persons.
FamilyOptions measuredFamilyOptions(int nodes);

// Intermarried families: several founder couples whose descendants marry
// into each other's lines over five generations (a spouse is taken from
// another line in about half the marriages), with a cousin marriage,
// remarriages and twins, and no pinned person.
FamilyOptions intermarriedFamilyOptions(int nodes);

// The clinical data the analysis reads, spread deterministically over the
// persons: conditions, dates (some unreadable), deaths, timelines and couple
// events.
void addClinicalData(Family& family);

}  // namespace geno::testdata
