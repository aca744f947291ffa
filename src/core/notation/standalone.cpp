#include "core/notation/standalone.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/base/whitespace.h"
#include "core/clinical/anonymise.h"
#include "core/clinical/households.h"
#include "core/document/graph.h"
#include "core/i18n/messages.h"
#include "core/layout/kinship.h"
#include "core/notation/decoration.h"
#include "core/notation/legend.h"
#include "core/notation/line_routes.h"
#include "core/notation/line_style.h"
#include "core/notation/person_symbol.h"
#include "core/notation/svg_writer.h"

namespace geno::notation {
namespace {

constexpr double kMargin = 24;
constexpr double kMentionLine = 14;
constexpr double kMentionSize = 11;

bool flagged(const doc::Edge& edge, const char* name) {
  const auto it = edge.data.extra.find(name);
  return it != edge.data.extra.end() && it->is_boolean() && it->get<bool>();
}

Text labelText(Point at, std::string text) {
  Text t;
  t.at = at;
  t.text = std::move(text);
  t.size = 11;
  t.weight = 600;
  t.anchor = Anchor::Middle;
  t.fill = std::string(colour::kInk);
  t.haloWidth = 3;
  return t;
}

Text incestWord(Point at) {
  Text t;
  t.at = at;
  t.text = i18n::translate("notation.inceste");
  t.size = 10.5;
  t.weight = 700;
  t.anchor = Anchor::Middle;
  t.fill = std::string(colour::kAbuse);
  t.haloWidth = 3;
  return t;
}

Point middle(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Builds the two layers of the lines: their strokes, and their labels and marks.
class LineLayers {
 public:
  LineLayers(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges)
      : nodes_(nodes), edges_(edges), scene_(makeLineScene(nodes, edges)) {
    for (std::size_t i = 0; i < edges.size(); ++i) scene_.edges[i].consanguineous = flagged(edges[i], "consanguineous");
    displays_ = decorateLines(scene_);
    for (const doc::Node& node : nodes) byId_.try_emplace(node.id, &node);
  }

  void draw(Group& lines, Group& decorations) {
    // Emotional links first, then couples, filiations, sibling bars and twins.
    for (LineKind kind : {LineKind::kEmotional, LineKind::kCouple, LineKind::kFiliation, LineKind::kSibling,
                          LineKind::kTwin}) {
      for (std::size_t i = 0; i < edges_.size(); ++i) {
        if (scene_.edges[i].kind != kind) continue;
        const std::vector<Polyline> strokes = lineStrokes(scene_, i, displays_[i], FiliationStyle::kStandalone);
        if (strokes.empty() || strokes.front().empty()) continue;
        Group line;
        line.attributes = {{"data-edge", edges_[i].id}};
        Group decor;
        decor.attributes = {{"data-edge-decor", edges_[i].id}};
        drawEdge(i, strokes, line, decor);
        lines.children.push_back(element(std::move(line)));
        if (!decor.children.empty()) decorations.children.push_back(element(std::move(decor)));
      }
    }
  }

 private:
  void drawEdge(std::size_t i, const std::vector<Polyline>& strokes, Group& line, Group& decor) {
    const doc::Edge& edge = edges_[i];
    const QualityStyle style = lineStyle(edge.data);
    const ArrowEnds arrows = arrowEnds(style, doc::directionOf(edge.data));
    const std::string colour(teinteColour(style.teinte));
    const std::string label = lineLabelText(edge.data);
    const auto styled = [&](const Polyline& points, bool withArrows) {
      Path path = polyline(points, stroke(colour, style.width, style.dash));
      if (withArrows && arrows.start) path.markerStart = std::string(kAbuseArrow);
      if (withArrows && arrows.end) path.markerEnd = std::string(kAbuseArrow);
      return element(std::move(path));
    };
    switch (scene_.edges[i].kind) {
      case LineKind::kEmotional:
      case LineKind::kSibling: {
        const Polyline& segment = strokes.front();
        const Point a = segment.front();
        const Point b = segment.back();
        for (Element& e : qualityOnSegment(a, b, style, arrows, std::string(kAbuseArrow))) line.children.push_back(std::move(e));
        const Point mid = middle(a, b);
        // A direct line given a couple status still shows its slashes, at its middle.
        for (Element& e : coupleSlashes(mid, doc::structuralTypeOf(edge.data))) line.children.push_back(std::move(e));
        if (!label.empty()) decor.children.push_back(element(labelText({mid.x, mid.y - 8}, label)));
        if (flagged(edge, "incest")) decor.children.push_back(element(incestWord({mid.x, mid.y + 15})));
        break;
      }
      case LineKind::kCouple: {
        for (const Polyline& s : strokes) line.children.push_back(styled(s, true));
        if (doc::textOf(edge.targetHandle) != doc::handle::kUnionRight) break;
        const EdgeDisplay& display = displays_[i];
        const Point mark = display.hasMarqueCouple ? display.marqueCouple : strokes.front().back();
        for (Element& e : coupleSlashes(mark, doc::structuralTypeOf(edge.data))) line.children.push_back(std::move(e));
        if (!label.empty()) coupleLabel(edge, mark, label, decor);
        break;
      }
      case LineKind::kFiliation: {
        line.children.push_back(styled(strokes.front(), true));
        const Polyline& route = strokes.front();
        if (!label.empty() && route.size() >= 3) {
          const double m = route[1].y;
          decor.children.push_back(element(labelText({(route[1].x + route[2].x) / 2, m - 8}, label)));
        }
        if (flagged(edge, "incest")) {
          const Point mid = middle(route.front(), route.back());
          decor.children.push_back(element(incestWord({mid.x, mid.y + 15})));
        }
        break;
      }
      case LineKind::kTwin: {
        for (const Polyline& s : strokes) line.children.push_back(element(polyline(s, stroke(std::string(colour::kInk), 2))));
        const Polyline& bracket = strokes.front();
        if (!label.empty() && bracket.size() == 3) {
          const double midHeight = (bracket[1].y + std::max(bracket[0].y, bracket[2].y)) / 2;
          decor.children.push_back(element(labelText({bracket[1].x, midHeight - 8}, label)));
        }
        break;
      }
    }
  }

  void coupleLabel(const doc::Edge& edge, Point mark, const std::string& label, Group& decor) {
    std::vector<std::string> lines{label};
    const std::vector<std::string> partners = doc::unionPartners(edges_, edge.target);
    const doc::Node* union_ = find(edge.target);
    const doc::Node* self = find(edge.source);
    if (partners.size() >= 2 && union_ && self) {
      const doc::Node* a = find(partners[0]);
      const doc::Node* b = find(partners[1]);
      const bool standard = union_->position.y + 12 == self->position.y + 46;
      if (a && b && standard) lines = wrapCoupleLabel(label, std::abs(b->position.x - a->position.x) - 60);
    }
    // The last line stands 10 above the mark, the earlier ones 12 higher each.
    double y = mark.y - 10 - 12 * static_cast<double>(lines.size() - 1);
    for (const std::string& text : lines) {
      decor.children.push_back(element(labelText({mark.x, y}, text)));
      y += 12;
    }
  }

  const doc::Node* find(const std::string& id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
  }

  const std::vector<doc::Node>& nodes_;
  const std::vector<doc::Edge>& edges_;
  LineScene scene_;
  EdgeDisplays displays_;
  std::unordered_map<std::string_view, const doc::Node*> byId_;
};

Element frameElement(const clinical::HouseholdFrame& frame) {
  Group group;
  const double x = frame.position.x;
  const double y = frame.position.y;
  group.children.push_back(element(Rect{x, y, frame.size.width, frame.size.height, 18,
                                        stroke(std::string(colour::kTeal), 2, {6, 5}), {}, 1}));
  const double labelWidth = estimatedTextWidth(frame.label, 12) * 1.15 + 8;
  group.children.push_back(element(Rect{x + 10, y - 8, labelWidth, 17, 0, {}, std::string(colour::kWhite), 1}));
  Text text;
  text.at = {x + 14, y + 4};
  text.text = frame.label;
  text.size = 12;
  text.weight = 700;
  text.fill = std::string(colour::kTeal);
  group.children.push_back(element(std::move(text)));
  return element(std::move(group));
}

struct Bounds {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();
  void add(double x, double y, double w, double h) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x + w);
    maxY = std::max(maxY, y + h);
  }
};

}  // namespace

