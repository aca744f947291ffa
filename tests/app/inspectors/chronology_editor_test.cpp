// The chronology editor on its own: cards in date order, what each gesture
// hands to the handlers (stored positions, never shown ones), the warning of
// an unread date, renumbering after a deletion, and a card that does not run
// away while its date is typed.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "app/inspectors/chronology_editor.h"
#include "app/inspectors/date_field.h"
#include "core/i18n/messages.h"

namespace geno::app::inspectors {

// Runs the editor without a dossier behind it. A gesture calls a handler of the fixture, which
// notes the call, changes `entries` and gives the whole list back through `setEntries`, so each
// test can compare three things: what was asked, what is stored and what is shown. Cards are
// numbered in date order, entries in stored order, and the tests pick dates that make the two
// differ.
class ChronologyEditorTest : public QObject {
  Q_OBJECT

  struct Call {
    std::string what;
    // Index into the stored entries; left at 0 for "add", which has no position.
    std::size_t position = 0;
    std::string field;
    std::string value;
  };

  // An editor whose handlers write into `entries` like the dossier does, and
  // give the editor the new list back.
  struct Fixture {
    std::vector<ChronologyEntry> entries;
    std::vector<Call> calls;
    std::unique_ptr<ChronologyEditor> editor;
    // The handlers capture `this` and use `editor` only when called, so they can be built while it
    // is still null. The fixture must not move afterwards.
    explicit Fixture(ChronologyEditor::Form form, std::vector<ChronologyEntry> initial) : entries(std::move(initial)) {
      ChronologyEditor::Handlers handlers;
      handlers.add = [this] {
        calls.push_back({"add", 0, "", ""});
        // The date is later than the others used here, so the new card comes last.
        entries.push_back({"2026-12-14", "autre", "Nouvel événement"});
        editor->setEntries("p1", entries);
      };
      handlers.update = [this](std::size_t position, const std::string& field, const std::string& value) {
        calls.push_back({"update", position, field, value});
        // `at` throws on a position outside the list, where plain indexing would corrupt memory. A
        // field that is neither "date" nor "type" is written to the description.
        ChronologyEntry& entry = entries.at(position);
        (field == "date" ? entry.date : field == "type" ? entry.type : entry.description) = value;
        // Runs inside the key press that caused the update: the editor gets its list back while
        // the user is still typing in one of its fields.
        editor->setEntries("p1", entries);
      };
      handlers.remove = [this](std::size_t position) {
        calls.push_back({"remove", position, "", ""});
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(position));
        editor->setEntries("p1", entries);
      };
      editor = std::make_unique<ChronologyEditor>(form, handlers);
      editor->resize(340, 600);
      editor->show();
      editor->activateWindow();
      // Several tests check the focus, which needs an active window. A platform that refuses gets
      // a warning here, not a failure.
      if (!QTest::qWaitForWindowActive(editor.get())) qWarning("editor window not active");
      editor->setEntries("p1", entries);
      QApplication::processEvents();
    }
    QStringList descriptions() const {
      QStringList out;
      for (int i = 0; i < editor->cardCount(); ++i) out << editor->descriptionField(i)->text();
      return out;
    }
  };

 private Q_SLOTS:
  void init() { i18n::setLanguage("fr"); }

  // Stored positions 0, 1, 2 hold 2005, no date and "vers 1990". They are shown as 2, 0, 1: the
  // approximate date sorts by its year and the undated entry goes last.
  void cardsStandInDateOrderAndWriteToStoredPositions() {
    Fixture f(ChronologyEditor::Form::Person,
              {{"2005", "sante", "Opération"}, {"", "mystere", "Sans date"}, {"vers 1990", "deuil", "Décès du père"}});
    QCOMPARE(f.descriptions(), (QStringList{"Décès du père", "Opération", "Sans date"}));
    QCOMPARE(f.editor->dateField(0)->field()->accessibleName(), QStringLiteral("Date de l’événement 1"));
    // Cards count from 0 in the code and from 1 in the spoken labels.
    QCOMPARE(f.editor->deleteButton(2)->accessibleName(), QStringLiteral("Supprimer l’événement 3"));
    // A type nobody knows is shown as « autre ».
    QCOMPARE(f.editor->typeField(2)->currentText(), QStringLiteral("A — Autre événement daté"));
    QCOMPARE(f.editor->typeField(0)->currentText(), QStringLiteral("D — Deuil, perte d’un proche"));

    // The first card shown is the third entry stored.
    f.editor->descriptionField(0)->setFocus();
    // One key gives one update, and that update carries the whole text of the field, not the
    // letter typed.
    QTest::keyClicks(f.editor->descriptionField(0), "s");
    QCOMPARE(f.calls.back().what, std::string("update"));
    QCOMPARE(f.calls.back().position, std::size_t{2});
    QCOMPARE(f.calls.back().field, std::string("description"));
    QCOMPARE(f.calls.back().value, std::string("Décès du pères"));
    QCOMPARE(f.editor->descriptionField(0)->text(), QStringLiteral("Décès du pères"));

    // Card 1 is "Opération", stored at 0. The signal is emitted by hand because setting the index
    // from code does not emit `activated`.
    f.editor->typeField(1)->activated(f.editor->typeField(1)->findData(QStringLiteral("justice")));
    QCOMPARE(f.calls.back().position, std::size_t{0});
    QCOMPARE(f.calls.back().value, std::string("justice"));
  }

