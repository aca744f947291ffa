/*
 * Shows the recovery code in a modal dialog and prints it on an emergency sheet. The page is
 * painted from top to bottom: `y`, in device pixels, grows by the height of each block and by gaps
 * that mm and pt convert from paper lengths. printEmergencySheet opens a painter on a paged device
 * and passes it to paintEmergencySheet, which works for any painter, area and resolution. The
 * dialog's print button takes this same route with a printer set to A4 portrait.
 */
#include "app/shell/recovery_sheet.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "app/kit/modal_loops.h"
#include "app/kit/dialogs.h"
#include "app/kit/icons.h"
#include "app/kit/texts.h"
#include "app/output/print_preview.h"
#include "app/output/print_sheet.h"
#include "core/i18n/locale_rules.h"
#include "core/i18n/messages.h"
#include "platform/journal/error_journal.h"

namespace geno::app {
namespace {

// The code box selects the whole code with one click.
class CodeLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  // The base handler goes first: it starts its own selection at the click and would undo one made
  // before it.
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

// An inch is 25.4 mm: at 600 dpi, 2 mm is about 47 pixels.
double mm(const Page& device, double millimetres) { return millimetres * device.dpi / 25.4; }

// An inch is 72 points: at 600 dpi, 12 pt is 100 pixels.
double pt(const Page& device, double points) { return points * device.dpi / 72.0; }

// The size is set in pixels worked out from the page's own dpi, so text keeps its proportion to
// the mm and pt lengths. It is rounded to a whole pixel: 11 pt at 96 dpi is 14.67, hence 15.
QFont fontOf(const Page& device, double points, bool bold = false, bool mono = false) {
  QFont font(mono ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
  font.setPixelSize(static_cast<int>(std::lround(pt(device, points))));
  font.setBold(bold);
  return font;
}

// One line with `spacing` device pixels added between characters, aligned in
// `area` (left or centred horizontally, top or centred vertically); returns
// its height. The characters are placed one by one: QFont's own letter
// spacing is counted in screen pixels and the printer multiplies it by its
// resolution, so that at 1200 dpi the code ran off the paper.
double drawSpaced(QPainter& painter, const QRectF& area, Qt::Alignment alignment, const QString& line,
                  double spacing) {
  const QFontMetricsF metrics(painter.font(), painter.device());
  // Splitting by grapheme keeps a letter and its combining accent together; spacing them apart
  // would tear the accent off.
  QStringList clusters;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
  for (qsizetype start = 0, end = finder.toNextBoundary(); end != -1; start = end, end = finder.toNextBoundary())
    clusters.append(line.mid(start, end - start));
  // Spacing lies between clusters only: five clusters at a spacing of 4 add 16. The empty case
  // avoids a negative width.
  double width = clusters.isEmpty() ? 0 : spacing * static_cast<double>(clusters.size() - 1);
  for (const QString& cluster : clusters) width += metrics.horizontalAdvance(cluster);
  double x = alignment & Qt::AlignHCenter ? area.center().x() - width / 2 : area.left();
  const double height = metrics.ascent() + metrics.descent();
  const double top = alignment & Qt::AlignVCenter ? area.center().y() - height / 2 : area.top();
  for (const QString& cluster : clusters) {
    // drawText at a point expects the baseline, so the ascent is added to the top.
    painter.drawText(QPointF(x, top + metrics.ascent()), cluster);
    x += metrics.horizontalAdvance(cluster) + spacing;
  }
  return metrics.height();
}

// Draws wrapped text from the top of `area` and returns its height.
double drawParagraph(QPainter& painter, const QRectF& area, const QString& paragraph, int flags = Qt::AlignLeft) {
  // Measured with the same flags and width as the drawing below, so that the lines wrap alike and
  // the returned height is the one painted.
  const QRectF bounds =
      painter.boundingRect(area, flags | Qt::TextWordWrap, paragraph);
  // 12 pt text with a line height of 1.55 reads better on paper than the font's own spacing.
  painter.drawText(QRectF(area.left(), area.top(), area.width(), bounds.height()), flags | Qt::TextWordWrap,
                   paragraph);
  return bounds.height();
}

}  // namespace

QString emergencySheetDate() {
  const QDate today = QDate::currentDate();
  const std::string_view language = i18n::currentLanguage() == i18n::kEnglish ? i18n::kEnglish : i18n::kFrench;
  return QString::fromStdString(i18n::longDate(language, today.year(), static_cast<unsigned>(today.month()),
                                               static_cast<unsigned>(today.day())));
}

void paintEmergencySheet(QPainter& painter, const QRectF& area, double dpi, const QString& code) {
  const Page device{area, dpi};
  // Paired with restore() at the end: the caller's painter gets back its origin, pen and font.
  painter.save();
  painter.translate(area.topLeft());
  const QRectF page(0, 0, area.width(), area.height());
  painter.fillRect(page, Qt::white);
  painter.setPen(Qt::black);
  // Top of the next block. The rectangles below pass the whole page height merely as room; what
  // counts is their top and width.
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

  painter.setFont(fontOf(device, 10, true));
  y += drawSpaced(painter, QRectF(0, y, width, page.height()), Qt::AlignLeft | Qt::AlignTop,
                  text("fiche.codeLabel").toUpper(), pt(device, 1));
  y += mm(device, 2);

  painter.setFont(fontOf(device, 18, false, true));
  // The box is sized from the code's font before anything is drawn: one line, with 6 mm above and
  // below. The code is never wrapped.
  const double codeHeight = QFontMetricsF(painter.font(), painter.device()).height();
  const QRectF box(0, y, width, codeHeight + 2 * mm(device, 6));
  painter.setPen(QPen(Qt::black, pt(device, 1.5), Qt::DashLine));
  painter.drawRect(box);
  painter.setPen(Qt::black);
  drawSpaced(painter, box, Qt::AlignCenter, code, pt(device, 2));
  y = box.bottom() + mm(device, 8);

  painter.setFont(fontOf(device, 12));
  y += drawParagraph(painter, QRectF(0, y, width, page.height()), text("fiche.mode"));
  y += mm(device, 10);

  painter.setFont(fontOf(device, 11));
  const double padding = mm(device, 4);
  // The text is measured inside the padding first, because the frame around it needs its height.
  // On a 180 mm wide area, 4 mm on each side leaves 172 mm for the text.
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

// The result of end() is returned too, so a failure while finishing the output is also reported as
// false.
bool printEmergencySheet(QPagedPaintDevice& device, const QString& code) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  paintEmergencySheet(painter, QRectF(0, 0, device.width(), device.height()), device.logicalDpiY(), code);
  return painter.end();
}

// The dialog lives on the stack and exec() blocks until it closes, which is why the print handler
// may hold a reference to it.
void showRecoverySheet(QWidget* parent, const QString& code) {
  // A child of the window, not of the control that asked: the style rules of
  // the settings' cards would otherwise reach the sheet's labels and take the
  // code box's dashed border away. One sheet, one look.
  ModalDialog dialog(parent ? parent->window() : nullptr);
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
  // CodeLabel's one-click selection depends on this flag.
  codeBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
  codeBox->setAccessibleName(text("code.aria", {{"code", code.toStdString()}}));
  // Keeps the layout from squeezing the box until the code is cut off.
  codeBox->setMinimumWidth(codeBox->sizeHint().width());
  auto* copyFailed = makeLabel(&dialog, Role::Error);
  copyFailed->setObjectName("copie-echouee");
  copyFailed->setText(text("code.copieEchouee"));
  copyFailed->hide();

  auto* printFailed = makeLabel(&dialog, Role::Error);
  printFailed->setObjectName("impression-echouee");
  printFailed->setText(text("canevas.err.enregistrement"));
  printFailed->hide();

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  auto* copy = new QPushButton(text("code.copier"), &dialog);
  copy->setObjectName("copier");
  auto* print = new QPushButton(text("fiche.imprimer"), &dialog);
  print->setObjectName("imprimer");
  auto* noted = new QPushButton(text("code.note"), &dialog);
  noted->setObjectName("note");
  setRole(noted, Role::Primary);
  // Push buttons in a QDialog are auto-default, so Enter would click one of them; with that off, a
  // stray Enter does not copy, print or dismiss the code.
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
  layout->addWidget(printFailed);
  layout->addLayout(buttons);
  layout->addWidget(warning);

  QObject::connect(copy, &QPushButton::clicked, &dialog, [=] {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard) clipboard->setText(code);
    // setText reports no failure, so the clipboard is read back and compared to notice a refused
    // copy.
    if (!clipboard || clipboard->text() != code) {
      copyFailed->show();
      announce(copyFailed, Announcement::Alert);
      // The journal gets the reason for the failure, never the code itself.
      platform::journalAppend({std::string(platform::kJournalError),
                               "copie-code: " + std::string(clipboard ? "presse-papiers refusé" : "presse-papiers absent"),
                               std::nullopt, std::nullopt});
      return;
    }
    copy->setText(text("code.copie"));
    // With the button as context, the callback is dropped if the dialog closes within the two
    // seconds.
    QTimer::singleShot(2000, copy, [copy] { copy->setText(text("code.copier")); });
  });
  QObject::connect(print, &QPushButton::clicked, &dialog, [&dialog, code, printFailed] {
    QPrinter printer(QPrinter::HighResolution);
    setA4Portrait(printer);
    QPrintDialog ask(&printer, &dialog);
    {
      // The inner scope ends `counted` as soon as the print dialog closes, before printing starts.
      ModalLoop counted;
      if (ask.exec() != QDialog::Accepted) return;
    }
    const bool printed =
        printThrough(printer, [&](QPagedPaintDevice& device) { return printEmergencySheet(device, code); });
    // Set on success as well, which removes the message of an earlier failed attempt.
    printFailed->setVisible(!printed);
    if (!printed) announce(printFailed, Announcement::Alert);
  });
  QObject::connect(noted, &QPushButton::clicked, &dialog, &QDialog::accept);
  noted->setFocus();
  dialog.exec();
  // The code leaves memory with the dialog; the clipboard keeps it only if copied.
}

}  // namespace geno::app
