#include "core/layout/search.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <tuple>
#include <utility>

#include "core/base/hash.h"
#include "core/layout/balanced_placement.h"
#include "core/layout/crossing_reduction.h"
#include "core/layout/crossings.h"
#include "core/layout/generations.h"
#include "core/layout/invariants.h"
#include "core/layout/scorer.h"
#include "core/layout/kinship.h"
#include "core/notation/decoration.h"
#include "core/notation/line_routes.h"

namespace geno::layout {

using detail::Scorer;
using detail::countedEdges;
using detail::countedLines;

namespace {

constexpr int kSearchPasses = 3;
constexpr std::size_t kScatteredPerPass = 4;
constexpr int kPartnerSwapTries = 12;
constexpr int kRegroupPasses = 4;
constexpr int kRegroupEvaluations = 8;
constexpr int kBlockSwapPasses = 6;
constexpr int kBlockSwapEvaluations = 20;
constexpr int kBlockSwapEvaluationsLarge = 6;
constexpr int kLargeGenogram = 120;
constexpr double kRememberedMargin = 1;
constexpr int kRegroupAllPerRow = 3;
constexpr double kHopelessCandidate = 1.0;  // × the written result's value

// --- blocks and moves -----------------------------------------------------------

struct Block {
  int key = -1;
  std::vector<int> ids;
};

std::vector<Block> blocksOf(const std::vector<int>& row, const Structure& s) {
  std::vector<Block> blocks;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int node = row[i];
    bool joins = false;
    if (!blocks.empty()) {
      if (s.isUnion[node]) {
        joins = true;
      } else {
        const int previous = row[i - 1];
        const auto& partners = s.parentsByUnion[previous];
        joins = (s.isUnion[previous] && std::find(partners.begin(), partners.end(), node) != partners.end()) ||
                (s.parentUnionOfPerson[node] >= 0 && s.parentUnionOfPerson[node] == blocks.back().key);
      }
    }
    if (joins) {
      blocks.back().ids.push_back(node);
    } else {
      blocks.push_back({s.isUnion[node] ? -1 : s.parentUnionOfPerson[node], {node}});
    }
  }
  return blocks;
}

std::vector<int> flatten(const std::vector<Block>& blocks) {
  std::vector<int> row;
  for (const Block& block : blocks) row.insert(row.end(), block.ids.begin(), block.ids.end());
  return row;
}

bool holdsPinned(const Block& block, const Structure& s) {
  return std::any_of(block.ids.begin(), block.ids.end(), [&](int id) { return s.pinned[id] != 0; });
}

struct Scattered {
  int generation = 0;
  int key = -1;
  int strangers = 0;
};

class Moves {
 public:
  Moves(const std::vector<doc::Node>& nodes, const Structure& s) : nodes_(nodes), s_(s) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (s.pinned[i] && s.rootOf[i] >= 0) pinnedRoots_.push_back(s.rootOf[i]);
    }
  }

  RowOrder orderByParents(const RowOrder& order, const std::vector<doc::Position>& positions) const {
    RowOrder result = order;
    for (auto& [g, row] : result) {
      std::vector<Block> blocks = blocksOf(row, s_);
      enum Class { kFree, kMirrored, kNeither };
      std::vector<Class> classes;
      std::vector<double> reference;
      for (const Block& block : blocks) {
        const auto inMirror = [&](int id) { return s_.mirror[id] != 0; };
        const bool noneIn = std::none_of(block.ids.begin(), block.ids.end(), inMirror);
        const bool allIn = std::all_of(block.ids.begin(), block.ids.end(), inMirror);
        Class c = kNeither;
        if (block.key >= 0) {
          if (noneIn && !s_.mirror[block.key]) c = kFree;
          if (allIn && s_.mirror[block.key]) c = kMirrored;
        } else {
          c = noneIn ? kFree : (allIn ? kMirrored : kNeither);
        }
        if (holdsPinned(block, s_)) c = kNeither;
        double ref = 0;
        if (block.key >= 0) {
          ref = positions[block.key].x;
        } else {
          ref = positions[block.ids[0]].x;
          for (int id : block.ids) ref = std::min(ref, positions[id].x);
        }
        classes.push_back(c);
        reference.push_back(ref);
      }
      std::vector<Block> sorted;
      std::size_t i = 0;
      while (i < blocks.size()) {
        if (classes[i] == kNeither) {
          sorted.push_back(blocks[i++]);
          continue;
        }
        std::size_t j = i;
        while (j < blocks.size() && classes[j] == classes[i]) ++j;
        std::vector<std::pair<double, Block>> run;
        for (std::size_t k = i; k < j; ++k) {
          auto same = std::find_if(run.begin(), run.end(),
                                   [&](const auto& r) { return blocks[k].key >= 0 && r.second.key == blocks[k].key; });
          if (same != run.end()) {
            same->second.ids.insert(same->second.ids.end(), blocks[k].ids.begin(), blocks[k].ids.end());
          } else {
            run.emplace_back(reference[k], blocks[k]);
          }
        }
        const bool descending = classes[i] == kMirrored;
        std::stable_sort(run.begin(), run.end(), [&](const auto& a, const auto& b) {
          return descending ? a.first > b.first : a.first < b.first;
        });
        for (auto& r : run) sorted.push_back(std::move(r.second));
        i = j;
      }
      row = flatten(sorted);
    }
    return result;
  }

  std::vector<Scattered> scattered(const RowOrder& order) const {
    std::vector<Scattered> result;
    for (const auto& [g, row] : order) {
      for (const Scattered& c : scatteredInRow(g, blocksOf(row, s_))) result.push_back(c);
    }
    std::stable_sort(result.begin(), result.end(), [&](const Scattered& a, const Scattered& b) {
      if (a.strangers != b.strangers) return a.strangers > b.strangers;
      if (a.generation != b.generation) return a.generation < b.generation;
      return nodes_[a.key].id < nodes_[b.key].id;
    });
    return result;
  }

  RowOrder regroup(const RowOrder& order, int generation, int key) const {
    RowOrder result = order;
    auto it = result.find(generation);
    if (it == result.end()) return result;
    std::vector<Block> blocks = blocksOf(it->second, s_);
    it->second = flatten(regroupBlocks(blocks, key));
    return result;
  }

  RowOrder regroupAll(const RowOrder& order) const {
    RowOrder result = order;
    for (auto& [g, row] : result) {
      for (int time = 0; time < kRegroupAllPerRow; ++time) {
        std::vector<Block> blocks = blocksOf(row, s_);
        const std::vector<Scattered> keys = scatteredInRow(g, blocks);
        if (keys.empty()) break;
        row = flatten(regroupBlocks(blocks, keys.front().key));
      }
    }
    return result;
  }

  RowOrder partnerFlip(const RowOrder& order) const {
    RowOrder result = order;
    for (auto& [g, row] : result) {
      const std::size_t limit = row.size() * row.size() + 1;
      for (std::size_t round = 0; round < limit; ++round) {
        bool applied = false;
        for (std::size_t i = 0; i + 1 < row.size() && !applied; ++i) {
          const int u = row[i];
          const int r = row[i + 1];
          if (!s_.isUnion[u] || s_.parentsByUnion[u].size() != 2) continue;
          const auto& partners = s_.parentsByUnion[u];
          if (std::find(partners.begin(), partners.end(), r) == partners.end()) continue;
          const int l = partners[0] == r ? partners[1] : partners[0];
          const auto at = std::find(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(i), l);
          if (at == row.begin() + static_cast<std::ptrdiff_t>(i) || at + 1 == row.begin() + static_cast<std::ptrdiff_t>(i)) continue;
          if (s_.unionsByPerson[l].size() != 2 || s_.unionsByPerson[r].size() != 1) continue;
          if (s_.pinned[l] || s_.pinned[u] || s_.pinned[r]) continue;
          if (!(s_.mirror[l] == s_.mirror[u] && s_.mirror[u] == s_.mirror[r])) continue;
          const std::size_t li = static_cast<std::size_t>(at - row.begin());
          row.erase(row.begin() + static_cast<std::ptrdiff_t>(i), row.begin() + static_cast<std::ptrdiff_t>(i) + 2);
          row.insert(row.begin() + static_cast<std::ptrdiff_t>(li), {r, u});
          applied = true;
        }
        if (!applied) break;
      }
    }
    return result;
  }

  struct Swap {
    int generation;
    std::size_t first;  // partner swap: index of A; block swap: index of the left block
  };

  std::vector<Swap> partnerSwaps(const RowOrder& order) const {
    std::vector<Swap> withOrigin;
    std::vector<Swap> others;
    for (const auto& [g, row] : order) {
      for (std::size_t i = 0; i + 2 < row.size(); ++i) {
        const int a = row[i];
        const int u = row[i + 1];
        const int b = row[i + 2];
        if (!s_.isUnion[u] || s_.isUnion[a] || s_.isUnion[b]) continue;
        const auto& partners = s_.parentsByUnion[u];
        if (std::find(partners.begin(), partners.end(), a) == partners.end()) continue;
        if (std::find(partners.begin(), partners.end(), b) == partners.end()) continue;
        if (s_.pinned[a] || s_.pinned[u] || s_.pinned[b]) continue;
        if (!(s_.mirror[a] == s_.mirror[u] && s_.mirror[u] == s_.mirror[b])) continue;
        const bool origin = s_.parentUnionOfPerson[a] >= 0 || s_.parentUnionOfPerson[b] >= 0;
        (origin ? withOrigin : others).push_back({g, i});
      }
    }
    withOrigin.insert(withOrigin.end(), others.begin(), others.end());
    return withOrigin;
  }

  RowOrder applyPartnerSwap(const RowOrder& order, const Swap& swap) const {
    RowOrder result = order;
    std::vector<int>& row = result[swap.generation];
    std::swap(row[swap.first], row[swap.first + 2]);
    return result;
  }

  std::vector<Swap> blockSwaps(const RowOrder& order) const {
    std::vector<Swap> result;
    for (const auto& [g, row] : order) {
      const std::vector<Block> blocks = blocksOf(row, s_);
      for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        if (movable(blocks[i]) && movable(blocks[i + 1])) result.push_back({g, i});
      }
    }
    return result;
  }

  RowOrder applyBlockSwap(const RowOrder& order, const Swap& swap) const {
    RowOrder result = order;
    std::vector<int>& row = result[swap.generation];
    std::vector<Block> blocks = blocksOf(row, s_);
    if (swap.first + 1 >= blocks.size()) return result;
    std::swap(blocks[swap.first], blocks[swap.first + 1]);
    row = flatten(blocks);
    return result;
  }

 private:
  bool movable(const Block& block) const {
    for (int id : block.ids) {
      if (s_.pinned[id]) return false;
      if (std::find(pinnedRoots_.begin(), pinnedRoots_.end(), s_.rootOf[id]) != pinnedRoots_.end()) return false;
    }
    return true;
  }

  // Keys with blocks that are not all consecutive, in order of first appearance.
  std::vector<Scattered> scatteredInRow(int generation, const std::vector<Block>& blocks) const {
    std::vector<int> keys;
    std::unordered_map<int, std::vector<std::size_t>> at;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      if (blocks[i].key < 0) continue;
      auto& list = at[blocks[i].key];
      if (list.empty()) keys.push_back(blocks[i].key);
      list.push_back(i);
    }
    std::vector<Scattered> result;
    for (int key : keys) {
      const auto& list = at[key];
      if (list.size() < 2 || list.back() - list.front() + 1 == list.size()) continue;
      bool pinnedSpan = false;
      for (std::size_t i = list.front(); i <= list.back() && !pinnedSpan; ++i) pinnedSpan = holdsPinned(blocks[i], s_);
      if (pinnedSpan) continue;
      const int strangers = static_cast<int>(list.back() - list.front() + 1 - list.size());
      result.push_back({generation, key, strangers});
    }
    return result;
  }

  static std::vector<Block> regroupBlocks(const std::vector<Block>& blocks, int key) {
    std::vector<std::size_t> mine;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      if (blocks[i].key == key) mine.push_back(i);
    }
    if (mine.size() < 2) return blocks;
    // Runs of consecutive blocks of the key; the one with the most ids stays.
    std::size_t bestStart = 0;
    std::size_t bestEnd = 0;
    std::size_t bestIds = 0;
    for (std::size_t i = 0; i < mine.size();) {
      std::size_t j = i;
      std::size_t ids = blocks[mine[i]].ids.size();
      while (j + 1 < mine.size() && mine[j + 1] == mine[j] + 1) {
        ++j;
        ids += blocks[mine[j]].ids.size();
      }
      if (ids > bestIds) {
        bestIds = ids;
        bestStart = mine[i];
        bestEnd = mine[j];
      }
      i = j + 1;
    }
    std::vector<Block> before;
    std::vector<Block> after;
    std::vector<Block> rest;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      if (blocks[i].key == key && i < bestStart) {
        before.push_back(blocks[i]);
      } else if (blocks[i].key == key && i > bestEnd) {
        after.push_back(blocks[i]);
      }
    }
    std::vector<Block> result;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const bool moved = blocks[i].key == key && (i < bestStart || i > bestEnd);
      if (moved) continue;
      if (i == bestStart) result.insert(result.end(), before.begin(), before.end());
      result.push_back(blocks[i]);
      if (i == bestEnd) result.insert(result.end(), after.begin(), after.end());
    }
    return result;
  }

  const std::vector<doc::Node>& nodes_;
  const Structure& s_;
  std::vector<int> pinnedRoots_;
};

