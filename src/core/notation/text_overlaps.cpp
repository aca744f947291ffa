/*
 * Finds the texts of a drawing that collide with other texts or with person symbols. The element
 * tree is flattened into boxes in drawing coordinates, while symbol boxes come straight from the
 * node positions, so both must use the same coordinate system. Both lists are sorted by left edge,
 * which lets each scan stop early.
 */
#include "core/notation/text_overlaps.h"

#include <algorithm>

#include "core/document/graph.h"
#include "core/notation/geometry.h"
#include "core/notation/line_style.h"

namespace geno::notation {

namespace {

constexpr double kAscent = 0.75;
constexpr double kDescent = 0.25;

void collect(const std::vector<Element>& elements, Point offset, double scale, std::vector<TextBox>& out) {
  for (const Element& e : elements) {
    if (const Text* text = std::get_if<Text>(&e.shape)) {
      TextBox box = textBox(*text);
      box.left = offset.x + scale * box.left;
      box.right = offset.x + scale * box.right;
      box.top = offset.y + scale * box.top;
      box.bottom = offset.y + scale * box.bottom;
      out.push_back(box);
    } else if (const Group* group = std::get_if<Group>(&e.shape)) {
      // The translation is scaled by the outer groups only, not by the group's own scale: offset
      // 100, outer scale 2 and translate 10 give 120.
      const Point inner{offset.x + scale * group->translate.x, offset.y + scale * group->translate.y};
      collect(group->children, inner, scale * group->scale, out);
    }
  }
}

bool overlap(const TextBox& a, double left, double top, double right, double bottom) {
  return a.left < right && left < a.right && a.top < bottom && top < a.bottom;
}

}  // namespace

TextBox textBox(const Text& text) {
  double width = text.compressTo > 0 ? text.compressTo : renderedTextWidth(text.text, text.size);
  // A compressed text is drawn at exactly compressTo, so bold widens only the natural width.
  if (text.compressTo <= 0 && text.weight >= 600) width *= kBoldWidening;
  const double left = text.anchor == Anchor::Start    ? text.at.x
                      : text.anchor == Anchor::Middle ? text.at.x - width / 2
                                                      : text.at.x - width;
  // A text of size 12 on baseline 100 spans 91 to 103.
  return {left, text.at.y - kAscent * text.size, left + width, text.at.y + kDescent * text.size};
}

std::vector<TextBox> drawingTexts(const Drawing& drawing) {
  std::vector<TextBox> boxes;
  collect(drawing.elements, {0, 0}, 1, boxes);
  return boxes;
}

int countTextOverlaps(const Drawing& drawing, const std::vector<doc::Node>& nodes) {
  std::vector<TextBox> texts = drawingTexts(drawing);
  std::vector<TextBox> symbols;
  for (const doc::Node& node : nodes) {
    if (!doc::isPerson(node)) continue;
    const double x = node.position.x;
    const double y = node.position.y;
    symbols.push_back({x, y, x + kPersonSize, y + kPersonSize});
  }
  const auto byLeft = [](const TextBox& a, const TextBox& b) { return a.left < b.left; };
  std::sort(texts.begin(), texts.end(), byLeft);
  std::sort(symbols.begin(), symbols.end(), byLeft);
  // One flag per text, so a text with several collisions counts once, while a colliding pair
  // counts as two.
  std::vector<char> over(texts.size(), 0);
  // Text over text: a sweep by left edge.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Once a text starts at or past the right edge of text i, so do all later ones. Pairs with
    // earlier texts were already checked from their side.
    for (std::size_t j = i + 1; j < texts.size() && texts[j].left < texts[i].right; ++j) {
      if (overlap(texts[i], texts[j].left, texts[j].top, texts[j].right, texts[j].bottom)) over[i] = over[j] = 1;
    }
  }
  // Text over a symbol; a text wholly inside a symbol is that symbol's own
  // (the age written in it).
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (over[i]) continue;
    const TextBox& t = texts[i];
    // Symbols share one width, so any that starts further left than this ends before the text
    // begins. Only the left edge of the probe box is compared.
    auto s = std::lower_bound(symbols.begin(), symbols.end(), TextBox{t.left - kPersonSize}, byLeft);
    for (; s != symbols.end() && s->left < t.right; ++s) {
      if (!overlap(t, s->left, s->top, s->right, s->bottom)) continue;
      const bool inside = s->left <= t.left && t.right <= s->right && s->top <= t.top && t.bottom <= s->bottom;
      // A text inside one symbol is still checked against the following ones, as it may also reach
      // into an overlapping neighbour.
      if (!inside) {
        over[i] = 1;
        break;
      }
    }
  }
  return static_cast<int>(std::count(over.begin(), over.end(), 1));
}

}  // namespace geno::notation
