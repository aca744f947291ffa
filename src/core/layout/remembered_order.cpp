/*
 * Keeps the left-to-right order of generation rows stable between layouts by matching node ids
 * against a saved list per generation. One step sorts a row by the saved list, another collects
 * the nodes the list lacks, a third re-sorts the known nodes by their drawn x, and the last
 * inserts the new ones where a caller's judge scores the whole order best. The order with its
 * saved rows applied and the set of new nodes are the inputs of the last two steps, so both must
 * be built first. Functions return new orders and leave their arguments unchanged.
 */
#include "core/layout/remembered_order.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace geno::layout {

namespace {

// How far from a tied person a run of new nodes may enter, in places.
constexpr int kSlotsAround = 3;
constexpr std::size_t kShortRow = 24;
constexpr double kSameValue = 1e-6;  // rounding apart, places that score alike keep the first one

std::string generationKey(int g) { return std::to_string(g); }

// The result points into `remembered`, so it is valid only while that object lives unchanged; null
// means the generation has no saved row.
const doc::GenerationOrder* rememberedRow(const doc::OrdreDisposition& remembered, int g) {
  const std::string key = generationKey(g);
  const auto list = std::find_if(remembered.begin(), remembered.end(),
                                 [&](const doc::GenerationOrder& r) { return r.generation == key; });
  return list == remembered.end() ? nullptr : &*list;
}

// The nodes of a row that a new node is tied to: its partners and union
// points, its siblings, a union's partners.
bool tied(const Structure& s, int a, int b) {
  // Union points share no tie with one another, and returning here also keeps a union's index from
  // being read as a person's below.
  if (s.isUnion[a] && s.isUnion[b]) return false;
  if (s.isUnion[a]) return s.isPartner(b, a);
  if (s.isUnion[b]) return s.isPartner(a, b);
  for (int u : s.unionsByPerson[a]) {
    if (s.isPartner(b, u)) return true;
  }
  // The check on a's parent union keeps two persons without recorded parents, both negative, from
  // passing as siblings.
  return s.parentUnionOfPerson[a] >= 0 && s.parentUnionOfPerson[a] == s.parentUnionOfPerson[b];
}

}  // namespace

// Sorts a row by where its ids stand in the saved list. With a list C, A and a row A, B, C, D the
// result is C, A, B, D. A generation without a list keeps its row, and saved ids that no longer
// match a node have no effect.
RowOrder applyRememberedOrder(const RowOrder& order, const std::vector<doc::Node>& nodes,
                              const doc::OrdreDisposition& remembered) {
  RowOrder result = order;
  for (auto& [g, row] : result) {
    const std::string key = generationKey(g);
    const auto list = std::find_if(remembered.begin(), remembered.end(),
                                   [&](const doc::GenerationOrder& r) { return r.generation == key; });
    if (list == remembered.end()) continue;
    std::unordered_map<std::string_view, std::size_t> first;
    // try_emplace keeps the first place of an id listed twice.
    for (std::size_t i = 0; i < list->ids.size(); ++i) first.try_emplace(list->ids[i], i);
    const auto rank = [&](int node) {
      const auto it = first.find(nodes[node].id);
      // Unknown ids share a rank past the list's end, so the stable sort leaves them last in their
      // former relative order.
      return it == first.end() ? list->ids.size() : it->second;
    };
    std::stable_sort(row.begin(), row.end(), [&](int a, int b) { return rank(a) < rank(b); });
  }
  return result;
}

// Writes generations from 0 upward in sign before the negative ones, keeping the order's own
// sequence within both groups; an empty row still gets an entry.
doc::OrdreDisposition serialiseOrder(const RowOrder& order, const std::vector<doc::Node>& nodes) {
  doc::OrdreDisposition result;
  const auto add = [&](int g, const std::vector<int>& row) {
    doc::GenerationOrder entry{generationKey(g), {}};
    for (int node : row) entry.ids.push_back(nodes[node].id);
    result.push_back(std::move(entry));
  };
  for (const auto& [g, row] : order) {
    if (g >= 0) add(g, row);
  }
  for (const auto& [g, row] : order) {
    if (g < 0) add(g, row);
  }
  return result;
}