// --- the search -------------------------------------------------------------------

struct Candidate {
  RowOrder order;
  std::vector<doc::Position> positions;
  LayoutScore score;
  double value = 0;
};

class Search {
 public:
  Search(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges, const Structure& s,
         bool balanced)
      : nodes_(nodes),
        s_(s),
        balanced_(balanced),
        scorer_(nodes, edges, s),
        balancedScorer_(nodes, edges, s),
        moves_(nodes, s) {}

  // The searches meet the same orders again (the flipped start, a move
  // undone by another): an order already placed and scored is taken back.
  Candidate evaluate(RowOrder order) {
    const std::size_t h = hashOf(order);
    const auto [from, to] = evaluated_.equal_range(h);
    for (auto it = from; it != to; ++it) {
      if (it->second.order == order) return it->second;
    }
    // Each order is placed both ways; the balanced placement wins only when
    // strictly better, so that no family scores worse than the written one.
    std::vector<Candidate> both = placements(order);
    Candidate c = both.size() > 1 && both[1].value < both[0].value ? std::move(both[1]) : std::move(both[0]);
    evaluated_.emplace(h, c);
    return c;
  }

  // The order placed the written way, then (when on) the balanced way.
  std::vector<Candidate> placements(const RowOrder& order) {
    std::vector<Candidate> result;
    Candidate c;
    c.order = order;
    bool straysMoved = false;
    c.positions = placeOrder(nodes_, s_, order, true, &straysMoved);
    c.score = scorer_.score(c.positions);
    c.value = c.score.value();
    result.push_back(c);
    if (balanced_) {
      c.positions = balancePlacement(nodes_, s_, straysMoved ? placeOrder(nodes_, s_, order, false) : c.positions);
      if (c.positions != result.front().positions) {
        c.score = balancedScorer_.score(c.positions);
        c.value = c.score.value();
        result.push_back(std::move(c));
      }
    }
    return result;
  }

