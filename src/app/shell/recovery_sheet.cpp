#include "app/shell/recovery_sheet.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "app/kit/dialogs.h"
#include "app/kit/icons.h"
#include "app/kit/texts.h"
#include "core/i18n/messages.h"
#include "platform/journal/error_journal.h"

namespace geno::app {
namespace {

// The code box selects the whole code with one click.
class CodeLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    QLabel::mousePressEvent(event);
    setSelection(0, static_cast<int>(text().size()));
  }
};

// Lengths on the page: millimetres and points at the device's resolution.
struct Page {
  QRectF area;
  double dpi;
};

double mm(const Page& device, double millimetres) { return millimetres * device.dpi / 25.4; }

double pt(const Page& device, double points) { return points * device.dpi / 72.0; }

QFont fontOf(const Page& device, double points, bool bold = false, bool mono = false) {
  QFont font(mono ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
  font.setPixelSize(static_cast<int>(std::lround(pt(device, points))));
  font.setBold(bold);
  return font;
}

// Draws wrapped text from the top of `area` and returns its height.
double drawParagraph(QPainter& painter, const QRectF& area, const QString& paragraph, int flags = Qt::AlignLeft) {
  const QRectF bounds =
      painter.boundingRect(area, flags | Qt::TextWordWrap, paragraph);
  // 12 pt text with a line height of 1.55 reads better on paper than the font's own spacing.
  painter.drawText(QRectF(area.left(), area.top(), area.width(), bounds.height()), flags | Qt::TextWordWrap,
                   paragraph);
  return bounds.height();
}

}  // namespace

QString emergencySheetDate() {
  const std::string language = i18n::currentLanguage() == i18n::kEnglish ? "en" : "fr";
  const QLocale locale(language == "en" ? QLocale::English : QLocale::French);
  const QDate today = QDate::currentDate();
  return language == "en" ? locale.toString(today, QStringLiteral("MMMM dd, yyyy"))
                          : locale.toString(today, QStringLiteral("dd MMMM yyyy"));
}

void paintEmergencySheet(QPainter& painter, const QRectF& area, double dpi, const QString& code) {
  const Page device{area, dpi};
  painter.save();
  painter.translate(area.topLeft());
  const QRectF page(0, 0, area.width(), area.height());
  painter.fillRect(page, Qt::white);
  painter.setPen(Qt::black);
  double y = 0;
  const double width = page.width();

  painter.setFont(fontOf(device, 16, true));
  y += drawParagraph(painter, QRectF(0, y, width, page.height()), text("fiche.titre"));
  y += mm(device, 2);
  painter.setPen(QPen(Qt::black, pt(device, 1.5)));
  painter.drawLine(QPointF(0, y), QPointF(width, y));
  y += mm(device, 10);

  painter.setFont(fontOf(device, 12));
  y += drawParagraph(painter, QRectF(0, y, width, page.height()), text("fiche.intro"));
  y += mm(device, 8);
  y += drawParagraph(painter, QRectF(0, y, width, page.height()), text("fiche.praticien") + " " + QString(30, '_'));
  y += mm(device, 6);

  QFont label = fontOf(device, 10, true);
  label.setLetterSpacing(QFont::AbsoluteSpacing, pt(device, 1));
  painter.setFont(label);
  y += drawParagraph(painter, QRectF(0, y, width, page.height()), text("fiche.codeLabel").toUpper());
  y += mm(device, 2);

  QFont mono = fontOf(device, 18, false, true);
  mono.setLetterSpacing(QFont::AbsoluteSpacing, pt(device, 2));
  painter.setFont(mono);
  const double codeHeight = QFontMetricsF(mono).height();
  const QRectF box(0, y, width, codeHeight + 2 * mm(device, 6));
  painter.setPen(QPen(Qt::black, pt(device, 1.5), Qt::DashLine));
  painter.drawRect(box);
  painter.setPen(Qt::black);
  painter.drawText(box, Qt::AlignCenter, code);
  y = box.bottom() + mm(device, 8);

  painter.setFont(fontOf(device, 12));
  y += drawParagraph(painter, QRectF(0, y, width, page.height()), text("fiche.mode"));
  y += mm(device, 10);

  painter.setFont(fontOf(device, 11));
  const double padding = mm(device, 4);
  const QRectF inner(padding, y + padding, width - 2 * padding, page.height());
  const double instructionHeight =
      painter.boundingRect(inner, Qt::AlignLeft | Qt::TextWordWrap, text("fiche.consigne")).height();
  painter.setPen(QPen(Qt::black, pt(device, 1)));
  painter.drawRect(QRectF(0, y, width, instructionHeight + 2 * padding));
  painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), instructionHeight),
                   Qt::AlignLeft | Qt::TextWordWrap, text("fiche.consigne"));
  y += instructionHeight + 2 * padding + mm(device, 8);

  painter.setFont(fontOf(device, 12));
  drawParagraph(painter, QRectF(0, y, width, page.height()),
                text("fiche.etabliLe", {{"date", emergencySheetDate().toStdString()}}));
  painter.restore();
}

