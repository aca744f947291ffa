#include "core/layout/balanced_placement.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/layout/placement.h"
#include "core/layout/union_rows.h"

namespace geno::layout {

namespace {

constexpr double kHalfPerson = 30;
constexpr double kHalfUnion = 12;
constexpr int kRounds = 6;
constexpr double kSpring = 0.001;
constexpr double kPinnedRowTolerance = 60;

// The pulls on a person or a run of persons moving as one. Each person is
// also held at its place of the moment, which counts only where nothing
// pulls at all (a partner married in, a founder): such persons stay where
// they were, and the others go exactly where they are pulled.
struct Pull {
  double fixed = 0;  // a pinned person, the patient: their place holds whatever pulls
  double fixedWeighted = 0;
  double weight = 0;
  double weighted = 0;  // Σ weight · target
  double held = 0;
  double heldWeighted = 0;
  void add(double target, double w) {
    weighted += w * target;
    weight += w;
  }
  void hold(double at) {
    heldWeighted += at;
    held += 1;
  }
  void fix(double at) {
    fixedWeighted += at;
    fixed += 1;
  }
  void shift(double offset) {
    fixedWeighted -= fixed * offset;
    weighted -= weight * offset;
    heldWeighted -= held * offset;
  }
  void merge(const Pull& other) {
    fixed += other.fixed;
    fixedWeighted += other.fixedWeighted;
    weight += other.weight;
    weighted += other.weighted;
    held += other.held;
    heldWeighted += other.heldWeighted;
  }
  double mean() const {
    if (fixed > 0) return fixedWeighted / fixed;
    return weight > 0 ? weighted / weight : heldWeighted / held;
  }
};

struct Row {
  std::vector<int> persons;  // left to right
  std::vector<double> gap;   // least distance to the next one
  std::vector<char> rigid;   // partners side by side: exactly `gap`
};

class Balancer {
 public:
  Balancer(const std::vector<doc::Node>& nodes, const Structure& s, const std::vector<doc::Position>& written)
      : nodes_(nodes), s_(s), written_(written), x_(nodes.size()) {
    for (std::size_t i = 0; i < nodes.size(); ++i) x_[i] = written[i].x;
    sources_.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (s.isUnion[i]) continue;
      sources_[i] = s.unionsByPerson[i];
      if (!s.childrenByUnion[i].empty()) sources_[i].push_back(static_cast<int>(i));
    }
    // A pinned person stands in whichever row it was pinned near, as an
    // obstacle the others keep clear of.
    std::map<int, std::vector<int>> byGeneration;
    std::vector<int> pinned;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (s.isUnion[i]) continue;
      if (s.pinned[i]) {
        pinned.push_back(static_cast<int>(i));
      } else {
        byGeneration[s.generation[i]].push_back(static_cast<int>(i));
      }
    }
    for (int p : pinned) {
      for (auto& [g, persons] : byGeneration) {
        if (std::abs(written[p].y - kRowHeight * g) <= kPinnedRowTolerance) persons.push_back(p);
      }
    }
    for (auto& [g, persons] : byGeneration) {
      std::stable_sort(persons.begin(), persons.end(), [&](int a, int b) { return x_[a] < x_[b]; });
      Row row;
      row.persons = persons;
      for (std::size_t k = 0; k + 1 < persons.size(); ++k) {
        const int a = persons[k];
        const int b = persons[k + 1];
        // Beside a pinned person, no closer than the written placement put
        // its neighbours (it keeps clear of them, by less than the spacing).
        if (s.pinned[a] || s.pinned[b]) {
          row.rigid.push_back(0);
          row.gap.push_back(std::min(s.spacing(a, b), written[b].x - written[a].x));
          continue;
        }
        const int u = sharedUnion(a, b);
        row.rigid.push_back(u >= 0 ? 1 : 0);
        row.gap.push_back(u >= 0 ? s.spacing(a, u) + s.spacing(u, b) : s.spacing(a, b));
      }
      generationOf_.push_back(g);
      rows_.push_back(std::move(row));
    }
  }