  // Places and scores the move; adopts it when strictly better. Returns
  // whether the move changed the order (an evaluation).
  bool attempt(Candidate& current, RowOrder moved, bool& adopted) {
    if (moved == current.order) return false;
    Candidate next = evaluate(std::move(moved));
    if (next.value < current.value) {
      current = std::move(next);
      adopted = true;
    }
    return true;
  }

  Candidate localSearch(Candidate current) {
    for (int pass = 0; pass < kSearchPasses; ++pass) {
      bool adopted = false;
      std::vector<Scattered> keys = moves_.scattered(current.order);
      if (keys.size() > kScatteredPerPass) keys.resize(kScatteredPerPass);
      attempt(current, moves_.orderByParents(current.order, current.positions), adopted);
      for (const Scattered& key : keys) attempt(current, moves_.regroup(current.order, key.generation, key.key), adopted);
      attempt(current, moves_.regroupAll(current.order), adopted);
      if (!adopted) break;
    }
    return current;
  }

  Candidate refine(Candidate current) {
    const auto untidy = [](const Candidate& c) { return c.score.fil + c.score.conj + c.score.enj; };
    if (untidy(current) > 0) {
      const auto swaps = moves_.partnerSwaps(current.order);
      for (std::size_t i = 0; i < swaps.size() && i < kPartnerSwapTries; ++i) {
        bool adopted = false;
        attempt(current, moves_.applyPartnerSwap(current.order, swaps[i]), adopted);
        if (adopted && untidy(current) == 0) break;
      }
    }
    if (untidy(current) > 0) {
      RowOrder flipped = moves_.partnerFlip(current.order);
      if (flipped != current.order) {
        Candidate other = localSearch(evaluate(std::move(flipped)));
        if (other.value < current.value) current = std::move(other);
      }
    }
    int evaluations = 0;
    for (int pass = 0; pass < kRegroupPasses && evaluations < kRegroupEvaluations; ++pass) {
      bool adopted = false;
      for (const Scattered& key : moves_.scattered(current.order)) {
        if (evaluations >= kRegroupEvaluations) break;
        evaluations += attempt(current, moves_.regroup(current.order, key.generation, key.key), adopted) ? 1 : 0;
        if (adopted) break;
      }
      if (!adopted) break;
    }
    const int budget = s_.persons > kLargeGenogram ? kBlockSwapEvaluationsLarge : kBlockSwapEvaluations;
    evaluations = 0;
    for (int pass = 0; pass < kBlockSwapPasses && evaluations < budget; ++pass) {
      bool adopted = false;
      for (const auto& swap : moves_.blockSwaps(current.order)) {
        if (evaluations >= budget) break;
        evaluations += attempt(current, moves_.applyBlockSwap(current.order, swap), adopted) ? 1 : 0;
        if (adopted) break;
      }
      if (!adopted) break;
    }
    return current;
  }