std::string imageFileName(const std::vector<doc::Node>& nodes, std::string_view anonymityMode,
                          std::string_view utcDate) {
  std::string name;
  if (clinical::isActiveAnonymity(anonymityMode)) {
    name = "anonyme";
  } else {
    const auto patient = std::find_if(nodes.begin(), nodes.end(), [](const doc::Node& n) {
      return doc::isPerson(n) && doc::isPatient(n);
    });
    if (patient != nodes.end()) {
      const doc::Identity& identity = doc::identityOf(*patient);
      name = doc::textOf(identity.firstName) + "-" + doc::textOf(identity.lastName);
      if (name.starts_with('-')) name.erase(0, 1);
      if (name.ends_with('-')) name.pop_back();
    }
    if (name.empty()) name = "sans-nom";
    for (char& c : name) {
      if (static_cast<unsigned char>(c) < 0x20 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) c = '_';
    }
  }
  return "genogramme-" + name + "-" + std::string(utcDate) + ".png";
}

std::vector<std::string> wrapMention(const std::string& mention, double width) {
  std::vector<std::string> lines;
  std::string current;
  std::string word;
  const auto fits = [&](const std::string& text) { return estimatedTextWidth(text, kMentionSize) * 1.25 <= width; };
  const auto flushWord = [&] {
    if (word.empty()) return;
    const std::string candidate = current.empty() ? word : current + " " + word;
    if (!current.empty() && !fits(candidate)) {
      lines.push_back(current);
      current = word;
    } else {
      current = candidate;
    }
    word.clear();
  };
  for (char c : mention) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      flushWord();
    } else {
      word += c;
    }
  }
  flushWord();
  if (!current.empty()) lines.push_back(current);
  return lines;
}

