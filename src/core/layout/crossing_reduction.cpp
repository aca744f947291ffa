#include "core/layout/crossing_reduction.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <utility>

#include "core/layout/crossings.h"

namespace geno::layout {

namespace {

constexpr int kExchangePasses = 4;
constexpr int kRounds = 12;
constexpr int kIdleRounds = 3;
constexpr int kMedianRounds = 8;
// Groups compared while sifting, over all rounds: a few rounds of a
// 2,000-node genogram, about 0.1 s.
constexpr long long kSiftBudget = 2'000'000;

class Reducer {
 public:
  Reducer(const Structure& s, const RowOrder& start)
      : s_(s), unitOf_(s.generation.size(), -1), pos_(s.generation.size(), 0) {
    buildUnits(start);
    buildRows(start);
  }

  RowOrder order() const {
    RowOrder result;
    std::map<int, std::vector<int>> sequences;  // generation → its units, left to right
    for (const auto& [g, count] : unitCounts_) sequences[g].assign(count, -1);
    for (const Row& row : rows_) {
      std::vector<int>& sequence = sequences[row.generation];
      for (std::size_t k = 0; k < row.units.size(); ++k) sequence[row.slots[k]] = row.units[k];
    }
    for (const auto& [g, sequence] : sequences) {
      std::vector<int>& nodes = result[g];
      for (int unit : sequence) nodes.insert(nodes.end(), units_[unit].begin(), units_[unit].end());
    }
    return result;
  }

  // Sweeps key each unit by the barycentre of its neighbours' places, or by
  // their median as dot does (one far neighbour does not drag a unit across
  // the row).
  void useMedians() { medians_ = true; }

  // Each row from the top, its units by the barycentre of their parents'
  // places; a unit without parents in the row above keeps its own place.
  void sweepDown() {
    for (Row& row : rows_) {
      std::vector<std::pair<std::pair<double, int>, int>> keyed;  // ((barycentre, birth rank), unit)
      for (int unit : row.units) {
        int rank = 0;
        values_.clear();
        for (int m : units_[unit]) {
          const int source = parentAbove(m, row);
          if (source < 0) continue;
          if (values_.empty()) rank = birthRank(source, m);
          values_.push_back(pos_[source]);
        }
        const double bary = anchored_[unit] ? -1 : (!values_.empty() ? middle() : unitPlace(unit));
        keyed.push_back({{bary, rank}, unit});
      }
      std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (std::size_t i = 0; i < keyed.size(); ++i) row.units[i] = keyed[i].second;
      place(row);
    }
  }

  // Each row from the bottom, its sibships (whole, in birth order) by the
  // barycentre of their children's places.
  void sweepUp() {
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
      Row& row = *it;
      std::vector<Group> groups = groupsOf(row, false);
      std::vector<std::pair<double, std::size_t>> keyed;
      for (std::size_t k = 0; k < groups.size(); ++k) {
        double own = 0;
        values_.clear();
        for (int unit : groups[k].units) {
          own += unitPlace(unit);
          for (int m : units_[unit]) {
            for (int child : s_.childrenByUnion[m]) {
              if (below(child, row)) values_.push_back(pos_[child]);
            }
          }
        }
        keyed.emplace_back(anchoredGroup(groups[k]) ? -1
                                                    : (!values_.empty() ? middle()
                                                                        : own / static_cast<double>(groups[k].units.size())),
                           k);
      }
      std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      std::vector<int> units;
      for (const auto& [bary, k] : keyed) {
        std::vector<int>& members = groups[k].units;
        std::stable_sort(members.begin(), members.end(), [&](int a, int b) { return rankOf(a, row) < rankOf(b, row); });
        units.insert(units.end(), members.begin(), members.end());
      }
      row.units = std::move(units);
      place(row);
    }
  }

  // Proper crossings of the filiation lines between consecutive rows of a
  // side, each line from its parents' place to the child's.
  long long total() const {
    long long sum = 0;
    std::vector<std::pair<double, double>> lines;
    for (const Row& row : rows_) {
      lines.clear();
      for (int unit : row.units) {
        for (int m : units_[unit]) {
          const int source = parentAbove(m, row);
          if (source >= 0) lines.emplace_back(pos_[source], pos_[m]);
        }
      }
      sum += inversions(lines);
    }
    return sum;
  }