  RowOrder partnerFlip(const RowOrder& order) const { return moves_.partnerFlip(order); }

  static std::size_t hashOf(const RowOrder& order) {
    std::size_t h = order.size();
    for (const auto& [g, row] : order) {
      hashCombine(h, static_cast<std::size_t>(g));
      for (int node : row) hashCombine(h, static_cast<std::size_t>(node));
    }
    return h;
  }

  long long personsInsideRowCouples(const Candidate& c) const { return scorer_.personsInsideRowCouples(c.positions); }

 private:
  const std::vector<doc::Node>& nodes_;
  const Structure& s_;
  bool balanced_;
  Scorer scorer_;
  // The balanced placements scored apart: a scorer redraws only the lines
  // that moved since its last placement, and one candidate's placement of
  // each kind is close to the next one's of the same kind.
  Scorer balancedScorer_;
  Moves moves_;
  std::unordered_multimap<std::size_t, Candidate> evaluated_;  // by the order's hash
};

// The written search: a local search from the initial order, and from the
// order with its partners flipped, each refined; the better wins.
Candidate writtenSearch(Search& search, const Structure& structure) {
  Candidate written = search.refine(search.localSearch(search.evaluate(structure.order)));
  RowOrder flipped = search.partnerFlip(structure.order);
  if (flipped != structure.order) {
    Candidate other = search.refine(search.localSearch(search.evaluate(std::move(flipped))));
    if (other.value < written.value) written = std::move(other);
  }
  return written;
}

