/*
 * Builds one card of widgets per chronology entry and keeps the cards in the order given by
 * `doc::chronologyOrder`, while `entries_` stays in stored order. Each card remembers its stored
 * position, and that position is what the handlers receive. `setEntries` takes the whole list each
 * time: the same owner with the same count refills the cards in place, and any other change
 * rebuilds them. A click on add or delete notes where the focus should go before calling its
 * handler, and the next `setEntries` uses that note up.
 */
#include "app/inspectors/chronology_editor.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

#include "app/inspectors/date_field.h"
#include "app/inspectors/form_rows.h"
#include "app/kit/text_limit.h"
#include "app/kit/theme.h"
#include "core/document/timeline.h"
#include "core/exchange/genogram_file.h"

namespace geno::app::inspectors {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// « D — Deuil, perte d’un proche »: the badge letter, then the label.
QString typeOption(std::string_view type) {
  // One key serves twice: the label is stored under the key itself and the badge letter under the
  // key followed by ".lettre".
  const std::string key = doc::eventTypeKey(type);
  return text(key + ".lettre") + QStringLiteral(" — ") + text(key);
}

// Serves both kinds of event. An absent timeline gives an empty list, and the order is kept, so
// index i here is position i in the stored list.
template <typename Event>
std::vector<ChronologyEntry> entriesOf(const std::optional<std::vector<Event>>& timeline) {
  std::vector<ChronologyEntry> out;
  if (!timeline) return out;
  out.reserve(timeline->size());
  for (const Event& event : *timeline) {
    ChronologyEntry entry;
    entry.date = doc::textOf(event.date);
    // Decided at compile time: an event type without a `type` member leaves `entry.type` empty,
    // and `eventTypeOf` is not compiled for it.
    if constexpr (requires { event.type; }) entry.type = std::string(doc::eventTypeOf(event));
    entry.description = doc::textOf(event.description);
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace

std::vector<ChronologyEntry> chronologyEntries(const std::optional<std::vector<doc::PersonEvent>>& timeline) {
  return entriesOf(timeline);
}

std::vector<ChronologyEntry> chronologyEntries(const std::optional<std::vector<doc::EdgeEvent>>& timeline) {
  return entriesOf(timeline);
}

ChronologyEditor::ChronologyEditor(Form form, Handlers handlers, QWidget* parent)
    : QWidget(parent), form_(form), handlers_(std::move(handlers)) {
  setObjectName(QStringLiteral("chronologyEditor"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  // The cards have a layout of their own, so that however many are appended the add button stays
  // below them.
  cardsLayout_ = new QVBoxLayout;
  cardsLayout_->setContentsMargins(0, 0, 0, 0);
  cardsLayout_->setSpacing(8);
  layout->addLayout(cardsLayout_);
  add_ = new QPushButton(this);
  add_->setObjectName(QStringLiteral("chronologyAdd"));
  layout->addWidget(add_, 0, Qt::AlignLeft);
  connect(add_, &QPushButton::clicked, this, [this] {
    // Noted before the handler runs, because the handler may lead straight to `setEntries`, which
    // reads it.
    focusAfter_ = FocusAfter::NewEntry;
    if (handlers_.add) handlers_.add();
  });
  // Bound last, since `retranslate` writes to `add_`.
  texts_.bind([this] { retranslate(); });
}

ChronologyEditor::~ChronologyEditor() {
  // The fields lose the focus as they go, and a date field leaving would
  // settle the order of cards this editor no longer holds.
  for (const Card& card : cards_) {
    // `cards_` and the handlers are destroyed before the base class deletes the child widgets, so
    // a signal sent by a child at that point would reach dead members. `type` is null in the link
    // form, hence the test.
    for (QObject* sender : {static_cast<QObject*>(card.date), static_cast<QObject*>(card.type),
                            static_cast<QObject*>(card.description), static_cast<QObject*>(card.remove)}) {
      if (sender) disconnect(sender, nullptr, this, nullptr);
    }
  }
}

// The three comparisons must come before `ownerId_` and `entries_` are overwritten. Going from 3
// entries to 4 for the same owner counts as `added`; going to another owner with 4 entries does
// not.
void ChronologyEditor::setEntries(const std::string& ownerId, std::vector<ChronologyEntry> entries) {
  const bool sameCards = ownerId == ownerId_ && entries.size() == entries_.size();
  const bool added = ownerId == ownerId_ && entries.size() == entries_.size() + 1;
  const bool deleted = ownerId == ownerId_ && entries.size() + 1 == entries_.size();
  ownerId_ = ownerId;
  entries_ = std::move(entries);
  if (sameCards) {
    // With the count unchanged every card's position is still valid, so the widgets stay, and with
    // them the focus and the caret. The dates may have changed, so the order is checked after the
    // refill.
    for (Card& card : cards_) fill(card);
    settleOrder();
    focusAfter_ = FocusAfter::Nothing;
    return;
  }
  // Copied and cleared first, so that a wish serves for one rebuild only and cannot move the focus
  // at some later change.
  const FocusAfter focus = focusAfter_;
  focusAfter_ = FocusAfter::Nothing;
  rebuild();
  // The count is tested as well as the wish: if the owner changed in between, the focus is not
  // pulled into a card nobody added.
  if (focus == FocusAfter::NewEntry && added) {
    // The new entry is the last one stored; its description is selected so
    // that typing replaces « Nouvel événement ».
    const auto it = std::find_if(cards_.begin(), cards_.end(),
                                 [&](const Card& card) { return card.position + 1 == entries_.size(); });
    if (it != cards_.end()) {
      it->description->setFocus(Qt::OtherFocusReason);
      it->description->selectAll();
    }
  } else if (focus == FocusAfter::AfterDeletion && deleted) {
    // The card that took the deleted one's place, else the add button.
    if (deletedAt_ < cardCount()) {
      // Deleting shown card 1 out of 3 leaves 2 cards, and index 1 is now the former third card.
      // Deleting shown card 2 leaves that index out of range, so the last card takes the focus
      // instead.
      cards_[static_cast<std::size_t>(deletedAt_)].remove->setFocus(Qt::OtherFocusReason);
    } else if (cardCount() > 0) {
      cards_.back().remove->setFocus(Qt::OtherFocusReason);
    } else {
      add_->setFocus(Qt::OtherFocusReason);
    }
  }
}

void ChronologyEditor::rebuild() {
  for (Card& card : cards_) {
    // A rebuild can start from the click of a delete button inside one of these frames, so the
    // frame must outlive that signal. Hiding it takes it off the screen until the event loop
    // deletes it.
    card.frame->hide();
    card.frame->deleteLater();
  }
  cards_.clear();
  // These views borrow the strings of `entries_`, which must not change while they are in use. The
  // result lists stored positions: an order of 2, 0, 1 makes stored entry 2 the first card.
  std::vector<std::string_view> dates;
  dates.reserve(entries_.size());
  for (const ChronologyEntry& entry : entries_) dates.push_back(entry.date);
  for (std::size_t position : doc::chronologyOrder(dates)) {
    cards_.push_back(makeCard(position));
    cardsLayout_->addWidget(cards_.back().frame);
  }
  for (int shown = 0; shown < cardCount(); ++shown) retranslateCard(cards_[static_cast<std::size_t>(shown)], shown);
}

// Every widget is a child of the frame, so deleting the frame deletes the whole card. The frame is
// returned outside any layout; `rebuild` places it.
ChronologyEditor::Card ChronologyEditor::makeCard(std::size_t position) {
  Card card;
  card.position = position;
  card.frame = new QFrame(this);
  card.frame->setObjectName(QStringLiteral("chronologyCard"));
  setRole(card.frame, Role::Section);
  auto* layout = new QVBoxLayout(card.frame);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(6);

  auto* top = new QHBoxLayout;
  top->setSpacing(6);
  card.date = new DateField("dates.exemple.evenement", card.frame);
  limitLength(card.date->field(), exchange::limits::kTextLength);
  top->addWidget(card.date, 1, Qt::AlignTop);
  card.remove = new QToolButton(card.frame);
  card.remove->setText(QStringLiteral("✕"));
  setRole(card.remove, Role::Quiet);
  card.remove->setCursor(Qt::PointingHandCursor);
  top->addWidget(card.remove, 0, Qt::AlignTop);
  layout->addLayout(top);

  if (form_ == Form::Person) {
    card.type = makeChoice(card.frame, "chronologyType");
    // The item's data holds the stored value and its text the translated label, so what is written
    // does not depend on the language.
    for (std::string_view type : doc::kEventTypes) card.type->addItem(typeOption(type), qs(std::string(type)));
    layout->addWidget(card.type);
  }
  card.description = new QLineEdit(card.frame);
  limitLength(card.description, exchange::limits::kTextLength);
  layout->addWidget(card.description);
  fill(card);

  // Handlers are looked up through the position, which a rebuild renews.
  connect(card.date, &DateField::edited, this, [this, position](const QString& value) {
    if (handlers_.update) handlers_.update(position, "date", value.toStdString());
  });
  // Enter also sends `finished`, but the field then still has the focus and `settleOrder` leaves
  // the cards where they are.
  connect(card.date, &DateField::finished, this, [this] { settleOrder(); });
  if (card.type) {
    QComboBox* type = card.type;
    // `activated` is sent for a choice made by the person, not for the `setCurrentIndex` call in
    // `fill`.
    connect(type, &QComboBox::activated, this, [this, position, type](int index) {
      if (handlers_.update) handlers_.update(position, "type", type->itemData(index).toString().toStdString());
    });
  }
  connect(card.description, &QLineEdit::textEdited, this, [this, position](const QString& value) {
    if (handlers_.update) handlers_.update(position, "description", value.toStdString());
  });
  connect(card.remove, &QToolButton::clicked, this, [this, position] {
    // The cards may have been reordered since this one was made, so its shown index is looked up
    // at the click, and before the handler, which may cause a rebuild.
    const auto it = std::find_if(cards_.begin(), cards_.end(), [&](const Card& c) { return c.position == position; });
    deletedAt_ = static_cast<int>(it - cards_.begin());
    focusAfter_ = FocusAfter::AfterDeletion;
    if (handlers_.remove) handlers_.remove(position);
  });
  return card;
}

// Requires `card.position` to be a valid index of `entries_`. The type and description are written
// only where they differ, so that a refresh during typing does not disturb the caret.
void ChronologyEditor::fill(Card& card) {
  const ChronologyEntry& entry = entries_[card.position];
  card.date->setValue(qs(entry.date));
  if (card.type) {
    // An unknown type only appears as `kAutre`: nothing is written back, and the stored value
    // stays until the person chooses another.
    const int index = card.type->findData(qs(std::string(doc::isOneOf(entry.type, doc::kEventTypes)
                                                             ? std::string_view(entry.type)
                                                             : doc::event_type::kAutre)));
    if (card.type->currentIndex() != index) card.type->setCurrentIndex(index);
  }
  if (card.description->text() != qs(entry.description)) showLimited(card.description, qs(entry.description));
}

// Expects one card per entry. It compares the wanted order with the positions shown and moves
// frames only when they differ.
void ChronologyEditor::settleOrder() {
  for (const Card& card : cards_) {
    if (card.date->field()->hasFocus()) return;
  }
  std::vector<std::string_view> dates;
  dates.reserve(entries_.size());
  for (const ChronologyEntry& entry : entries_) dates.push_back(entry.date);
  const std::vector<std::size_t> order = doc::chronologyOrder(dates);
  bool same = true;
  for (std::size_t i = 0; i < order.size() && same; ++i) same = cards_[i].position == order[i];
  if (same) return;
  std::vector<Card> sorted;
  sorted.reserve(cards_.size());
  for (std::size_t position : order) {
    // A `Card` holds pointers and a position, so copying it duplicates no widget.
    sorted.push_back(*std::find_if(cards_.begin(), cards_.end(), [&](const Card& c) { return c.position == position; }));
  }
  cards_ = std::move(sorted);
  // Moving the frames keeps their widgets, and so the focus and the caret.
  for (const Card& card : cards_) cardsLayout_->removeWidget(card.frame);
  // `addWidget` appends at the end, so all frames had to be taken out before the first one went
  // back in.
  for (const Card& card : cards_) cardsLayout_->addWidget(card.frame);
  // The accessible names contain the card's number, which changes when the card moves.
  for (int shown = 0; shown < cardCount(); ++shown) retranslateCard(cards_[static_cast<std::size_t>(shown)], shown);
  // Tab follows the cards as they stand.
  QWidget* previous = nullptr;
  // Chains date, delete button, type and description of each card to the next card, and the last
  // one to the add button. The link form has no type box, so that step is skipped.
  for (const Card& card : cards_) {
    for (QWidget* widget : {static_cast<QWidget*>(card.date->field()), static_cast<QWidget*>(card.remove),
                            static_cast<QWidget*>(card.type), static_cast<QWidget*>(card.description)}) {
      if (!widget) continue;
      if (previous) setTabOrder(previous, widget);
      previous = widget;
    }
  }
  if (previous) setTabOrder(previous, add_);
}

// Returns null outside the shown range. The pointer looks into `cards_` and does not survive a
// rebuild or a reordering.
const ChronologyEditor::Card* ChronologyEditor::cardAt(int shown) const {
  if (shown < 0 || shown >= cardCount()) return nullptr;
  return &cards_[static_cast<std::size_t>(shown)];
}

// Gives 0 for an index out of range, which is also a real position, so check `shown` against
// `cardCount()` first.
std::size_t ChronologyEditor::positionOf(int shown) const { return cardAt(shown) ? cardAt(shown)->position : 0; }
DateField* ChronologyEditor::dateField(int shown) const { return cardAt(shown) ? cardAt(shown)->date : nullptr; }
QComboBox* ChronologyEditor::typeField(int shown) const { return cardAt(shown) ? cardAt(shown)->type : nullptr; }
QLineEdit* ChronologyEditor::descriptionField(int shown) const {
  return cardAt(shown) ? cardAt(shown)->description : nullptr;
}
QToolButton* ChronologyEditor::deleteButton(int shown) const {
  return cardAt(shown) ? cardAt(shown)->remove : nullptr;
}

// Type items get new text but keep their data, so the selected entry stays selected.
void ChronologyEditor::retranslate() {
  add_->setText(text("fiche.chrono.ajouter"));
  for (int shown = 0; shown < cardCount(); ++shown) {
    const Card& card = cards_[static_cast<std::size_t>(shown)];
    card.date->retranslate();
    if (card.type) {
      for (int i = 0; i < card.type->count(); ++i)
        card.type->setItemText(i, typeOption(card.type->itemData(i).toString().toStdString()));
    }
    retranslateCard(card, shown);
  }
}

// `shown` starts at 0 and the number read out at 1, so the first card is announced as 1.
void ChronologyEditor::retranslateCard(const Card& card, int shown) {
  const i18n::Params n = {{"n", static_cast<double>(shown + 1)}};
  card.date->field()->setAccessibleName(text("fiche.chrono.date", n));
  card.remove->setAccessibleName(text("fiche.chrono.supprimer", n));
  card.remove->setToolTip(text("fiche.chrono.supprimer", n));
  if (card.type) card.type->setAccessibleName(text("fiche.chrono.type", n));
  card.description->setAccessibleName(text("fiche.chrono.description", n));
  card.description->setPlaceholderText(text("fiche.chrono.descriptionChamp"));
}

}  // namespace geno::app::inspectors