  struct Snapshot {
    std::vector<std::vector<int>> units;
    std::vector<double> pos;
  };

  Snapshot snapshot() const {
    Snapshot snap;
    for (const Row& row : rows_) snap.units.push_back(row.units);
    snap.pos = pos_;
    return snap;
  }

  void restore(const Snapshot& snap) {
    for (std::size_t r = 0; r < rows_.size(); ++r) rows_[r].units = snap.units[r];
    pos_ = snap.pos;
  }

  // A couple or a remarried person's chain is turned round when that removes
  // crossings of its own lines: the date order of its unions gives way to
  // its children standing under their parents.
  long long work() const { return work_; }

  void flip() {
    for (Row& row : rows_) {
      for (int unit : row.units) {
        if (anchored_[unit] || units_[unit].size() < 3) continue;
        const long long before = crossingsOf(row, unit);
        if (before == 0) continue;
        std::reverse(units_[unit].begin(), units_[unit].end());
        place(row);
        if (crossingsOf(row, unit) < before) continue;
        std::reverse(units_[unit].begin(), units_[unit].end());
        place(row);
      }
    }
  }

  // Each group of a row in turn (whole sibship runs, or single units) is
  // taken out and put back at the place among the others where its lines
  // cross the fewest lines of the others, its own place on a tie; the
  // anchored groups at the head of the row stay there.
  void sift(bool units) {
    for (Row& row : rows_) {
      std::vector<Group> groups = units ? singles(row) : groupsOf(row, true);
      std::size_t head = 0;
      while (head < groups.size() && anchoredGroup(groups[head])) ++head;
      if (groups.size() - head < 2) continue;
      std::vector<Ends> ends;
      ends.reserve(groups.size());
      for (const Group& g : groups) {
        ends.push_back(endsOf(g, row));
        std::sort(ends.back().up.begin(), ends.back().up.end());
        std::sort(ends.back().down.begin(), ends.back().down.end());
      }
      std::vector<std::size_t> sequence(groups.size());  // group indices, left to right
      std::iota(sequence.begin(), sequence.end(), 0);
      bool changed = false;
      for (std::size_t g = head; g < groups.size(); ++g) {
        if (anchoredGroup(groups[g])) continue;
        const Ends& mine = ends[g];
        if (mine.up.empty() && mine.down.empty()) continue;
        const std::size_t from = static_cast<std::size_t>(std::find(sequence.begin(), sequence.end(), g) - sequence.begin());
        work_ += static_cast<long long>(sequence.size());
        sequence.erase(sequence.begin() + static_cast<std::ptrdiff_t>(from));
        // The cost of each slot in turn: all the others right of it, then
        // one more left of it at each step.
        long long cost = 0;
        for (std::size_t k = head; k < sequence.size(); ++k) cost += sortedCrossings(mine, ends[sequence[k]]);
        long long bestCost = cost;
        long long atFrom = cost;  // the slot it came from (anchored groups never move, so from >= head)
        std::size_t bestSlot = head;
        for (std::size_t k = head; k < sequence.size(); ++k) {
          const Ends& other = ends[sequence[k]];
          cost += sortedCrossings(other, mine) - sortedCrossings(mine, other);
          if (k + 1 == from) atFrom = cost;
          if (cost < bestCost) {
            bestCost = cost;
            bestSlot = k + 1;
          }
        }
        // A tie with the place it came from keeps it there.
        if (atFrom <= bestCost) bestSlot = from;
        if (bestSlot != from) changed = true;
        sequence.insert(sequence.begin() + static_cast<std::ptrdiff_t>(bestSlot), g);
      }
      if (!changed) continue;
      row.units.clear();
      for (std::size_t g : sequence) row.units.insert(row.units.end(), groups[g].units.begin(), groups[g].units.end());
      place(row);
    }
  }