// A generation without a saved list counts as entirely new, while one with nothing new gets no
// entry in the result.
RowOrder unrememberedNodes(const RowOrder& order, const std::vector<doc::Node>& nodes,
                           const doc::OrdreDisposition& remembered) {
  RowOrder result;
  for (const auto& [g, row] : order) {
    const doc::GenerationOrder* list = rememberedRow(remembered, g);
    std::unordered_set<std::string_view> known;
    if (list) known.insert(list->ids.begin(), list->ids.end());
    for (int node : row) {
      if (!known.count(nodes[node].id)) result[g].push_back(node);
    }
  }
  return result;
}

// Known nodes with a usable position trade places among the slots they already hold. New and
// unplaced nodes keep their index, and the mirrored and unmirrored groups never exchange slots.
RowOrder orderAsDrawn(const RowOrder& applied, const RowOrder& unremembered, const Structure& s,
                      const std::vector<doc::Node>& nodes) {
  RowOrder result = applied;
  // The patient may count without being marked usable, but needs a finite x, since a NaN would
  // break the strict ordering the sort relies on.
  const auto placed = [&](int node) { return s.usable[node] || (node == s.patient && std::isfinite(nodes[node].position.x)); };
  for (auto& [g, row] : result) {
    const auto fresh = unremembered.find(g);
    const auto isNew = [&](int node) {
      return fresh != unremembered.end() && std::find(fresh->second.begin(), fresh->second.end(), node) != fresh->second.end();
    };
    for (const bool mirrored : {false, true}) {
      std::vector<std::size_t> slots;
      std::vector<int> members;
      for (std::size_t k = 0; k < row.size(); ++k) {
        const int node = row[k];
        if (isNew(node) || !placed(node) || (s.mirror[node] != 0) != mirrored) continue;
        slots.push_back(k);
        members.push_back(node);
      }
      std::stable_sort(members.begin(), members.end(), [&](int a, int b) {
        // Persons and union points are compared with different offsets: a person at x 100 gives
        // 130 and a union at 115 gives 127, so the union sorts first despite its larger x.
        const double xa = nodes[a].position.x + (s.isUnion[a] ? 12 : 30);
        const double xb = nodes[b].position.x + (s.isUnion[b] ? 12 : 30);
        // Mirrored nodes run from right to left, so their order is by falling x.
        return mirrored ? xa > xb : xa < xb;
      });
      for (std::size_t k = 0; k < slots.size(); ++k) row[slots[k]] = members[k];
    }
  }
  return result;
}