// The best order found from the written result: sweeps that reduce the
// crossings over the whole genogram, each completed by the local search,
// and twins put side by side.
Candidate bestFound(Search& search, const Structure& structure, Candidate written, const LayoutOptions& options) {
  Candidate best = written;
  if (options.reduceCrossings) {
    // Each sweep of the initial order and of the written search's result is
    // placed and scored; the best is completed by the local search (all of
    // them in a small genogram, where it costs little). In a large one, a
    // candidate scoring far worse than the written result before the search
    // has not ended better on any family measured, and costs as much again.
    std::vector<Candidate> swept;
    const bool large = structure.persons > kLargeGenogram;
    for (const RowOrder* from : {&structure.order, static_cast<const RowOrder*>(&written.order)}) {
      // A large genogram's sweeps from either start have ended alike on every
      // family measured: the written result's alone.
      if (large && from == &structure.order) continue;
      // The median order pays on small genograms; on large ones, where one
      // candidate alone is completed, it has won before the search and lost
      // after it.
      for (RowOrder& order : reducedCrossingOrders(structure, *from, !large)) {
        swept.push_back(search.evaluate(std::move(order)));
      }
    }
    std::stable_sort(swept.begin(), swept.end(), [](const Candidate& a, const Candidate& b) { return a.value < b.value; });
    const long long insideWritten = search.personsInsideRowCouples(written);
    const std::size_t completed = large ? 1 : swept.size();
    for (std::size_t i = 0; i < swept.size() && i < completed; ++i) {
      if (large && swept[i].value > kHopelessCandidate * written.value) break;
      Candidate other = search.refine(search.localSearch(std::move(swept[i])));
      // Strictly better, and no person more inside a couple than in the
      // written result: the score weighs that fault lightly, the reader not.
      if (other.value < best.value && search.personsInsideRowCouples(other) <= insideWritten) {
        best = std::move(other);
        continue;
      }
      // The search's moves may have parted a remarried person from one of
      // its partners: the same order with every family unit whole again.
      Candidate whole = search.evaluate(unitOrder(structure, other.order));
      if (whole.value < best.value && search.personsInsideRowCouples(whole) <= insideWritten) best = std::move(whole);
    }
  }
  if (options.reduceCrossings) {
    // Twins split by a sibling are put side by side when that costs nothing
    // by the score.
    RowOrder together = twinsTogether(structure, best.order);
    if (together != best.order) {
      Candidate tidy = search.evaluate(std::move(together));
      if (tidy.value <= best.value && search.personsInsideRowCouples(tidy) <= search.personsInsideRowCouples(best)) {
        best = std::move(tidy);
      }
    }
  }
  return best;
}

