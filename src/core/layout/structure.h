#pragma once

// The structure of a genogram as the automatic layout reads it, computed
// once per layout run and shared by every placement: who the partners and
// children of each union are, the order of a person's unions and of a
// union's children, the patient's own side (the mirror set), and the initial
// left-to-right order of every generation row with the families of origin
// kept together.
//
// Nodes are referred to by their index in the document's node list (the
// first node of a duplicated id); -1 is "none". Edges whose ends name no
// node are ignored.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/model.h"
#include "core/layout/generations.h"

namespace geno::layout {

// Least distances between neighbours of a row.
inline constexpr double kPersonSpacing = 130;
inline constexpr double kUnionSpacing = 60;
inline constexpr double kUnrelatedSpacing = 240;

// Generation number → node indices from left to right.
using RowOrder = std::map<int, std::vector<int>>;

struct OriginBlock {
  int anchor = -1;           // the person whose parents were placed
  int unionId = -1;          // their filiation source
  std::vector<int> members;  // every node the ascent placed, in placement order
};

struct Structure {
  int patient = -1;
  std::vector<int> generation;      // per node
  std::vector<char> isUnion;        // per node
  std::vector<char> pinned;         // per node: a person with metadata.pinned
  std::vector<char> usable;         // per node: a finite position that is not exactly (0, 0)
  std::vector<std::vector<int>> parentsByUnion;   // union → its partners, in edge order
  std::vector<std::vector<int>> childrenByUnion;  // filiation source → children, in birth order
  std::vector<std::vector<int>> unionsByPerson;   // person → unions, by union date
  std::vector<int> parentUnionOfPerson;           // person → source of its last filiation edge
  std::vector<char> childOfUnion;                 // placed as a child in the initial order
  std::vector<int> rootOf;
  std::vector<char> mirror;  // the patient's own side
  std::vector<int> twinSet;  // per person: the first member of its twin set (twin lines), or -1
  std::vector<OriginBlock> originBlocks;
  RowOrder order;  // the initial order
  int persons = 0;  // number of person nodes
  // Per union: the spacing between it and each of its partners in a row,
  // wider than a union's usual spacing when the couple's label needs room
  // (empty: the usual spacing everywhere).
  std::vector<double> partnerSpacing;

  // Neighbours of a row are related when they were placed under one root or
  // share their filiation source.
  bool related(int a, int b) const {
    if (rootOf[a] == rootOf[b]) return true;
    return parentUnionOfPerson[a] >= 0 && parentUnionOfPerson[a] == parentUnionOfPerson[b];
  }

  bool isPartner(int person, int u) const;

  // The least distance between two neighbours of a row: wider between
  // unrelated families, narrower beside a union point, and a couple's own
  // room for its label.
  double spacing(int a, int b) const;
};

// A union's date is the smallest year found in its couple lines' label text,
// the dates of their timelines and its children's birth years; a person's
// unions are ordered by it, undated ones last.
//
// The years a line label gives: every run of 4 digits, and runs of 2 read as
// 20xx up to 30, else 19xx.
std::vector<int> labelYears(std::string_view text);

Structure computeStructure(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                           const Generations& generations, int patient);

// The first node with isPatient, or -1.
int findPatient(const std::vector<doc::Node>& nodes);

}  // namespace geno::layout
