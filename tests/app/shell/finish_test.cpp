// The rules every screen shares: the wheel never changes a value it merely
// passes over, the focus never slides onto a control by accident, Qt's own
// dialogs speak the interface language, alerts look and behave like the
// confirmation dialog, French marks stay glued to their word; and the shell
// screens that once broke them.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "app/shell/application.h"
#include "app/shell/home_screen.h"
#include "app/shell/lock_screen.h"
#include "app/shell/terms_screen.h"
#include "app/shell/vault_settings.h"
#include "shell_support.h"

namespace geno::app {

using test::click;
using test::type;

namespace {

void wheelOver(QWidget* widget, int steps) {
  const QPointF at = QRectF(widget->rect()).center();
  QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &wheel);
}

void showActive(QWidget& window) {
  window.show();
  QApplication::setActiveWindow(&window);
  QVERIFY(QTest::qWaitForWindowActive(&window));
}

// The control of `window` that has (or will have, once the window is in
// front again) the keyboard focus.
QString focusName(const QWidget& window) {
  QWidget* focus = window.focusWidget();
  return focus ? focus->objectName() : QStringLiteral("(none)");
}

}  // namespace

class FinishTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { startSession(); }
  void init() { i18n::setLanguage("fr"); }

  // A page taller than its window with a value box in it: the wheel over the
  // box scrolls the page until the box has the focus.
  void wheelChangesOnlyAFocusedBox_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("drop-down") << "combo";
    QTest::newRow("number box") << "spin";
  }
  void wheelChangesOnlyAFocusedBox() {
    QFETCH(QString, kind);
    QScrollArea page;
    page.setWidgetResizable(true);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    QWidget* box = nullptr;
    const auto value = [&] {
      if (auto* combo = qobject_cast<QComboBox*>(box)) return combo->currentIndex();
      return qobject_cast<QSpinBox*>(box)->value();
    };
    if (kind == "combo") {
      auto* combo = new QComboBox;
      combo->addItems({"5 minutes", "15 minutes", "Jamais"});
      combo->setCurrentIndex(1);
      box = combo;
    } else {
      auto* spin = new QSpinBox;
      spin->setValue(5);
      box = spin;
    }
    auto* before = new QPushButton("avant");
    layout->addWidget(before);
    layout->addWidget(box);
    layout->addSpacing(2000);
    page.setWidget(column);
    page.resize(300, 300);
    showActive(page);
    before->setFocus();
    const int start = value();
    QCOMPARE(box->focusPolicy(), Qt::StrongFocus);

    wheelOver(box, 1);
    QCOMPARE(value(), start);
    QVERIFY(page.verticalScrollBar()->value() > 0);
    wheelOver(kind == "spin" ? box->findChild<QLineEdit*>() : box, 1);  // the number box's own text field
    QCOMPARE(value(), start);

    box->setFocus();
    const int scrolled = page.verticalScrollBar()->value();
    wheelOver(box, 1);
    QVERIFY(value() != start);
    QCOMPARE(page.verticalScrollBar()->value(), scrolled);
  }

  // Enter presses the focused button on a screen, as Space does; a check box
  // is left to Space, and a dialog's button is pressed once, by the dialog.
  void enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("presses");
    QTest::newRow("push button on a screen") << "push" << 1;
    QTest::newRow("tool button on a screen") << "tool" << 1;
    QTest::newRow("check box") << "check" << 0;
    QTest::newRow("push button in a dialog") << "dialog" << 1;
  }
  void enterPressesTheFocusedButton() {
    QFETCH(QString, kind);
    QFETCH(int, presses);
    QDialog dialog;
    QWidget screen;
    QWidget* window = kind == "dialog" ? static_cast<QWidget*>(&dialog) : &screen;
    auto* layout = new QVBoxLayout(window);
    QAbstractButton* button = kind == "tool"    ? static_cast<QAbstractButton*>(new QToolButton)
                              : kind == "check" ? static_cast<QAbstractButton*>(new QCheckBox("case"))
                                                : new QPushButton("Chiffrer");
    layout->addWidget(new QLineEdit);
    layout->addWidget(button);
    int pressed = 0;
    connect(button, &QAbstractButton::clicked, window, [&] { ++pressed; });
    showActive(*window);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    QTRY_COMPARE(pressed, presses);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(pressed, 2 * presses);
    if (kind == "dialog") return;  // the dialog's own rules from here on
    QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
    QTest::qWait(200);  // an animated click lands after ~100 ms
    QCOMPARE(pressed, 2 * presses);
  }

  // The focused control disabled or hidden: the focus goes back to the one
  // used before, never on to the next one in the tab order. A window shown
  // or brought forward with nothing to focus leaves the focus nowhere.
  void focusGoesBackWhenItsControlGoes_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("earlierField");
    QTest::addColumn<QString>("expected");
    QTest::newRow("disabled, after typing") << "disable" << true << "champ";
    QTest::newRow("hidden, after typing") << "hide" << true << "champ";
    QTest::newRow("disabled, nothing earlier") << "disable" << false << "(none)";
  }
  void focusGoesBackWhenItsControlGoes() {
    QFETCH(QString, how);
    QFETCH(bool, earlierField);
    QFETCH(QString, expected);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    field->setObjectName("champ");
    auto* action = new QPushButton("Annuler la dernière action", &window);
    action->setObjectName("action");
    auto* lock = new QPushButton("Verrouiller", &window);
    lock->setObjectName("verrouiller");
    for (QWidget* widget : std::initializer_list<QWidget*>{field, action, lock}) layout->addWidget(widget);
    showActive(window);
    // Shown with nothing focused: no control takes the focus by itself.
    QCOMPARE(focusName(window), QStringLiteral("(none)"));
    if (!earlierField) field->hide();
    if (earlierField) field->setFocus();
    action->setFocus();
    QCOMPARE(focusName(window), QStringLiteral("action"));
    if (how == "disable") action->setEnabled(false);
    if (how == "hide") action->hide();
    QTRY_COMPARE(focusName(window), expected);
    QVERIFY(!lock->hasFocus());

    // Tab itself still moves on.
    if (earlierField) {
      lock->setFocus();
      QTest::keyClick(lock, Qt::Key_Tab);
      QCOMPARE(focusName(window), QStringLiteral("champ"));
    }
  }

  void qtDialogsSpeakTheInterfaceLanguage() {
    QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Ouvrir"));
    QCOMPARE(QLocale().language(), QLocale::French);
    i18n::setLanguage("en");
    QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Open"));
    QCOMPARE(QLocale().language(), QLocale::English);
    i18n::setLanguage("pseudo");
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
  }

  void marksStayWithTheirWord_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    const QString nbsp(QChar(0x00A0));
    QTest::newRow("question") << "Supprimer le dossier de Anne ? Cette action" << "Supprimer le dossier de Anne" + nbsp + "? Cette action";
    QTest::newRow("all four") << "a ! b : c ; d ?" << "a" + nbsp + "! b" + nbsp + ": c" + nbsp + "; d" + nbsp + "?";
    QTest::newRow("guillemets") << QString::fromUtf8("« Sauvegardes »") << QString::fromUtf8("«") + nbsp + "Sauvegardes" + nbsp + QString::fromUtf8("»");
    QTest::newRow("percent") << "100 % local" << "100" + nbsp + "% local";
    QTest::newRow("English is left alone") << "Delete it? Yes: now" << "Delete it? Yes: now";
  }
  void marksStayWithTheirWord() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(glued(typed), shown);
  }

  // An alert: drawn like the confirmation, "OK" focused, Enter closes it and
  // the focus goes back where it was.
  void alertsBehaveLikeTheConfirmation() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    field->setObjectName("champ");
    layout->addWidget(field);
    window.resize(900, 600);
    showActive(window);
    field->setFocus();
    bool checked = false;
    test::onNextDialog([&](QDialog* dialog) {
      QCOMPARE(dialog->objectName(), QStringLiteral("alerte"));
      QVERIFY(window.findChild<QWidget*>("fond-modal"));
      QCOMPARE(dialog->findChild<QLabel*>("question")->text(), glued("Import impossible : fichier vide."));
      QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("ok"));
      QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
      checked = true;
    });
    showAlert(&window, "Import impossible : fichier vide.");
    QVERIFY(checked);
    QVERIFY(!window.findChild<QWidget*>("fond-modal"));
    QCOMPARE(focusName(window), QStringLiteral("champ"));
  }

  // Cancelling a form of the vault section gives back exactly the room the
  // section had; the focus returns to the button that opened it.
  void vaultFormLeavesNoGapAndGivesTheFocusBack() {
    test::Profile profile;
    auto session = profile.session();
    session->vault().setupVault("correct horse", true);
    VaultSettings vault(*session);
    vault.setVault(true, true);
    showActive(vault);
    const int closedHeight = vault.sizeHint().height();
    click(&vault, "changer-mdp");
    QCOMPARE(focusName(vault), QStringLiteral("mdp-actuel"));
    QVERIFY(vault.sizeHint().height() > closedHeight);
    click(&vault, "annuler");
    QCOMPARE(vault.mode(), VaultSettings::Mode::None);
    QCOMPARE(vault.sizeHint().height(), closedHeight);
    QCOMPARE(focusName(vault), QStringLiteral("changer-mdp"));

    // Removing the code asks nothing to type: the focus waits on "Annuler".
    click(&vault, "supprimer-code");
    QCOMPARE(focusName(vault), QStringLiteral("annuler"));
  }

  void termsSummaryShowsFromItsTopAfterReading() {
    TermsScreen terms;
    terms.resize(900, 600);
    showActive(terms);
    click(&terms, "cgv-lire");
    QVERIFY(terms.showsFullText());
    QScrollBar* bar = terms.body()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    click(&terms, "cgv-retour");
    QVERIFY(!terms.showsFullText());
    QTRY_COMPARE(bar->value(), 0);
    auto* intro = terms.findChild<QPushButton*>("cgv-lire");
    QTRY_VERIFY(terms.body()->widget()->height() < terms.body()->viewport()->height() + intro->height() * 4);
    QCOMPARE(focusName(terms), QStringLiteral("cgv-lire"));
  }

  // Deleting a dossier leaves the focus on the card that took its place, or
  // on "Nouveau dossier" — never on "Verrouiller".
  void deletingADossierKeepsTheFocusInTheList() {
    test::Profile profile;
    auto session = profile.session();
    session->vault().setupVault("correct horse", false);
    session->store().createDossier({"Anne", "Martin", "1950"});
    profile.time.now += std::chrono::minutes(1);
    session->store().createDossier({"Paul", "Martin", "1952"});
    HomeScreen home(*session);
    home.resize(1280, 800);
    showActive(home);
    QTRY_VERIFY(!session->background().busy());
    QCOMPARE(home.summaries().size(), std::size_t(2));
    const auto confirmNext = [] {
      test::onNextDialog([](QDialog* dialog) { dialog->findChild<QPushButton*>("confirmer")->click(); });
    };
    confirmNext();
    home.deleteDossier(home.summaries()[0]);
    QCOMPARE(focusName(home), QStringLiteral("ouvrir"));
    QVERIFY(home.focusWidget()->accessibleName().contains("Anne"));
    confirmNext();
    home.deleteDossier(home.summaries()[0]);
    QCOMPARE(focusName(home), QStringLiteral("nouveau-dossier"));
  }

  void failedRecoveryFocusesTheCode() {
    test::Profile profile;
    auto session = profile.session();
    session->vault().setupVault("correct horse", true);
    session->vault().lockVault();
    LockScreen lock(*session);
    showActive(lock);
    click(&lock, "oublie");
    type(&lock, "code", "AAAA-BBBB");
    type(&lock, "nouveau-mdp", "nouveau mdp");
    type(&lock, "confirmation", "nouveau mdp");
    lock.findChild<QPushButton*>("reinitialiser")->setFocus();
    click(&lock, "reinitialiser");
    QTRY_VERIFY(lock.findChild<QLabel*>("erreur-recup")->isVisibleTo(&lock));
    QCOMPARE(focusName(lock), QStringLiteral("code"));
  }
};

}  // namespace geno::app

QTEST_MAIN(geno::app::FinishTest)
#include "finish_test.moc"