// Inserts runs of new nodes one after another, keeping the best trial before going on to the next
// run. The choice is greedy: earlier runs are not tried again, though their nodes serve as anchors
// for later ones.
RowOrder completeRememberedOrder(const RowOrder& applied, const RowOrder& unremembered, const RowOrder& reference,
                                 const Structure& s, const std::function<OrderJudgement(const RowOrder&)>& judge) {
  RowOrder result = applied;
  for (const auto& [g, fresh] : unremembered) {
    const std::unordered_set<int> isNew(fresh.begin(), fresh.end());
    // This refers into `result`, so writing a trial here is what lets the judge see it together
    // with the other rows.
    std::vector<int>& row = result[g];
    std::vector<int> current;
    for (int node : row) {
      if (!isNew.count(node)) current.push_back(node);
    }
    // Runs of new nodes as the search's own order puts them together, each
    // with the remembered node it followed there.
    std::vector<std::vector<int>> runs;
    // -1 marks a run that had no known node before it.
    std::vector<int> after;
    int lastKnown = -1;
    const auto refRow = reference.find(g);
    std::unordered_set<int> seen;
    if (refRow != reference.end()) {
      bool inRun = false;
      for (int node : refRow->second) {
        if (!isNew.count(node)) {
          lastKnown = node;
          inRun = false;
          continue;
        }
        if (!inRun) {
          runs.emplace_back();
          after.push_back(lastKnown);
        }
        runs.back().push_back(node);
        seen.insert(node);
        inRun = true;
      }
    }
    // New nodes the reference order does not hold become runs of one, so none is lost.
    for (int node : fresh) {
      if (seen.count(node)) continue;
      runs.push_back({node});
      after.push_back(-1);
    }
    // With no known node to fit around, the runs are joined in reference order and the judge is
    // not asked.
    if (current.empty()) {
      row.clear();
      for (const auto& run : runs) row.insert(row.end(), run.begin(), run.end());
      continue;
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const std::vector<int>& run = runs[r];
      // The places tried: the one the search's order gives first, then those
      // near every node the run is tied to.
      std::vector<std::size_t> slots;
      const auto at = std::find(current.begin(), current.end(), after[r]);
      // With A, B, C in place and a run that followed B, the slot is 2. A predecessor that is -1
      // or absent from the row gives slot 0.
      slots.push_back(at == current.end() ? 0 : static_cast<std::size_t>(at - current.begin()) + 1);
      std::set<std::size_t> near;
      for (std::size_t i = 0; i < current.size(); ++i) {
        const bool anchor = std::any_of(run.begin(), run.end(), [&](int node) { return tied(s, node, current[i]); });
        if (!anchor) continue;
        // The test avoids wrapping below zero in unsigned arithmetic. An anchor at index 5 gives
        // slots 2 to 9, cut at the row's end.
        const std::size_t from = i >= static_cast<std::size_t>(kSlotsAround) ? i - kSlotsAround : 0;
        const std::size_t to = std::min(current.size(), i + kSlotsAround + 1);
        for (std::size_t slot = from; slot <= to; ++slot) near.insert(slot);
      }
      // Nothing it is tied to in its row (a cousin, whose parents stand in
      // the row above): every place of a short row, or around the one the
      // search's order gives.
      if (near.empty()) {
        // In a longer row the window is clamped at both ends: a first slot of 30 among 40 nodes
        // gives 27 to 33, and a first slot of 2 starts at 0.
        const std::size_t from = current.size() <= kShortRow ? 0 : slots.front() - std::min<std::size_t>(slots.front(), kSlotsAround);
        const std::size_t to = current.size() <= kShortRow ? current.size() : std::min(current.size(), slots.front() + kSlotsAround);
        for (std::size_t slot = from; slot <= to; ++slot) near.insert(slot);
      }
      for (std::size_t slot : near) {
        // The reference slot stays first without being repeated, so it wins when scores are equal.
        if (slot != slots.front()) slots.push_back(slot);
      }
      // A couple made between two persons already drawn: one of them may
      // have to come beside the other, the union point between them.
      std::vector<std::vector<int>> trials;
      for (std::size_t slot : slots) {
        std::vector<int> trial = current;
        trial.insert(trial.begin() + static_cast<std::ptrdiff_t>(slot), run.begin(), run.end());
        trials.push_back(std::move(trial));
      }
      if (run.size() == 1 && s.isUnion[run[0]]) {
        for (int moved : s.parentsByUnion[run[0]]) {
          for (int stays : s.parentsByUnion[run[0]]) {
            const auto from = std::find(current.begin(), current.end(), moved);
            if (moved == stays || from == current.end() ||
                std::find(current.begin(), current.end(), stays) == current.end()) {
              continue;
            }
            std::vector<int> without = current;
            without.erase(without.begin() + (from - current.begin()));
            // The index is looked up after the removal, which may have shifted it. With A, X, B in
            // place, moving B beside A for union u gives B, u, A, X and A, u, B, X.
            const auto beside = std::find(without.begin(), without.end(), stays) - without.begin();
            std::vector<int> onLeft = without;
            onLeft.insert(onLeft.begin() + beside, {moved, run[0]});
            std::vector<int> onRight = without;
            onRight.insert(onRight.begin() + beside + 1, {run[0], moved});
            trials.push_back(std::move(onLeft));
            trials.push_back(std::move(onRight));
          }
        }
      }
      std::vector<int> best;
      OrderJudgement bestJudgement;
      for (std::vector<int>& trial : trials) {
        // The runs still to come wait at the row's end.
        row = trial;
        for (std::size_t later = r + 1; later < runs.size(); ++later) {
          row.insert(row.end(), runs[later].begin(), runs[later].end());
        }
        // A single trial wins unjudged, which spares a call whose answer could not change the
        // outcome.
        const OrderJudgement j = trials.size() == 1 ? OrderJudgement{} : judge(result);
        // Fewer faults win whatever the value: 1 fault at 50 beats 2 faults at 10. With equal
        // faults, the value must be lower by more than the tolerance, so rounding noise does not
        // displace an earlier trial.
        if (best.empty() || j.faults < bestJudgement.faults ||
            (j.faults == bestJudgement.faults && j.value < bestJudgement.value - kSameValue)) {
          best = std::move(trial);
          bestJudgement = j;
        }
      }
      current = std::move(best);
    }
    // The row still holds the last trial written, not necessarily the best one, so the chosen
    // order is put back before the next generation is judged.
    row = current;
  }
  return result;
}

}  // namespace geno::layout