void showRecoverySheet(QWidget* parent, const QString& code) {
  ModalDialog dialog(parent);
  dialog.setObjectName("feuille-code");
  dialog.setWindowTitle(text("code.titre"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(28, 24, 28, 22);
  layout->setSpacing(12);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(10);
  auto* key = new QLabel(&dialog);
  key->setPixmap(pictogram(Pictogram::Key, 28, QColor(QLatin1String(palette::kAccent))));
  auto* title = makeLabel(&dialog, Role::Title);
  title->setText(text("code.titre"));
  titleRow->addWidget(key);
  titleRow->addWidget(title, 1);
  auto* intro = makeLabel(&dialog, Role::Muted);
  intro->setText(text("code.intro"));
  auto* codeBox = new CodeLabel(code, &dialog);
  codeBox->setObjectName("code");
  setRole(codeBox, Role::Mono);
  codeBox->setAlignment(Qt::AlignCenter);
  codeBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
  codeBox->setAccessibleName(text("code.aria", {{"code", code.toStdString()}}));
  codeBox->setMinimumWidth(codeBox->sizeHint().width());
  auto* copyFailed = makeLabel(&dialog, Role::Error);
  copyFailed->setObjectName("copie-echouee");
  copyFailed->setText(text("code.copieEchouee"));
  copyFailed->hide();

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  auto* copy = new QPushButton(text("code.copier"), &dialog);
  copy->setObjectName("copier");
  auto* print = new QPushButton(text("fiche.imprimer"), &dialog);
  print->setObjectName("imprimer");
  auto* noted = new QPushButton(text("code.note"), &dialog);
  noted->setObjectName("note");
  setRole(noted, Role::Primary);
  for (QPushButton* button : {copy, print, noted}) button->setAutoDefault(false);
  buttons->addWidget(copy);
  buttons->addWidget(print);
  buttons->addStretch();
  buttons->addWidget(noted);
  auto* warning = makeLabel(&dialog, Role::Warning);
  warning->setText(QStringLiteral("⚠ ") + text("code.avertissement"));

  layout->addLayout(titleRow);
  layout->addWidget(intro);
  layout->addWidget(codeBox);
  layout->addWidget(copyFailed);
  layout->addLayout(buttons);
  layout->addWidget(warning);

  QObject::connect(copy, &QPushButton::clicked, &dialog, [=] {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard) clipboard->setText(code);
    if (!clipboard || clipboard->text() != code) {
      copyFailed->show();
      announce(copyFailed, Announcement::Alert);
      platform::journalAppend({std::string(platform::kJournalError),
                               "copie-code: " + std::string(clipboard ? "presse-papiers refusé" : "presse-papiers absent"),
                               std::nullopt, std::nullopt});
      return;
    }
    copy->setText(text("code.copie"));
    QTimer::singleShot(2000, copy, [copy] { copy->setText(text("code.copier")); });
  });
  QObject::connect(print, &QPushButton::clicked, &dialog, [&dialog, code] {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QPrintDialog ask(&printer, &dialog);
    if (ask.exec() != QDialog::Accepted) return;
    QPainter painter(&printer);
    paintEmergencySheet(painter, QRectF(0, 0, printer.width(), printer.height()), printer.logicalDpiY(), code);
  });
  QObject::connect(noted, &QPushButton::clicked, &dialog, &QDialog::accept);
  noted->setFocus();
  dialog.exec();
  // The code leaves memory with the dialog; the clipboard keeps it only if copied.
}

}  // namespace geno::app