// Lines through a person's symbol and persons between partners, in the
// candidate's drawing.
int drawnFaults(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges, const Candidate& c) {
  std::vector<doc::Node> placed = nodes;
  for (std::size_t i = 0; i < placed.size(); ++i) placed[i].position = c.positions[i];
  const InvariantFaults faults = checkInvariants(placed, edges, {.named = false, .rowLinks = false});
  return faults.symbolsOnForeignLines + faults.personsBetweenPartners;
}

}  // namespace

double LayoutScore::value() const {
  return 3.0 * static_cast<double>(fil + conj) + static_cast<double>(enj) + 2.0 * static_cast<double>(fra) + etr +
         2.0 * larg + 3.0 * static_cast<double>(inv);
}

LayoutResult layoutGenogram(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                            const std::optional<doc::OrdreDisposition>& remembered, const LayoutOptions& options) {
  LayoutResult result;
  result.places = nodes;
  if (nodes.empty()) return result;
  const int patient = findPatient(nodes);
  const Generations generations = computeGenerations(
      nodes, edges, patient >= 0 ? std::optional<std::string_view>(nodes[patient].id) : std::nullopt);
  const Structure plain = computeStructure(nodes, edges, generations, patient);
  Structure roomy = plain;
  if (options.roomForCoupleLabels) makeRoomForCoupleLabels(roomy, nodes, edges);
  const bool room = !roomy.partnerSpacing.empty();
  const Structure& structure = room ? roomy : plain;
  Search search(nodes, edges, structure, options.balancedPlacement);

  Candidate written = writtenSearch(search, structure);
  // The remembered order is judged against the written result alone: when it
  // is kept, nothing the crossing reduction could find would replace it, so
  // that stage is not run (it costs about as much again on a large genogram).
  // After an edit that added nodes, everyone else keeps their order and the
  // new nodes enter beside their family.
  std::optional<Candidate> kept;
  bool added = false;
  if (remembered) {
    RowOrder order = applyRememberedOrder(structure.order, nodes, *remembered);
    const RowOrder fresh = unrememberedNodes(order, nodes, *remembered);
    added = !fresh.empty();
    if (added) {
      order = orderAsDrawn(order, fresh, structure, nodes);
      order = completeRememberedOrder(order, fresh, written.order, structure, [&](const RowOrder& o) {
        const Candidate c = search.evaluate(o);
        return OrderJudgement{drawnFaults(nodes, edges, c), c.value};
      });
    }
    if (added || order != structure.order) {
      Candidate candidate = search.evaluate(std::move(order));
      bool keep = added || candidate.value < written.value + kRememberedMargin;
      // An order remembered before its couples had room for their labels is
      // judged as it was then, so that the dossier opens as it was saved.
      if (!keep && room) {
        Search before(nodes, edges, plain, options.balancedPlacement);
        keep = before.evaluate(candidate.order).value < writtenSearch(before, plain).value + kRememberedMargin;
      }
      if (keep) kept = std::move(candidate);
    }
  }
  Candidate best = kept ? std::move(*kept) : bestFound(search, structure, written, options);
  if (kept && added) {
    // A remembered order completed by an edit's new nodes that draws a tie
    // that does not exist (a line through a person, a person between
    // partners) gives way to the search's result when that one draws none,
    // or fewer. A dossier reopened without change keeps its order.
    const int faults = drawnFaults(nodes, edges, best);
    if (faults > 0) {
      Candidate found = bestFound(search, structure, written, options);
      if (drawnFaults(nodes, edges, found) < faults) best = std::move(found);
    }
  }
  // The order chosen, its two placements judged by what a reader would take
  // for a false tie first, then by the score.
  if (options.balancedPlacement) {
    std::vector<Candidate> both = search.placements(best.order);
    if (both.size() > 1) {
      const auto judged = [&](const Candidate& c) {
        std::vector<doc::Node> placed = nodes;
        for (std::size_t i = 0; i < placed.size(); ++i) placed[i].position = c.positions[i];
        return OrderJudgement{checkInvariants(placed, edges, {.named = false, .rowLinks = false}).total(), c.value};
      };
      const OrderJudgement a = judged(both[0]);
      const OrderJudgement b = judged(both[1]);
      best = std::move(b < a ? both[1] : both[0]);
    }
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) result.places[i].position = best.positions[i];
  result.ordre = serialiseOrder(best.order, nodes);
  result.score = best.score;
  return result;
}

std::vector<CountedLine> scoredLines(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges) {
  const std::vector<doc::Edge> shown = withDisplayMarks(nodes, edges);
  const notation::LineScene scene = notation::makeLineScene(nodes, shown);
  return countedLines(scene, notation::strokeDisplays(scene), countedEdges(scene));
}

LayoutScore scorePlacement(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                           const std::vector<doc::Position>& positions) {
  const int patient = findPatient(nodes);
  const Generations generations = computeGenerations(
      nodes, edges, patient >= 0 ? std::optional<std::string_view>(nodes[patient].id) : std::nullopt);
  const Structure structure = computeStructure(nodes, edges, generations, patient);
  Scorer scorer(nodes, edges, structure);
  return scorer.score(positions);
}

}  // namespace geno::layout
