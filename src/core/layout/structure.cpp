#include "core/layout/structure.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <unordered_map>

#include "core/document/dates.h"
#include "core/document/graph.h"

namespace geno::layout {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of a line's label that can hold digits, as the label writes
// them: the couple dates, else the period, else the free label. The
// abbreviations between them hold none, so the years read the same.
std::string labelDigitsText(const doc::EdgeData& data) {
  std::string text;
  const auto add = [&](const std::optional<std::string>& field) {
    if (field && !field->empty()) text += *field + " | ";
  };
  add(data.dateUnion);
  add(data.dateSeparation);
  add(data.dateDivorce);
  const std::string_view type = doc::structuralTypeOf(data);
  if (type != doc::structural::kGermain && !doc::isTwinType(type)) {
    add(data.dateDebut);
    add(data.dateFin);
  }
  if (text.empty()) text = doc::textOf(data.eventLabel);
  return text;
}

void keepSmallest(std::optional<int>& year, int candidate) {
  if (!year || candidate < *year) year = candidate;
}

// Stable insertion by key: an element without key keeps its place relative
// to its neighbours, as a comparison that calls them equal would.
void sortByBirth(std::vector<int>& children, const std::vector<std::optional<int>>& key, bool descending) {
  const auto before = [&](int a, int b) {
    if (!key[a] || !key[b]) return false;
    return descending ? *key[a] > *key[b] : *key[a] < *key[b];
  };
  for (std::size_t i = 1; i < children.size(); ++i) {
    const int value = children[i];
    std::size_t j = i;
    while (j > 0 && before(value, children[j - 1])) {
      children[j] = children[j - 1];
      --j;
    }
    children[j] = value;
  }
}

bool usablePosition(const doc::Position& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && !(p.x == 0 && p.y == 0);
}

// The initial order: every node appended once to its generation's row.
class InitialOrder {
 public:
  explicit InitialOrder(Structure& s) : s_(s), placed_(s.generation.size(), 0) {}

  void run(const std::vector<doc::Node>& nodes) {
    const int n = static_cast<int>(nodes.size());
    if (s_.patient >= 0) placePerson(s_.patient, false, s_.patient, nullptr);
    for (int i = 0; i < n; ++i) {
      if (!placed_[i] && !s_.isUnion[i] && s_.parentUnionOfPerson[i] < 0) placePerson(i, false, i, nullptr);
    }
    for (int i = 0; i < n; ++i) {
      if (placed_[i]) continue;
      if (s_.isUnion[i]) {
        placeUnion(i, i, nullptr, false);
      } else {
        placePerson(i, false, i, nullptr);
      }
    }
    regroupOriginBlocks();
  }

 private:
  using Step = std::function<void()>;
  using Queue = std::deque<Step>;

  void append(int node) {
    placed_[node] = 1;
    s_.order[s_.generation[node]].push_back(node);
    log_.push_back(node);
  }

  void placePerson(int p, bool asChild, int root, Queue* queue) {
    append(p);
    if (asChild) s_.childOfUnion[p] = 1;
    s_.rootOf[p] = root;
    for (int u : s_.unionsByPerson[p]) {
      if (!placed_[u]) placeUnion(u, root, queue, false);
    }
    if (queue) {
      queue->push_back([this, p] { ascend(p); });
    } else {
      ascend(p);
    }
  }

  void placeUnion(int u, int root, Queue* queue, bool deferChildren) {
    placed_[u] = 1;
    s_.rootOf[u] = root;
    std::vector<int> waiting;
    for (int partner : s_.parentsByUnion[u]) {
      if (!placed_[partner] && std::find(waiting.begin(), waiting.end(), partner) == waiting.end()) {
        waiting.push_back(partner);
      }
    }
    std::vector<int> newlyPlaced;
    const auto appendPartner = [&](int partner) {
      append(partner);
      s_.rootOf[partner] = root;
      newlyPlaced.push_back(partner);
    };
    if (waiting.size() < 2) {
      log_.push_back(u);
      s_.order[s_.generation[u]].push_back(u);
      if (!waiting.empty()) appendPartner(waiting[0]);
    } else {
      const bool secondFirst = s_.unionsByPerson[waiting[1]].size() < s_.unionsByPerson[waiting[0]].size();
      appendPartner(waiting[secondFirst ? 1 : 0]);
      log_.push_back(u);
      s_.order[s_.generation[u]].push_back(u);
      appendPartner(waiting[secondFirst ? 0 : 1]);
    }
    Queue own;
    Queue* q = queue ? queue : &own;
    const auto children = [this, u, root, q] {
      for (int child : s_.childrenByUnion[u]) {
        if (!placed_[child]) placePerson(child, true, root, q);
      }
    };
    if (deferChildren) q->push_back(children);
    for (int partner : newlyPlaced) {
      for (int v : s_.unionsByPerson[partner]) {
        if (!placed_[v]) placeUnion(v, root, q, true);
      }
    }
    if (!deferChildren) children();
    if (!queue) {
      // Steps queued while these run are dropped: what they would have
      // placed is placed later, as roots.
      const std::size_t count = own.size();
      for (std::size_t i = 0; i < count; ++i) {
        Step step = std::move(own[i]);
        step();
      }
    }
    for (int partner : newlyPlaced) {
      if (queue) {
        queue->push_back([this, partner] { ascend(partner); });
      } else {
        ascend(partner);
      }
    }
  }