  void aCardStaysPutWhileItsDateIsTypedThenTakesItsPlace() {
    Fixture f(ChronologyEditor::Form::Link, {{"1990", "", "Mariage"}, {"2000", "", "Naissance"}});
    // The link form has no type field, hence the null pointer.
    QVERIFY(!f.editor->typeField(0));
    QLineEdit* date = f.editor->dateField(1)->field();
    date->setFocus();
    date->selectAll();
    // Once "1980" is complete the second entry is older than the first, yet the cards keep their
    // places as long as the field has the focus.
    QTest::keyClicks(date, "1980");
    QCOMPARE(f.entries[1].date, std::string("1980"));
    QCOMPARE(f.descriptions(), (QStringList{"Mariage", "Naissance"}));
    // Leaving the field settles the order; the same field moves with its card.
    f.editor->addButton()->setFocus();
    QCOMPARE(f.descriptions(), (QStringList{"Naissance", "Mariage"}));
    // The pointer is compared, not the text: the widget itself went from card 1 to card 0 and was
    // not rebuilt.
    QCOMPARE(f.editor->dateField(0)->field(), date);
    QCOMPARE(date->accessibleName(), QStringLiteral("Date de l’événement 1"));
  }

  void anUnreadDateIsKeptAndWarnedAbout() {
    Fixture f(ChronologyEditor::Form::Link, {{"", "", "Rencontre"}});
    DateField* date = f.editor->dateField(0);
    QVERIFY(date->warning()->isHidden());
    QCOMPARE(date->field()->placeholderText(), QStringLiteral("1990 · vers 1990 · 12/05/1990"));
    date->field()->setFocus();
    QTest::keyClicks(date->field(), "1990s");
    // The text is stored as typed even though it cannot be read as a date; the warning does not
    // hold the write back.
    QCOMPARE(f.entries[0].date, std::string("1990s"));
    QVERIFY(!date->warning()->isHidden());
    QTest::keyClick(date->field(), Qt::Key_Backspace);
    QCOMPARE(f.entries[0].date, std::string("1990"));
    QVERIFY(date->warning()->isHidden());
    date->field()->setText(QString());
    // Typed key by key, so the field passes through unfinished texts; only the state after the
    // last key is checked.
    QTest::keyClicks(date->field(), "vers 1990");
    QVERIFY(date->warning()->isHidden());
  }

  void addingFocusesTheNewDescriptionAndDeletingRenumbers() {
    Fixture f(ChronologyEditor::Form::Person, {{"1990", "deuil", "Un"}, {"1995", "sante", "Deux"}});
    QTest::mouseClick(f.editor->addButton(), Qt::LeftButton);
    QCOMPARE(f.editor->cardCount(), 3);
    QLineEdit* fresh = f.editor->descriptionField(2);
    QCOMPARE(fresh->text(), QStringLiteral("Nouvel événement"));
    QVERIFY(fresh->hasFocus());
    // Selected whole, so the first key typed replaces the placeholder description.
    QCOMPARE(fresh->selectedText(), fresh->text());
    QCOMPARE(f.editor->typeField(2)->currentText(), QStringLiteral("A — Autre événement daté"));

    QTest::mouseClick(f.editor->deleteButton(1), Qt::LeftButton);
    QCOMPARE(f.calls.back().what, std::string("remove"));
    QCOMPARE(f.calls.back().position, std::size_t{1});
    QCOMPARE(f.descriptions(), (QStringList{"Un", "Nouvel événement"}));
    QCOMPARE(f.editor->descriptionField(1)->accessibleName(), QStringLiteral("Description de l’événement 2"));
    // The focus goes to the delete button of the card that took the deleted one's place, so the
    // keyboard user stays in the list.
    QVERIFY(f.editor->deleteButton(1)->hasFocus());

    // Another owner: its own cards.
    f.editor->setEntries("p2", {});
    QCOMPARE(f.editor->cardCount(), 0);
  }

  void followsTheLanguage() {
    Fixture f(ChronologyEditor::Form::Person, {{"1990", "migration", "Départ"}});
    // No `setEntries` follows: the editor must redo its texts by itself when the language changes.
    i18n::setLanguage("en");
    QCOMPARE(f.editor->addButton()->text(), QString::fromStdString(i18n::translate("fiche.chrono.ajouter")));
    QVERIFY(f.editor->typeField(0)->currentText().startsWith(QStringLiteral("M — ")));
    QCOMPARE(f.editor->deleteButton(0)->accessibleName(),
             QString::fromStdString(i18n::translate("fiche.chrono.supprimer", {{"n", 1.0}})));
    // The comparisons above read the same translation table as the editor; this one proves that
    // the text is no longer the French one.
    QVERIFY(f.editor->addButton()->text() != QStringLiteral("+ Ajouter un événement"));
  }
};

}  // namespace geno::app::inspectors

// Supplies `main` with a QApplication. The moc output is included below because the Q_OBJECT class
// is declared in this source file.
QTEST_MAIN(geno::app::inspectors::ChronologyEditorTest)
#include "chronology_editor_test.moc"