  // Neighbouring groups of a row (a sibship's run of units, or a unit) are
  // exchanged while that removes crossings with the rows above and below.
  void exchange() {
    for (Row& row : rows_) {
      for (int pass = 0; pass < kExchangePasses; ++pass) {
        bool changed = false;
        std::vector<Group> groups = groupsOf(row, true);
        for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
          if (anchoredGroup(groups[i]) || anchoredGroup(groups[i + 1])) continue;
          const Ends a = endsOf(groups[i], row);
          const Ends b = endsOf(groups[i + 1], row);
          if (crossings(b, a) < crossings(a, b)) {
            std::swap(groups[i], groups[i + 1]);
            changed = true;
            ++i;  // the moved group is judged again in the next pass
          }
        }
        if (!changed) break;
        row.units.clear();
        for (const Group& g : groups) row.units.insert(row.units.end(), g.units.begin(), g.units.end());
        place(row);
      }
    }
  }

 private:
  struct Row {
    int generation = 0;
    int page = 0;             // 1 on the patient's own side, which the placement mirrors
    std::vector<int> units;   // left to right
    std::vector<int> slots;   // the places of this page's units among the generation's units
    std::size_t size = 0;     // nodes
  };

  struct Group {
    int key = -1;
    std::vector<int> units;
  };

  struct Ends {
    std::vector<double> up;
    std::vector<double> down;
  };

  int page(int node) const { return s_.mirror[node] ? 1 : 0; }

  void buildUnits(const RowOrder& start) {
    const std::size_t n = s_.generation.size();
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    const auto find = [&](int a) {
      while (parent[a] != a) a = parent[a] = parent[parent[a]];
      return a;
    };
    for (std::size_t u = 0; u < n; ++u) {
      if (!s_.isUnion[u]) continue;
      for (int p : s_.parentsByUnion[u]) {
        if (s_.generation[p] == s_.generation[u] && page(p) == page(static_cast<int>(u))) {
          parent[find(p)] = find(static_cast<int>(u));
        }
      }
    }
    std::map<int, int> unitOfRoot;
    for (const auto& [g, row] : start) {
      for (int node : row) {
        const auto [it, added] = unitOfRoot.try_emplace(find(node), static_cast<int>(units_.size()));
        if (added) units_.emplace_back();
        units_[it->second].push_back(node);
        unitOf_[node] = it->second;
      }
    }
    for (std::vector<int>& members : units_) linearise(members);
    // The patient stands first in its row, its unions first on its own side:
    // the placement measures everything from the patient and mirrors that
    // side about it.
    anchored_.assign(units_.size(), 0);
    if (s_.patient >= 0) {
      anchored_[unitOf_[s_.patient]] = 1;
      for (int u : s_.unionsByPerson[s_.patient]) {
        if (unitOf_[u] >= 0) anchored_[unitOf_[u]] = 1;
      }
    }
  }

  bool anchoredGroup(const Group& group) const {
    return std::any_of(group.units.begin(), group.units.end(), [&](int u) { return anchored_[u] != 0; });
  }

  // A unit that is a chain of couples (every union with two partners, every
  // person in at most two of them) is laid out along the chain, each
  // remarried person between its partners, its earlier union on the left as
  // drawn; any other unit keeps its order.
  void linearise(std::vector<int>& members) const {
    if (members.size() < 3) return;
    const auto in = [&](int node) { return std::find(members.begin(), members.end(), node) != members.end(); };
    std::size_t unions = 0;
    std::vector<int> ends;
    for (int m : members) {
      if (s_.isUnion[m]) {
        ++unions;
        const auto& partners = s_.parentsByUnion[m];
        if (partners.size() != 2 || !in(partners[0]) || !in(partners[1])) return;
      } else {
        const std::size_t degree = unionsIn(m, members).size();
        if (degree > 2 || degree == 0) return;
        if (degree == 1) ends.push_back(m);
      }
    }
    if (2 * unions + 1 != members.size() || ends.size() != 2) return;
    std::vector<int> chain{ends[0]};
    int previousUnion = -1;
    for (int person = ends[0];;) {
      int next = -1;
      for (int u : unionsIn(person, members)) {
        if (u != previousUnion) next = u;
      }
      if (next < 0) break;
      const auto& partners = s_.parentsByUnion[next];
      person = partners[0] == person ? partners[1] : partners[0];
      chain.push_back(next);
      chain.push_back(person);
      previousUnion = next;
    }
    if (chain.size() != members.size()) return;  // a cycle: two partners married twice
    // Votes of the remarried persons: earlier union first as drawn (the
    // patient's side is drawn mirrored).
    int votes = 0;
    for (std::size_t i = 2; i + 2 < chain.size(); i += 2) {
      const auto& own = s_.unionsByPerson[chain[i]];
      const auto rank = [&](int u) { return std::find(own.begin(), own.end(), u) - own.begin(); };
      const bool forward = rank(chain[i - 1]) < rank(chain[i + 1]);
      votes += (forward != (page(chain[i]) == 1)) ? 1 : -1;
    }
    // Without a vote, the chain keeps the direction it had.
    const auto at = [&](int node) { return std::find(members.begin(), members.end(), node) - members.begin(); };
    const bool reverse = votes < 0 || (votes == 0 && at(chain.front()) > at(chain.back()));
    if (reverse) std::reverse(chain.begin(), chain.end());
    members = std::move(chain);
  }