  std::vector<doc::Position> run() {
    for (int round = 0; round < kRounds; ++round) {
      for (std::size_t r = 0; r < rows_.size(); ++r) solve(r, true, true);
      for (std::size_t r = rows_.size(); r-- > 0;) solve(r, true, true);
    }
    // Last, every sibship under its union point where its row leaves room:
    // the children go under their parents, then each couple goes over its
    // children where its row leaves room (over a patient, who does not
    // move), and the children follow once more.
    for (std::size_t r = 0; r < rows_.size(); ++r) solve(r, true, false);
    for (std::size_t r = rows_.size(); r-- > 0;) solve(r, false, true);
    for (std::size_t r = 0; r < rows_.size(); ++r) solve(r, true, false);
    std::vector<double> x(x_.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = s_.isUnion[i] ? unionX(static_cast<int>(i)) : x_[i];
    return withUnionRows(nodes_, s_, x);
  }

 private:
  // The union of which both are partners, or -1.
  int sharedUnion(int a, int b) const {
    for (int u : s_.unionsByPerson[a]) {
      if (s_.isPartner(b, u)) return u;
    }
    return -1;
  }

  // A union point follows its partners: between two or more, beside a
  // single one as the written placement put it.
  double unionX(int u) const {
    const std::vector<int>& partners = s_.parentsByUnion[u];
    if (partners.empty()) return written_[u].x;
    if (partners.size() == 1) return x_[partners[0]] + written_[u].x - written_[partners[0]].x;
    double sum = 0;
    for (int partner : partners) sum += x_[partner];
    return sum / static_cast<double>(partners.size()) + kHalfPerson - kHalfUnion;
  }

  double centre(int node) const {
    return s_.isUnion[node] ? unionX(node) + kHalfUnion : x_[node] + kHalfPerson;
  }

  // The pulls on the persons of row r: toward the union point they hang
  // from (down), and so that the union points of their own unions stand
  // over the middle of their children (up).
  void solve(std::size_t r, bool down, bool up) {
    const Row& row = rows_[r];
    const int g = generationOf_[r];
    const std::size_t n = row.persons.size();
    std::vector<Pull>& pulls = pulls_;
    pulls.assign(n, Pull{});
    for (std::size_t k = 0; k < n; ++k) {
      const int person = row.persons[k];
      if (s_.pinned[person] || person == s_.patient) {
        pulls[k].fix(x_[person]);
        continue;
      }
      pulls[k].hold(x_[person]);
      // While parents and children draw each other, a couple whose union
      // point sits between them could drift together without end: a weak
      // spring keeps each person near where the written placement began.
      if (up && down) pulls[k].add(written_[person].x, kSpring);
      const int parents = s_.parentUnionOfPerson[person];
      if (down && parents >= 0 && s_.generation[parents] < g) {
        // While the rows draw each other, each child toward the union point
        // (a sibship gathers); at the end the sibship as it stands is moved
        // under it, so that siblings kept apart by their own families stay
        // apart.
        const double shift = centre(parents) - (up ? x_[person] + kHalfPerson : sibshipMiddle(parents, g));
        pulls[k].add(x_[person] + shift, 1);
      }
      if (!up) continue;
      for (int source : sources_[person]) {
        double sum = 0;
        int count = 0;
        for (int child : s_.childrenByUnion[source]) {
          if (s_.generation[child] <= g) continue;
          sum += x_[child] + kHalfPerson;
          ++count;
        }
        if (count == 0) continue;
        const double shift = sum / count - centre(source);
        const double share = s_.isUnion[source] ? static_cast<double>(s_.parentsByUnion[source].size()) : 1;
        pulls[k].add(x_[person] + shift, count / share);
      }
    }
    // Least squares under "at least the gap" (exactly, side by side): with
    // every offset taken out, the positions must not decrease, which pooling
    // adjacent violators solves exactly.
    std::vector<double>& offset = offset_;
    offset.assign(n, 0);
    for (std::size_t k = 1; k < n; ++k) offset[k] = offset[k - 1] + row.gap[k - 1];
    std::vector<Block>& blocks = blocks_;
    blocks.clear();
    for (std::size_t k = 0; k < n;) {
      Block b{{}, k, k};
      for (;;) {
        pulls[b.last].shift(offset[b.last]);
        b.pull.merge(pulls[b.last]);
        if (b.last + 1 < n && row.rigid[b.last]) {
          ++b.last;
        } else {
          break;
        }
      }
      k = b.last + 1;
      while (!blocks.empty() && blocks.back().pull.mean() >= b.pull.mean()) {
        b.pull.merge(blocks.back().pull);
        b.first = blocks.back().first;
        blocks.pop_back();
      }
      blocks.push_back(b);
    }
    for (const Block& b : blocks) {
      for (std::size_t k = b.first; k <= b.last; ++k) x_[row.persons[k]] = b.pull.mean() + offset[k];
    }
  }

  // The middle of a source's children standing in row g.
  double sibshipMiddle(int source, int g) const {
    double lo = 0;
    double hi = 0;
    bool any = false;
    for (int child : s_.childrenByUnion[source]) {
      if (s_.generation[child] != g) continue;
      const double c = x_[child] + kHalfPerson;
      lo = any ? std::min(lo, c) : c;
      hi = any ? std::max(hi, c) : c;
      any = true;
    }
    return (lo + hi) / 2;
  }

  const std::vector<doc::Node>& nodes_;
  const Structure& s_;
  const std::vector<doc::Position>& written_;
  std::vector<double> x_;
  std::vector<Row> rows_;
  std::vector<int> generationOf_;
  // The filiation sources each person stands over: its unions, and itself
  // when it is the single parent of a child.
  std::vector<std::vector<int>> sources_;
  // Scratch space of one row's solution.
  struct Block {
    Pull pull;
    std::size_t first;
    std::size_t last;
  };
  std::vector<Pull> pulls_;
  std::vector<double> offset_;
  std::vector<Block> blocks_;
};

}  // namespace

std::vector<doc::Position> balancePlacement(const std::vector<doc::Node>& nodes, const Structure& structure,
                                            const std::vector<doc::Position>& written) {
  return Balancer(nodes, structure, written).run();
}

}  // namespace geno::layout