  void ascend(int p) {
    const int source = s_.parentUnionOfPerson[p];
    if (source < 0 || placed_[source]) return;
    const std::size_t start = log_.size();
    placeUnion(source, p, nullptr, false);
    s_.originBlocks.push_back({p, source, std::vector<int>(log_.begin() + static_cast<std::ptrdiff_t>(start), log_.end())});
  }

  // In each row, the families of origin that have members in it are laid out
  // in the order of their anchors within the anchors' own rows.
  void regroupOriginBlocks() {
    std::vector<int> indexInRow(s_.generation.size(), 0);
    for (const auto& [g, row] : s_.order) {
      for (std::size_t i = 0; i < row.size(); ++i) indexInRow[row[i]] = static_cast<int>(i);
    }
    std::unordered_map<int, std::vector<std::size_t>> blocksOfNode;
    for (std::size_t b = 0; b < s_.originBlocks.size(); ++b) {
      for (int member : s_.originBlocks[b].members) blocksOfNode[member].push_back(b);
    }
    for (auto& [g, row] : s_.order) {
      std::vector<std::size_t> blocks;
      for (int node : row) {
        const auto it = blocksOfNode.find(node);
        if (it == blocksOfNode.end()) continue;
        for (std::size_t b : it->second) {
          if (std::find(blocks.begin(), blocks.end(), b) == blocks.end()) blocks.push_back(b);
        }
      }
      if (blocks.size() < 2) continue;
      std::stable_sort(blocks.begin(), blocks.end(), [&](std::size_t a, std::size_t b) {
        return indexInRow[s_.originBlocks[a].anchor] < indexInRow[s_.originBlocks[b].anchor];
      });
      const int generation = g;
      std::vector<char> inBlocks(s_.generation.size(), 0);
      for (std::size_t b : blocks) {
        for (int member : s_.originBlocks[b].members) {
          if (s_.generation[member] == generation) inBlocks[member] = 1;
        }
      }
      std::vector<int> filling;
      std::vector<char> used(s_.generation.size(), 0);
      for (std::size_t b : blocks) {
        for (int member : s_.originBlocks[b].members) {
          if (inBlocks[member] && !used[member]) {
            used[member] = 1;
            filling.push_back(member);
          }
        }
      }
      std::size_t next = 0;
      for (int& slot : row) {
        if (inBlocks[slot]) slot = filling[next++];
      }
    }
  }

  Structure& s_;
  std::vector<char> placed_;
  std::vector<int> log_;
};

}  // namespace

std::vector<int> labelYears(std::string_view text) {
  std::vector<int> years;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isDigit(text[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && isDigit(text[j])) ++j;
    const std::string_view run = text.substr(i, j - i);
    if (run.size() == 4) {
      years.push_back(std::stoi(std::string(run)));
    } else if (run.size() == 2) {
      const int n = std::stoi(std::string(run));
      years.push_back(n <= 30 ? 2000 + n : 1900 + n);
    }
    i = j;
  }
  return years;
}

int findPatient(const std::vector<doc::Node>& nodes) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (doc::isPerson(nodes[i]) && doc::isPatient(nodes[i])) return static_cast<int>(i);
  }
  return -1;
}

