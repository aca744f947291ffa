#pragma once

// The chronology of a person or of a link, as one bordered card per entry
// (date, the type for a person, description, a delete button) and the
// button that adds an entry. Cards stand in date order, the entries without
// a readable date last; the stored list keeps its order of entry.
//
// The editor holds no chronology of its own: it shows what `setEntries`
// gives and hands every change to its handlers, which write the document
// (and, for a couple, both halves of the union). Every keystroke is one
// update. A card does not move while its date is being typed: the order is
// settled again when the field is left.

#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/texts.h"
#include "core/document/model.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace geno::app::inspectors {

class DateField;

// One entry as the editor shows it.
struct ChronologyEntry {
  std::string date;
  std::string type;  // person entries only; anything unknown is shown as "autre"
  std::string description;
  friend bool operator==(const ChronologyEntry&, const ChronologyEntry&) = default;
};

std::vector<ChronologyEntry> chronologyEntries(const std::optional<std::vector<doc::PersonEvent>>& timeline);
std::vector<ChronologyEntry> chronologyEntries(const std::optional<std::vector<doc::EdgeEvent>>& timeline);

class ChronologyEditor : public QWidget {
  Q_OBJECT

 public:
  enum class Form { Person, Link };

  // Positions are those of the stored list; fields are "date", "type" and
  // "description".
  struct Handlers {
    std::function<void()> add;
    std::function<void(std::size_t position, const std::string& field, const std::string& value)> update;
    std::function<void(std::size_t position)> remove;
  };

  ChronologyEditor(Form form, Handlers handlers, QWidget* parent = nullptr);
  ~ChronologyEditor() override;

  // Shows the chronology of one person or link (`ownerId` tells a new owner
  // from new values of the same one).
  void setEntries(const std::string& ownerId, std::vector<ChronologyEntry> entries);

  // The cards in the order shown.
  int cardCount() const { return static_cast<int>(cards_.size()); }
  std::size_t positionOf(int shown) const;
  DateField* dateField(int shown) const;
  QComboBox* typeField(int shown) const;  // null in the link form
  QLineEdit* descriptionField(int shown) const;
  QToolButton* deleteButton(int shown) const;
  QPushButton* addButton() const { return add_; }

 private:
  struct Card {
    std::size_t position = 0;
    QFrame* frame = nullptr;
    DateField* date = nullptr;
    QComboBox* type = nullptr;
    QLineEdit* description = nullptr;
    QToolButton* remove = nullptr;
  };
  enum class FocusAfter { Nothing, NewEntry, AfterDeletion };

  void rebuild();
  Card makeCard(std::size_t position);
  void fill(Card& card);
  // Puts the cards in date order unless a date is being typed.
  void settleOrder();
  const Card* cardAt(int shown) const;
  void retranslate();
  void retranslateCard(const Card& card, int shown);

  Form form_;
  Handlers handlers_;
  std::string ownerId_;
  std::vector<ChronologyEntry> entries_;
  std::vector<Card> cards_;  // in the order shown
  QVBoxLayout* cardsLayout_ = nullptr;
  QPushButton* add_ = nullptr;
  FocusAfter focusAfter_ = FocusAfter::Nothing;
  int deletedAt_ = 0;  // the shown index of the card just deleted
  TextBindings texts_;
};

}  // namespace geno::app::inspectors