  std::vector<int> unionsIn(int person, const std::vector<int>& members) const {
    std::vector<int> result;
    for (int u : s_.unionsByPerson[person]) {
      if (std::find(members.begin(), members.end(), u) != members.end()) result.push_back(u);
    }
    return result;
  }

  // The two sides of a row take back the places their units had among the
  // row's units, so that each unit stays in one piece and the sides keep
  // their interleaving.
  void buildRows(const RowOrder& start) {
    for (const auto& [g, row] : start) {
      std::vector<int> sequence;
      for (int node : row) {
        const int unit = unitOf_[node];
        if (std::find(sequence.begin(), sequence.end(), unit) == sequence.end()) sequence.push_back(unit);
      }
      unitCounts_.emplace_back(g, sequence.size());
      Row pages[2];
      for (int p = 0; p < 2; ++p) {
        pages[p].generation = g;
        pages[p].page = p;
      }
      for (std::size_t k = 0; k < sequence.size(); ++k) {
        Row& r = pages[page(units_[sequence[k]].front())];
        r.slots.push_back(static_cast<int>(k));
        r.units.push_back(sequence[k]);
        r.size += units_[sequence[k]].size();
      }
      for (Row& r : pages) {
        if (r.units.empty()) continue;
        place(r);
        rows_.push_back(std::move(r));
      }
    }
  }

  // Places within the row's page, from 0 to 1, so that rows of different
  // lengths compare.
  void place(const Row& row) {
    const double total = static_cast<double>(row.size);
    double k = 0;
    for (int unit : row.units) {
      for (int node : units_[unit]) pos_[node] = (k++ + 0.5) / total;
    }
  }

  double unitPlace(int unit) const {
    double sum = 0;
    for (int m : units_[unit]) sum += pos_[m];
    return sum / static_cast<double>(units_[unit].size());
  }

  // The member's filiation source when it stands in the row above, on the same side.
  int parentAbove(int node, const Row& row) const {
    if (s_.isUnion[node]) return -1;
    const int source = s_.parentUnionOfPerson[node];
    if (source < 0 || s_.generation[source] != row.generation - 1 || page(source) != row.page) return -1;
    return source;
  }

  bool below(int child, const Row& row) const {
    return s_.generation[child] == row.generation + 1 && page(child) == row.page;
  }

  int birthRank(int source, int child) const {
    const auto& children = s_.childrenByUnion[source];
    return static_cast<int>(std::find(children.begin(), children.end(), child) - children.begin());
  }

  int keyOf(int unit, const Row& row) const {
    for (int m : units_[unit]) {
      if (parentAbove(m, row) >= 0) return parentAbove(m, row);
    }
    return -1;
  }

  int rankOf(int unit, const Row& row) const {
    for (int m : units_[unit]) {
      const int source = parentAbove(m, row);
      if (source >= 0) return birthRank(source, m);
    }
    return 0;
  }

  // The row's units grouped by sibship: every unit of a key together (at
  // its first appearance), or only runs of consecutive units of one key.
  std::vector<Group> groupsOf(const Row& row, bool runsOnly) const {
    std::vector<Group> groups;
    std::map<int, std::size_t> byKey;
    for (int unit : row.units) {
      const int key = keyOf(unit, row);
      if (key >= 0 && runsOnly && !groups.empty() && groups.back().key == key) {
        groups.back().units.push_back(unit);
        continue;
      }
      if (key >= 0 && !runsOnly) {
        const auto [it, added] = byKey.try_emplace(key, groups.size());
        if (!added) {
          groups[it->second].units.push_back(unit);
          continue;
        }
      }
      groups.push_back({key, {unit}});
    }
    return groups;
  }