Structure computeStructure(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                           const Generations& generations, int patient) {
  const std::size_t n = nodes.size();
  Structure s;
  s.patient = patient;
  s.generation.assign(n, 0);
  s.isUnion.assign(n, 0);
  s.pinned.assign(n, 0);
  s.usable.assign(n, 0);
  s.parentsByUnion.assign(n, {});
  s.childrenByUnion.assign(n, {});
  s.unionsByPerson.assign(n, {});
  s.parentUnionOfPerson.assign(n, -1);
  s.childOfUnion.assign(n, 0);
  s.rootOf.assign(n, -1);
  s.mirror.assign(n, 0);

  std::unordered_map<std::string_view, int> index;
  index.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const doc::Node& node = nodes[i];
    index.try_emplace(node.id, static_cast<int>(i));
    s.isUnion[i] = doc::isUnion(node) ? 1 : 0;
    if (!s.isUnion[i]) {
      ++s.persons;
      s.pinned[i] = doc::isPinned(node) ? 1 : 0;
    }
    s.usable[i] = usablePosition(node.position) ? 1 : 0;
    const auto g = generations.find(node.id);
    s.generation[i] = g == generations.end() ? 0 : g->second;
  }
  const auto find = [&](const std::string& id) {
    const auto it = index.find(id);
    return it == index.end() ? -1 : it->second;
  };

  std::vector<std::optional<int>> year(n);
  std::vector<std::optional<int>> birthKey(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!s.isUnion[i]) birthKey[i] = doc::dateSortKey(doc::textOf(doc::identityOf(nodes[i]).birthDate));
  }
  for (const doc::Edge& edge : edges) {
    const int source = find(edge.source);
    const int target = find(edge.target);
    if (source < 0 || target < 0 || source == target) continue;
    if (doc::isCoupleEdge(edge)) {
      if (!s.isUnion[target] || s.isUnion[source]) continue;
      auto& partners = s.parentsByUnion[target];
      if (std::find(partners.begin(), partners.end(), source) == partners.end()) partners.push_back(source);
      auto& unions = s.unionsByPerson[source];
      if (std::find(unions.begin(), unions.end(), target) == unions.end()) unions.push_back(target);
      for (int y : labelYears(labelDigitsText(edge.data))) keepSmallest(year[target], y);
      if (edge.data.timeline) {
        for (const doc::EdgeEvent& event : *edge.data.timeline) {
          const std::string& date = doc::textOf(event.date);
          if (date.size() >= 4 && std::all_of(date.begin(), date.begin() + 4, isDigit)) {
            keepSmallest(year[target], std::stoi(date.substr(0, 4)));
          }
        }
      }
    } else if (doc::isFiliationEdge(edge)) {
      if (s.isUnion[target]) continue;
      auto& children = s.childrenByUnion[source];
      if (std::find(children.begin(), children.end(), target) == children.end()) children.push_back(target);
      s.parentUnionOfPerson[target] = source;
    }
  }
  for (std::size_t u = 0; u < n; ++u) {
    if (!s.isUnion[u]) continue;
    for (int child : s.childrenByUnion[u]) {
      if (birthKey[child]) {
        keepSmallest(year[u], static_cast<int>(std::floor(static_cast<double>(*birthKey[child]) / 10000)));
      }
    }
  }
  for (auto& unions : s.unionsByPerson) {
    std::stable_sort(unions.begin(), unions.end(), [&](int a, int b) {
      if (!year[a] || !year[b]) return year[a].has_value() && !year[b].has_value();
      return *year[a] < *year[b];
    });
  }

  // The patient's own side: everything reached from the patient's unions
  // without passing through the patient.
  if (patient >= 0) {
    std::vector<int> stack;
    const auto reach = [&](int node) {
      if (node < 0 || node == patient || s.mirror[node]) return;
      s.mirror[node] = 1;
      stack.push_back(node);
    };
    for (int u : s.unionsByPerson[patient]) reach(u);
    while (!stack.empty()) {
      const int node = stack.back();
      stack.pop_back();
      if (s.isUnion[node]) {
        for (int partner : s.parentsByUnion[node]) reach(partner);
        for (int child : s.childrenByUnion[node]) reach(child);
      } else {
        for (int u : s.unionsByPerson[node]) reach(u);
        reach(s.parentUnionOfPerson[node]);
      }
    }
  }
  for (std::size_t source = 0; source < n; ++source) {
    sortByBirth(s.childrenByUnion[source], birthKey, s.mirror[source] != 0);
  }

  InitialOrder(s).run(nodes);
  return s;
}

}  // namespace geno::layout
