/*
 * Turns the document's nodes and lines into lists of partners, children and unions held by node
 * index, then derives a first left-to-right order for each generation's row. computeStructure
 * reads the lines, dates each union by the smallest year found, and uses years and birth dates to
 * sort unions and children. The side reached through the patient's unions has to be marked before
 * the children are sorted, since the mark reverses their direction. The walk in InitialOrder comes
 * last because it follows those sorted lists; it writes the rows, roots and origin blocks into the
 * same Structure and finally regroups the rows by family of origin.
 */
#include "core/layout/structure.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <limits>
#include <unordered_map>

#include "core/document/dates.h"
#include "core/document/graph.h"

namespace geno::layout {

namespace {

// A plain range test, so bytes of accented letters, which are negative where char is signed, are
// valid input and simply fail.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of a line's label that can hold digits, as the label writes
// them: the couple dates, else the period, else the free label. The
// abbreviations between them hold none, so the years read the same.
std::string labelDigitsText(const doc::EdgeData& data) {
  std::string text;
  // The separator keeps neighbouring fields apart: "1990" and "1995" become two runs of four
  // digits, where "19901995" would be one run of eight that labelYears skips.
  const auto add = [&](const std::optional<std::string>& field) {
    if (field && !field->empty()) text += *field + " | ";
  };
  add(data.dateUnion);
  add(data.dateSeparation);
  add(data.dateDivorce);
  const std::string_view type = doc::structuralTypeOf(data);
  // On germain and twin lines the period is not read, so a line holding only a period falls
  // through to the free label.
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
  // Missing keys make "equal" non-transitive: with keys 1950, none, 1940, each neighbour pair ties
  // although 1940 precedes 1950. The standard sorts require a consistent ordering, hence the
  // insertion by hand, which stops at the first element not to be passed and leaves this example
  // unchanged.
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

// The exact origin counts as no position at all, while (0, 120) is usable; NaN and infinite
// coordinates are rejected too.
bool usablePosition(const doc::Position& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && !(p.x == 0 && p.y == 0);
}

// The initial order: every node appended once to its generation's row.
//
// Placing a person places its unions, placing a union its partners and
// children, and each of them climbs to its family of origin: a walk whose
// depth follows the lines of descent. It runs on an explicit stack of frames,
// each resuming where its nested step left off, so that a long chain of
// generations cannot exhaust the call stack.
class InitialOrder {
 public:
  // The structure must already hold its generations, since their count sizes placed_, as well as
  // its sorted lists, which the walk reads through this reference.
  explicit InitialOrder(Structure& s) : s_(s), placed_(s.generation.size(), 0) {}

  // The starting points set the order of the rows: the patient first, then persons without a
  // family of origin, then whatever no walk has reached, such as a union without partners. Each
  // walk ends before the next begins, and regrouping waits for complete rows because it compares
  // indices within them.
  void run(const std::vector<doc::Node>& nodes) {
    const int n = static_cast<int>(nodes.size());
    if (s_.patient >= 0) drive(person(s_.patient, false, s_.patient, nullptr));
    for (int i = 0; i < n; ++i) {
      if (!placed_[i] && !s_.isUnion[i] && s_.parentUnionOfPerson[i] < 0) drive(person(i, false, i, nullptr));
    }
    for (int i = 0; i < n; ++i) {
      if (placed_[i]) continue;
      drive(s_.isUnion[i] ? unionFrame(i, i, nullptr, false) : person(i, false, i, nullptr));
    }
    regroupOriginBlocks();
  }

 private:
  // A step left for later: climbing from a person to its family of origin,
  // or placing the children of a union.
  struct Step;
  using Queue = std::deque<Step>;
  struct Step {
    bool ascend;
    int node;
    int root;
    Queue* queue;
  };

  enum class Kind { kPerson, kUnion, kChildren, kAscend };
  // Holds what a recursive call would keep in local variables. stage tells where to resume, and i
  // and j are cursors that the stages of a union reset and reuse.
  struct Frame {
    Kind kind = Kind::kPerson;
    int node = -1;
    int root = -1;
    Queue* queue = nullptr;  // where this walk's later steps go; none: run them at once
    bool flag = false;       // a person: placed as a child; a union: its children deferred
    int stage = 0;
    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t count = 0;
    // Held by pointer because frames move when the stack grows, while nested frames and queued
    // steps keep raw pointers to this queue. It lives until its union's frame is popped, after the
    // frames above it have gone.
    std::unique_ptr<Queue> own;  // a union placed without a queue runs its own
    Queue* q = nullptr;
    std::vector<int> newlyPlaced;
    std::size_t start = 0;
  };
  struct Outcome {
    bool done;                  // the frame has finished
    std::optional<Frame> next;  // a nested step to run first (or, when done, in its place)
  };

  static Frame frame(Kind kind, int node, int root = -1, Queue* queue = nullptr, bool flag = false) {
    Frame f;
    f.kind = kind;
    f.node = node;
    f.root = root;
    f.queue = queue;
    f.flag = flag;
    return f;
  }
  static Frame person(int p, bool asChild, int root, Queue* queue) { return frame(Kind::kPerson, p, root, queue, asChild); }
  static Frame unionFrame(int u, int root, Queue* queue, bool deferChildren) {
    return frame(Kind::kUnion, u, root, queue, deferChildren);
  }
  static Frame children(int u, int root, Queue* queue) { return frame(Kind::kChildren, u, root, queue); }
  static Frame ascent(int p) { return frame(Kind::kAscend, p); }

  void drive(Frame first) {
    std::vector<Frame> stack;
    stack.push_back(std::move(first));
    while (!stack.empty()) {
      // The frame reference is used only inside advance, and the nested frame comes back by value
      // and is pushed afterwards, so growth of the stack cannot leave a reference dangling.
      Outcome outcome = advance(stack.back());
      // Popping before pushing lets a finished frame be replaced by its successor without
      // deepening the stack. The pop also destroys the frame's own queue, so a frame that is done
      // must not hand on a step pointing to it.
      if (outcome.done) stack.pop_back();
      if (outcome.next) stack.push_back(std::move(*outcome.next));
    }
  }

  Outcome advance(Frame& f) {
    switch (f.kind) {
      case Kind::kPerson: return advancePerson(f);
      case Kind::kUnion: return advanceUnion(f);
      case Kind::kChildren: return advanceChildren(f);
      case Kind::kAscend: return advanceAscend(f);
    }
    return {true, std::nullopt};
  }

  // The log keeps the order of placement across all rows, and advanceAscend later cuts its blocks
  // out of it. Callers check placed_ first, so a node enters its row once.
  void append(int node) {
    placed_[node] = 1;
    s_.order[s_.generation[node]].push_back(node);
    log_.push_back(node);
  }

  Outcome advancePerson(Frame& f) {
    const int p = f.node;
    if (f.stage == 0) {
      append(p);
      if (f.flag) s_.childOfUnion[p] = 1;
      s_.rootOf[p] = f.root;
      f.stage = 1;
    }
    const std::vector<int>& unions = s_.unionsByPerson[p];
    while (f.i < unions.size()) {
      const int u = unions[f.i++];
      // Tested on each resumption, because the nested walk that just ended may have placed later
      // unions of this person as well.
      if (!placed_[u]) return {false, unionFrame(u, f.root, f.queue, false)};
    }
    // Under a union that is still running, the climb waits in the queue, so children and their
    // partners are placed before those partners' families of origin.
    if (f.queue) {
      f.queue->push_back({true, p, f.root, nullptr});
      return {true, std::nullopt};
    }
    return {true, ascent(p)};
  }

  // Places the union and its partners, then the other unions of the partners just placed, then its
  // own children, then the queued steps, and last lets the partners climb. The other unions run
  // with their children deferred: if A has unions u and v, v and its partner enter the rows before
  // the children of u, and the children of v follow from the queue.
  Outcome advanceUnion(Frame& f) {
    const int u = f.node;
    if (f.stage == 0) {
      placeUnionItself(f);
      if (!f.queue) f.own = std::make_unique<Queue>();
      f.q = f.queue ? f.queue : f.own.get();
      if (f.flag) f.q->push_back({false, u, f.root, f.q});
      f.stage = 1;
    }
    if (f.stage == 1) {
      while (f.i < f.newlyPlaced.size()) {
        const std::vector<int>& unions = s_.unionsByPerson[f.newlyPlaced[f.i]];
        while (f.j < unions.size()) {
          const int v = unions[f.j++];
          if (!placed_[v]) return {false, unionFrame(v, f.root, f.q, true)};
        }
        ++f.i;
        f.j = 0;
      }
      f.stage = 2;
      if (!f.flag) return {false, children(u, f.root, f.q)};
    }
    if (f.stage == 2) {
      // Steps queued while these run are dropped: what they would have
      // placed is placed later, as roots.
      f.stage = 3;
      f.i = 0;
      // With a queue received from outside there is nothing to run here, so the count is zero; the
      // union that owns the queue runs those steps.
      f.count = f.own ? f.own->size() : 0;
    }
    if (f.stage == 3) {
      if (f.i < f.count) {
        const Step step = (*f.own)[f.i++];
        return {false, step.ascend ? ascent(step.node) : children(step.node, step.root, step.queue)};
      }
      f.stage = 4;
      f.i = 0;
    }
    while (f.i < f.newlyPlaced.size()) {
      const int partner = f.newlyPlaced[f.i++];
      if (!f.queue) return {false, ascent(partner)};
      f.queue->push_back({true, partner, f.root, nullptr});
    }
    return {true, std::nullopt};
  }

  // The union and its partners not yet placed take their places in the rows.
  void placeUnionItself(Frame& f) {
    const int u = f.node;
    placed_[u] = 1;
    s_.rootOf[u] = f.root;
    std::vector<int> waiting;
    for (int partner : s_.parentsByUnion[u]) {
      if (!placed_[partner] && std::find(waiting.begin(), waiting.end(), partner) == waiting.end()) {
        waiting.push_back(partner);
      }
    }
    const auto appendPartner = [&](int partner) {
      append(partner);
      s_.rootOf[partner] = f.root;
      f.newlyPlaced.push_back(partner);
    };
    if (waiting.size() < 2) {
      log_.push_back(u);
      s_.order[s_.generation[u]].push_back(u);
      if (!waiting.empty()) appendPartner(waiting[0]);
    } else {
      // The partner with fewer unions goes first, leaving the other beside whatever is appended
      // next. If A has two unions and B one, a shared row reads B, u, A, then A's second union; on
      // a tie the stored order stays.
      const bool secondFirst = s_.unionsByPerson[waiting[1]].size() < s_.unionsByPerson[waiting[0]].size();
      appendPartner(waiting[secondFirst ? 1 : 0]);
      log_.push_back(u);
      s_.order[s_.generation[u]].push_back(u);
      appendPartner(waiting[secondFirst ? 0 : 1]);
    }
  }

  Outcome advanceChildren(Frame& f) {
    const std::vector<int>& kids = s_.childrenByUnion[f.node];
    while (f.i < kids.size()) {
      const int child = kids[f.i++];
      if (!placed_[child]) return {false, person(child, true, f.root, f.queue)};
    }
    return {true, std::nullopt};
  }

  // The first call ends at once if there is no family of origin or it is already placed. Otherwise
  // it notes the log's length and runs that family's whole walk with p as root; the second call
  // takes everything logged since as the block. Starting at length 5 and ending at 9, the members
  // are entries 5 to 8. Climbs nested inside add their nodes to the outer block too, so a node can
  // belong to several blocks.
  Outcome advanceAscend(Frame& f) {
    const int p = f.node;
    const int source = s_.parentUnionOfPerson[p];
    if (f.stage == 0) {
      if (source < 0 || placed_[source]) return {true, std::nullopt};
      f.start = log_.size();
      f.stage = 1;
      return {false, unionFrame(source, p, nullptr, false)};
    }
    s_.originBlocks.push_back(
        {p, source, std::vector<int>(log_.begin() + static_cast<std::ptrdiff_t>(f.start), log_.end())});
    return {true, std::nullopt};
  }

  // In each row, the families of origin that have members in it are laid out
  // in the order of their anchors within the anchors' own rows.
  void regroupOriginBlocks() {
    // Taken before any row is changed, so that all comparisons use the order the walk produced,
    // even for anchors in rows already regrouped.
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
      // Anchors may stand in different rows and share an index; the stable sort then keeps the
      // order in which the blocks were met in this row.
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
      // A node in nested blocks is taken by the first of them in sorted order, which keeps the
      // filling as long as the number of slots to fill.
      std::vector<char> used(s_.generation.size(), 0);
      for (std::size_t b : blocks) {
        for (int member : s_.originBlocks[b].members) {
          if (inBlocks[member] && !used[member]) {
            used[member] = 1;
            filling.push_back(member);
          }
        }
      }
      // Only slots held by block members are refilled; other nodes stay where they are. With row
      // a1, x, b1, a2 and block b's anchor left of block a's, the filling is b1, a1, a2 and the
      // row becomes b1, x, a1, a2.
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

// Reads whole runs of digits and ignores those that are not two or four long. Two digits fall
// between 1931 and 2030: "1987-95" gives 1987 and 1995, "30" gives 2030 and "31" gives 1931.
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

bool Structure::isPartner(int person, int u) const {
  const auto& partners = parentsByUnion[u];
  return std::find(partners.begin(), partners.end(), person) != partners.end();
}

// Gives the same distance whichever way round a union and its partner are passed. partnerSpacing
// is indexed by union and may be empty, as computeStructure leaves it; the fixed distances then
// apply.
double Structure::spacing(int a, int b) const {
  if (!related(a, b)) return kUnrelatedSpacing;
  if (!partnerSpacing.empty()) {
    if (isUnion[a] && isPartner(b, a)) return partnerSpacing[a];
    if (isUnion[b] && isPartner(a, b)) return partnerSpacing[b];
  }
  return isUnion[a] || isUnion[b] ? kUnionSpacing : kPersonSpacing;
}

// The first match in node order wins. The result -1 is accepted by computeStructure, which then
// marks no side and starts no walk from a patient.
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
    // The first node with a given id keeps it; a later duplicate has its own entries but no line
    // leads to it. The keys are views into the nodes' ids, so nothing is copied.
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
      // A repeated line adds no second partner, yet its dates below still count toward the union's
      // year.
      if (std::find(partners.begin(), partners.end(), source) == partners.end()) partners.push_back(source);
      auto& unions = s.unionsByPerson[source];
      if (std::find(unions.begin(), unions.end(), target) == unions.end()) unions.push_back(target);
      for (int y : labelYears(labelDigitsText(edge.data))) keepSmallest(year[target], y);
      if (edge.data.timeline) {
        for (const doc::EdgeEvent& event : *edge.data.timeline) {
          const std::string& date = doc::textOf(event.date);
          // Only a date that starts with four digits counts: "1987-05" gives 1987, "05/1987" is
          // passed over.
          if (date.size() >= 4 && std::all_of(date.begin(), date.begin() + 4, isDigit)) {
            keepSmallest(year[target], std::stoi(date.substr(0, 4)));
          }
        }
      }
    } else if (doc::isFiliationEdge(edge)) {
      if (s.isUnion[target]) continue;
      auto& children = s.childrenByUnion[source];
      if (std::find(children.begin(), children.end(), target) == children.end()) children.push_back(target);
      // With several filiation lines a person stays listed under each source, but the last line
      // read decides which family the walk climbs to.
      s.parentUnionOfPerson[target] = source;
    }
  }
  for (std::size_t u = 0; u < n; ++u) {
    if (!s.isUnion[u]) continue;
    for (int child : s.childrenByUnion[u]) {
      if (birthKey[child]) {
        // The year is the birth key without its last four digits: 19540312 gives 1954. A child
        // born before the dated union lowers the union's year, so 1960 becomes 1958 for a birth in
        // 1958.
        keepSmallest(year[u], static_cast<int>(std::floor(static_cast<double>(*birthKey[child]) / 10000)));
      }
    }
  }
  for (auto& unions : s.unionsByPerson) {
    std::stable_sort(unions.begin(), unions.end(), [&](int a, int b) {
      // Dated unions come before undated ones, and ties keep the order of the lines.
      if (!year[a] || !year[b]) return year[a].has_value() && !year[b].has_value();
      return *year[a] < *year[b];
    });
  }

  // The patient's own side: everything reached from the patient's unions
  // without passing through the patient.
  if (patient >= 0) {
    std::vector<int> stack;
    const auto reach = [&](int node) {
      // Marking a node before it is pushed makes it enter the stack once, so the walk ends even
      // when families are joined in a loop. The -1 of a person without a family of origin is
      // dropped here.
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
    // On the marked side the largest birth key comes first: births in 1950, 1953 and 1957 are
    // ordered 1957, 1953, 1950.
    sortByBirth(s.childrenByUnion[source], birthKey, s.mirror[source] != 0);
  }

  // Twin sets: persons joined by twin lines, each set named by its first member.
  s.twinSet.assign(n, -1);
  for (const doc::Edge& edge : edges) {
    if (!doc::isTwinType(doc::structuralTypeOf(edge.data))) continue;
    int a = find(edge.source);
    int b = find(edge.target);
    if (a < 0 || b < 0 || a == b || s.isUnion[a] || s.isUnion[b]) continue;
    a = s.twinSet[a] >= 0 ? s.twinSet[a] : a;
    b = s.twinSet[b] >= 0 ? s.twinSet[b] : b;
    if (a == b) continue;
    const int first = std::min(a, b);
    const int other = std::max(a, b);
    for (std::size_t i = 0; i < n; ++i) {
      if (s.twinSet[i] == other) s.twinSet[i] = first;
    }
    // Persons not yet in a set still hold -1, which the loop above does not touch, so both names
    // are written here.
    s.twinSet[first] = first;
    s.twinSet[other] = first;
  }

  InitialOrder(s).run(nodes);
  return s;
}

}  // namespace geno::layout
