// The shared confirmation dialog: every way of answering it, and one
// question at a time.

#include "app/kit/dialogs.h"
#include "app/kit/texts.h"

#include <QLabel>
#include <QPointer>
#include <QtTest>

#include "app/shell/application.h"
#include "shell_support.h"

namespace geno::app {

class DialogsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    startSession();
    i18n::setLanguage("fr");
  }

  void answers_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("yes");
    QTest::newRow("confirm") << "confirmer" << true;
    QTest::newRow("cancel") << "annuler" << false;
    QTest::newRow("Escape") << "echap" << false;
    QTest::newRow("press on the backdrop") << "fond" << false;
  }
  void answers() {
    QFETCH(QString, gesture);
    QWidget window;
    window.resize(900, 600);
    window.show();
    QString focused;
    QPoint offset;
    QPoint centred;
    test::onNextDialog([&](QDialog* dialog) {
      QCOMPARE(dialog->findChild<QLabel*>("question")->text(), glued("Supprimer ?"));
      focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
      offset = dialog->pos() - window.mapToGlobal(QPoint(0, 0));
      centred = QPoint((window.width() - dialog->width()) / 2, (window.height() - dialog->height()) / 2);
      if (gesture == "echap") return QTest::keyClick(dialog, Qt::Key_Escape);
      if (gesture == "fond") return QTest::mouseClick(window.findChild<QWidget*>("fond-modal"), Qt::LeftButton);
      dialog->findChild<QPushButton*>(gesture)->click();
    });
    QTEST(askConfirmation(&window, "Supprimer ?"), "yes");
    QCOMPARE(focused, QStringLiteral("annuler"));
    // Centred on the window it covers, whatever the screen around it.
    QCOMPARE(offset, centred);
    QVERIFY(!window.findChild<QWidget*>("fond-modal"));
  }

  // The password prompt is answered only by its buttons and Escape: a press
  // beside it changes nothing.
  void backdropOfThePasswordPromptOnlyBlocks() {
    QWidget window;
    window.resize(900, 600);
    window.show();
    test::onNextDialog([&window](QDialog* prompt) {
      QTest::mouseClick(window.findChild<QWidget*>("fond-modal"), Qt::LeftButton);
      QVERIFY(prompt->isVisible());
      prompt->findChild<QLineEdit*>("mdp")->setText("secret");
      prompt->findChild<QPushButton*>("valider")->click();
    });
    QCOMPARE(askPassword(&window, "Mot de passe :"), std::optional<std::string>("secret"));
  }

  // A second question while the first is open: the first is answered no and
  // gone before the second shows.
  void aNewQuestionAnswersTheOpenOneNo() {
    QWidget window;
    window.show();
    std::optional<bool> first;
    std::optional<bool> second;
    QPointer<QDialog> firstDialog;
    bool firstGoneFirst = false;
    test::onNextDialog([&](QDialog* dialog) {
      firstDialog = dialog;
      test::onNextDialog([&](QDialog* next) {
        firstGoneFirst = next != firstDialog && firstDialog && !firstDialog->isVisible();
        QCOMPARE(window.findChildren<QWidget*>("fond-modal").size(), 1);
        next->findChild<QPushButton*>("confirmer")->click();
      });
      second = askConfirmation(&window, QStringLiteral("Deuxième ?"));
    });
    first = askConfirmation(&window, QStringLiteral("Première ?"));
    QCOMPARE(first, std::optional<bool>(false));
    QCOMPARE(second, std::optional<bool>(true));
    QVERIFY(firstGoneFirst);
  }
};

}  // namespace geno::app

QTEST_MAIN(geno::app::DialogsTest)
#include "dialogs_test.moc"