  Ends endsOf(const Group& group, const Row& row) const {
    Ends ends;
    for (int unit : group.units) {
      for (int m : units_[unit]) {
        const int source = parentAbove(m, row);
        if (source >= 0) ends.up.push_back(pos_[source]);
        for (int child : s_.childrenByUnion[m]) {
          if (below(child, row)) ends.down.push_back(pos_[child]);
        }
      }
    }
    return ends;
  }

  // Pairs of lines whose ends stand in opposite orders: the lines sorted by
  // their upper end, the inversions of their lower ends counted by merging.
  static long long inversions(std::vector<std::pair<double, double>>& lines) {
    std::sort(lines.begin(), lines.end());
    std::vector<double> lower(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) lower[i] = lines[i].second;
    std::vector<double> buffer;
    return strictInversions(lower, buffer);
  }

  // Crossings between the lines of a unit (to its parents above, to its
  // children below) and the other lines between the same rows, its own
  // included.
  long long crossingsOf(const Row& row, int unit) const {
    std::vector<std::pair<double, double>> up;
    std::vector<std::pair<double, double>> down;
    std::vector<char> mine;
    std::vector<char> mineDown;
    for (int other : row.units) {
      for (int m : units_[other]) {
        const int source = parentAbove(m, row);
        if (source >= 0) {
          up.emplace_back(pos_[source], pos_[m]);
          mine.push_back(other == unit);
        }
        for (int child : s_.childrenByUnion[m]) {
          if (!below(child, row)) continue;
          down.emplace_back(pos_[m], pos_[child]);
          mineDown.push_back(other == unit);
        }
      }
    }
    long long count = 0;
    const auto tally = [&](const std::vector<std::pair<double, double>>& lines, const std::vector<char>& own) {
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!own[i]) continue;
        for (std::size_t j = 0; j < lines.size(); ++j) {
          if (j == i || (own[j] && j < i)) continue;
          if ((lines[i].first - lines[j].first) * (lines[i].second - lines[j].second) < 0) ++count;
        }
      }
    };
    tally(up, mine);
    tally(down, mineDown);
    return count;
  }

  // The row's units, each a group of its own.
  std::vector<Group> singles(const Row& row) const {
    std::vector<Group> groups;
    for (int unit : row.units) groups.push_back({keyOf(unit, row), {unit}});
    return groups;
  }

  // As crossings(), on ends sorted ascending: for each end on the left,
  // the ends on the right that are smaller.
  static long long sortedCrossings(const Ends& left, const Ends& right) {
    long long count = 0;
    for (auto side : {&Ends::up, &Ends::down}) {
      const std::vector<double>& l = left.*side;
      const std::vector<double>& r = right.*side;
      std::size_t j = 0;
      for (double value : l) {
        while (j < r.size() && r[j] < value) ++j;
        count += static_cast<long long>(j);
      }
    }
    return count;
  }

  // Crossings between the lines of a group standing left and one standing right.
  static long long crossings(const Ends& left, const Ends& right) {
    long long count = 0;
    for (auto side : {&Ends::up, &Ends::down}) {
      for (double l : left.*side) {
        for (double r : right.*side) count += l > r ? 1 : 0;
      }
    }
    return count;
  }

  // The barycentre or the median of values_.
  double middle() {
    if (!medians_) {
      double sum = 0;
      for (double v : values_) sum += v;
      return sum / static_cast<double>(values_.size());
    }
    std::sort(values_.begin(), values_.end());
    const std::size_t n = values_.size();
    return n % 2 ? values_[n / 2] : (values_[n / 2 - 1] + values_[n / 2]) / 2;
  }

  const Structure& s_;
  bool medians_ = false;
  std::vector<double> values_;  // the neighbours' places of the unit being keyed
  std::vector<int> unitOf_;
  std::vector<std::vector<int>> units_;
  std::vector<char> anchored_;  // per unit
  std::vector<double> pos_;
  std::vector<Row> rows_;  // by generation, then page
  std::vector<std::pair<int, std::size_t>> unitCounts_;
  long long work_ = 0;  // groups compared while sifting
};

}  // namespace