std::optional<Drawing> standaloneDrawing(const std::vector<doc::Node>& nodes, const std::vector<doc::Edge>& edges,
                                         const StandaloneOptions& options) {
  std::vector<const doc::Node*> persons;
  for (const doc::Node& node : nodes) {
    if (doc::isPerson(node)) persons.push_back(&node);
  }
  if (persons.empty()) return std::nullopt;

  const std::vector<doc::Edge> harmonised = doc::reconcileCoupleData(edges).edges;
  const std::vector<doc::Edge> marked = layout::withKinshipMarks(nodes, harmonised);
  const std::vector<clinical::HouseholdFrame> frames = clinical::householdFrames(nodes);

  Group lines;
  Group decorations;
  LineLayers(nodes, marked).draw(lines, decorations);

  Drawing drawing;
  drawing.fontFamily = std::string(kFontFamily);
  if (options.squeletteSeul) {
    drawing.elements.push_back(element(std::move(lines)));
    return drawing;
  }

  Bounds bounds;
  const double personHeight = options.evenements ? 98 : 80;
  for (const doc::Node* person : persons) bounds.add(person->position.x, person->position.y - 16, 60, personHeight);
  for (const clinical::HouseholdFrame& frame : frames)
    bounds.add(frame.position.x, frame.position.y, frame.size.width, frame.size.height);
  drawing.left = bounds.minX - kMargin;
  drawing.top = bounds.minY - kMargin;
  const double width = std::round(bounds.maxX - bounds.minX + 2 * kMargin);
  const double height = std::round(bounds.maxY - bounds.minY + 2 * kMargin);

  drawing.markers.push_back({std::string(kAbuseArrow), 5, std::string(colour::kAbuse)});
  for (const clinical::HouseholdFrame& frame : frames) drawing.elements.push_back(frameElement(frame));
  drawing.elements.push_back(element(std::move(lines)));
  for (const doc::Node* person : persons)
    drawing.elements.push_back(element(personDrawing(*person, {options.evenements})));
  drawing.elements.push_back(element(std::move(decorations)));

  double total = height;
  if (options.legende) {
    LegendBlock legend = legendBlock(nodes, marked, width - 2 * kMargin, options.evenements);
    if (legend.height > 0) {
      Group block;
      block.translate = {drawing.left + kMargin, drawing.top + height + 8};
      block.children = std::move(legend.elements);
      drawing.elements.push_back(element(std::move(block)));
      for (const Marker& m : legendMarkers()) drawing.markers.push_back(m);
      total += legend.height + 20;
    }
  }
  if (!options.mention.empty()) {
    const std::vector<std::string> mentionLines = wrapMention(options.mention, width - 2 * kMargin);
    if (!mentionLines.empty()) {
      total += static_cast<double>(mentionLines.size()) * kMentionLine + 4;
      double y = drawing.top + total - 6 - kMentionLine * static_cast<double>(mentionLines.size() - 1);
      for (const std::string& text : mentionLines) {
        Text t;
        t.at = {drawing.left + kMargin, y};
        t.text = text;
        t.size = kMentionSize;
        t.italic = true;
        t.fill = std::string(colour::kGrey);
        drawing.elements.push_back(element(std::move(t)));
        y += kMentionLine;
      }
    }
  }
  drawing.width = width;
  drawing.height = total;
  return drawing;
}

std::optional<StandaloneResult> standaloneSvg(const std::vector<doc::Node>& nodes,
                                              const std::vector<doc::Edge>& edges, const StandaloneOptions& options) {
  const std::optional<Drawing> drawing = standaloneDrawing(nodes, edges, options);
  if (!drawing) return std::nullopt;
  if (options.squeletteSeul) return StandaloneResult{svgElements(drawing->elements), 0, 0};
  return StandaloneResult{svgDocument(*drawing), drawing->width, drawing->height};
}

}  // namespace geno::notation