RowOrder unitOrder(const Structure& structure, const RowOrder& start) { return Reducer(structure, start).order(); }

RowOrder twinsTogether(const Structure& s, RowOrder order) {
  for (auto& entry : order) {
    // A named reference, not a structured binding: the lambdas below capture it.
    auto& row = entry.second;
    for (std::size_t k = 0; k < row.size(); ++k) {
      const int twin = row[k];
      if (s.isUnion[twin] || s.twinSet[twin] < 0 || !s.unionsByPerson[twin].empty() || s.pinned[twin] ||
          twin == s.patient) {
        continue;
      }
      const auto sameSet = [&](int node) {
        return node != twin && !s.isUnion[node] && s.twinSet[node] == s.twinSet[twin] &&
               s.parentUnionOfPerson[node] == s.parentUnionOfPerson[twin] && s.mirror[node] == s.mirror[twin];
      };
      if ((k > 0 && sameSet(row[k - 1])) || (k + 1 < row.size() && sameSet(row[k + 1]))) continue;
      const auto other = std::find_if(row.begin(), row.end(), sameSet);
      if (other == row.end()) continue;
      const int co = *other;
      const auto unionOf = [&](std::size_t at) {
        if (at >= row.size() || !s.isUnion[row[at]]) return false;
        const auto& unions = s.unionsByPerson[co];
        return std::find(unions.begin(), unions.end(), row[at]) != unions.end();
      };
      row.erase(row.begin() + static_cast<std::ptrdiff_t>(k));
      const std::size_t at = static_cast<std::size_t>(std::find(row.begin(), row.end(), co) - row.begin());
      const bool unionRight = unionOf(at + 1);
      const bool unionLeft = at > 0 && unionOf(at - 1);
      if (unionRight && unionLeft) {
        row.insert(row.begin() + static_cast<std::ptrdiff_t>(k), twin);  // remarried between two partners: as it was
        continue;
      }
      row.insert(row.begin() + static_cast<std::ptrdiff_t>(unionRight ? at : at + 1), twin);
    }
  }
  return order;
}

std::vector<RowOrder> reducedCrossingOrders(const Structure& structure, const RowOrder& start, bool medianOrder) {
  Reducer reducer(structure, start);
  std::vector<RowOrder> result;
  const auto keep = [&] {
    RowOrder order = reducer.order();
    if (std::find(result.begin(), result.end(), order) == result.end()) result.push_back(std::move(order));
  };
  reducer.sweepDown();
  reducer.exchange();
  keep();
  reducer.sweepUp();
  reducer.sweepDown();
  reducer.exchange();
  keep();
  // Further rounds while they remove crossings between the rows; the round
  // with the fewest is kept.
  long long fewest = reducer.total();
  auto best = reducer.snapshot();
  int idle = 0;
  for (int round = 0; round < kRounds && idle < kIdleRounds && fewest > 0 && reducer.work() < kSiftBudget; ++round) {
    ++idle;
    for (const bool down : {false, true}) {
      if (down) {
        reducer.sweepDown();
      } else {
        reducer.sweepUp();
      }
      reducer.sift(false);
      reducer.sift(true);
      reducer.flip();
      reducer.exchange();
      const long long now = reducer.total();
      if (now < fewest) {
        fewest = now;
        best = reducer.snapshot();
        idle = 0;
      }
    }
  }
  reducer.restore(best);
  keep();
  if (!medianOrder) return result;
  // The way dot orders: median sweeps, down and up in turn, each followed by
  // exchanges of neighbours while they remove crossings; the best round.
  Reducer dotLike(structure, start);
  dotLike.useMedians();
  fewest = -1;
  for (int round = 0; round < kMedianRounds; ++round) {
    if (round % 2 == 0) {
      dotLike.sweepDown();
    } else {
      dotLike.sweepUp();
    }
    dotLike.exchange();
    const long long now = dotLike.total();
    if (fewest < 0 || now < fewest) {
      fewest = now;
      best = dotLike.snapshot();
    }
  }
  dotLike.restore(best);
  RowOrder order = dotLike.order();
  if (std::find(result.begin(), result.end(), order) == result.end()) result.push_back(std::move(order));
  return result;
}

}  // namespace geno::layout
