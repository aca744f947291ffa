/*
 * Shows a print job on screen, then prints it or saves it as a PDF. The preview keeps one sheet
 * content, built once from the inputs, while the paper and spread boxes only change the setup.
 * Each change computes a page layout, has the sheet view break the content into pages again, and
 * refreshes the note on the names' size from those pages. Printing passes the same content and
 * setup to a hook, by default the system print dialog; a PDF bound for a file is made in memory
 * before it is written.
 */
#include "app/output/print_preview.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

#include "app/output/drawing_painter.h"
#include "app/kit/modal_loops.h"
#include "app/kit/texts.h"
#include "core/base/iso_time.h"
#include "platform/host/atomic_file.h"

namespace geno::app {

// The sheet on screen as the printer will cut it: each A4 page laid out and
// broken exactly as it prints, drawn as a white page scaled to the width,
// with a gap where the paper ends. Painted once per size into a picture.
class SheetView : public QWidget {
 public:
  explicit SheetView(QWidget* parent) : QWidget(parent) {
    setObjectName("feuille-apercu");
    // The height is fixed because relayout derives it from the width and the number of pages; only
    // the width is left to the surrounding layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  // The sheet as it prints on that paper with that spread.
  void showSheet(const SheetContent& content, const QPageLayout& paper, SheetSpread spread) {
    // Page, margin and printed pages must all be set before relayout, which reads the page size
    // and the page count.
    page_ = paper.fullRect(QPageLayout::Millimeter).size() * kMillimetre;
    const QRectF area = paper.paintRect(QPageLayout::Millimeter);
    margin_ = area.topLeft() * kMillimetre;
    printed_ = printedSheet(content, area.size() * kMillimetre, spread);
    // Until the view is visible its width means nothing yet, so 700 stands in; resizeEvent lays
    // the pages out again when another width arrives.
    relayout(width() > 0 && isVisible() ? width() : 700);
  }

  const PrintedSheet& printed() const { return printed_; }
  int pageCount() const { return static_cast<int>(printed_.pages.size()); }

  QSize sizeHint() const override { return {kLargestPage, height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // relayout sets the height and so causes a resize itself. Comparing widths alone keeps that
    // from starting another layout and throwing the picture away.
    if (event->size().width() != event->oldSize().width()) relayout(event->size().width());
  }

  void paintEvent(QPaintEvent*) override {
    const qreal ratio = devicePixelRatioF();
    // relayout empties the picture when the content or the scale changes; the size test also
    // catches a move to a screen with another pixel ratio.
    if (picture_.isNull() || picture_.size() != (size() * ratio)) {
      picture_ = QPixmap(size() * ratio);
      picture_.setDevicePixelRatio(ratio);
      picture_.fill(Qt::transparent);
      QPainter painter(&picture_);
      for (int i = 0; i < pageCount(); ++i) {
        const QRectF sheet = pageRect(i);
        painter.fillRect(sheet.translated(0, 2), QColor(15, 23, 42, 40));  // a little shadow under the paper
        painter.fillRect(sheet, Qt::white);
        painter.save();
        // The margin is scaled by hand here because the painter's own scale is only set on the
        // next line; swapping the two would misplace every page after the first.
        painter.translate(sheet.topLeft() + margin_ * scale_);
        painter.scale(scale_, scale_);
        paintPage(painter, printed_.sheet, printed_.pages[static_cast<std::size_t>(i)]);
        painter.restore();
      }
    }
    QPainter(this).drawPixmap(0, 0, picture_);
  }

 private:
  // Lengths on the page are held at 96 units to the inch, so an A4 width of 210 mm is about 793.7
  // units at scale 1.
  static constexpr double kMillimetre = 96 / 25.4;
  static constexpr int kLargestPage = 860;  // past this a page is only bigger, not clearer (A4 upright)
  static constexpr int kGap = 20;

  // Pages are centred and stacked. With upright A4 in a width of 700, a page is 990 high, so the
  // second one starts at 1010.
  QRectF pageRect(int i) const {
    const double width = page_.width() * scale_;
    const double height = page_.height() * scale_;
    return {(this->width() - width) / 2, i * (height + kGap), width, height};
  }

  void relayout(int width) {
    if (page_.isEmpty()) return;
    // At the scale of an upright A4 page, as long as the page fits: a page
    // turned or larger shows as much more as it prints.
    const double room = std::max(width, 200);
    // For a width of 700, upright A4 gets 700 / 793.7, about 0.88. Turned A4 is about 1122.5 units
    // wide, so the second limit wins and gives about 0.62.
    scale_ = std::min(std::min(room, double(kLargestPage)) / (210 * kMillimetre), room / page_.width());
    picture_ = {};
    const QRectF last = pageRect(pageCount() - 1);
    // The two extra pixels hold the shadow, which is drawn 2 lower than the last page.
    setFixedHeight(static_cast<int>(std::ceil(last.bottom())) + 2);
    update();
  }

  QSizeF page_;
  QPointF margin_;
  PrintedSheet printed_;
  double scale_ = 1;
  QPixmap picture_;
};

PrintPreview::PrintPreview(QWidget* host, const PrintInputs& inputs, Hooks hooks)
    : OutputPage(host), inputs_(inputs), hooks_(std::move(hooks)), content_(sheetContent(inputs)) {
  setObjectName("apercu");
  auto* title = makeLabel(this, Role::Heading);
  title->setObjectName("titre-apercu");
  title->setText(text("apercu.titre"));
  title->setWordWrap(false);
  auto* printButton = new QPushButton(text("apercu.imprimer"), this);
  printButton->setObjectName("imprimer");
  setRole(printButton, Role::Primary);
  auto* pdfButton = new QPushButton(text("apercu.pdf"), this);
  pdfButton->setObjectName("pdf");
  auto* closeButton = new QPushButton(text("apercu.fermer"), this);
  closeButton->setObjectName("fermer");
  for (QPushButton* button : {printButton, pdfButton, closeButton}) button->setAutoDefault(false);
  barRow()->addWidget(title, 1);
  barRow()->addWidget(printButton);
  barRow()->addWidget(pdfButton);
  barRow()->addWidget(closeButton);
  connect(printButton, &QPushButton::clicked, this, &PrintPreview::print);
  connect(pdfButton, &QPushButton::clicked, this, &PrintPreview::savePdf);
  connect(closeButton, &QPushButton::clicked, this, &OutputPage::close);

  // The paper and the spread, and what they give: the names' printed size.
  auto* setupRow = new QHBoxLayout;
  setupRow->setSpacing(8);
  auto* paperLabel = makeLabel(this, Role::Small);
  paperLabel->setText(text("apercu.papier"));
  paperLabel->setWordWrap(false);
  paper_ = new QComboBox(this);
  paper_->setObjectName("papier");
  paper_->addItem(QStringLiteral("A4"), int(QPageSize::A4));
  paper_->addItem(QStringLiteral("A3"), int(QPageSize::A3));
  paper_->setAccessibleName(text("apercu.papier"));
  paperLabel->setBuddy(paper_);
  spread_ = new QComboBox(this);
  spread_->setObjectName("disposition");
  spread_->addItem(text("apercu.unePage"));
  spread_->addItem(text("apercu.plusieursPages"));
  spread_->setAccessibleName(text("apercu.disposition"));
  namesNote_ = makeLabel(this, Role::Small);
  namesNote_->setObjectName("taille-noms");
  setupRow->addWidget(paperLabel);
  setupRow->addWidget(paper_);
  setupRow->addWidget(spread_);
  setupRow->addWidget(namesNote_, 1);
  barColumn()->addLayout(setupRow);
  // Both boxes are read whichever one changed. The spread goes by position, so the order in which
  // its items were added matters here and in setSetup.
  const auto chosen = [this] {
    inputs_.setup.paper = static_cast<QPageSize::PageSizeId>(paper_->currentData().toInt());
    inputs_.setup.spread = spread_->currentIndex() == 1 ? SheetSpread::Tiled : SheetSpread::OnePage;
    showSetup();
  };
  // Connected only after the items are added: the first addItem changes the current index, and
  // showSetup would then run before view_ exists.
  connect(paper_, &QComboBox::currentIndexChanged, this, chosen);
  connect(spread_, &QComboBox::currentIndexChanged, this, chosen);

  // The pages stand on the dimmed layer themselves, white as paper.
  sheet()->setStyleSheet(QStringLiteral("QWidget#feuille { background: transparent; }"));
  sheetColumn()->setContentsMargins(0, 0, 0, 0);
  view_ = new SheetView(sheet());
  setTourAnchor(sheet(), "apercu-impression");
  sheetColumn()->addWidget(view_);
  // The default reads inputs_ when it is called, not now, so the suggested name follows the page's
  // state and the date at the time of printing.
  if (!hooks_.print) {
    hooks_.print = [this](QWidget* parent, const SheetContent& content, const PrintSetup& setup) {
      return printWithDialog(parent, content, setup,
                             outputFileName(inputs_, hooks_.anonymityMode, ImageFormat::Pdf, utcDate(systemNow())));
    };
  }
  if (!hooks_.ask) hooks_.ask = [this](const QString& name, ImageFormat format) { return askSavePath(this, name, format); };
  showSetup();
}

QWidget* PrintPreview::sheetView() const { return view_; }

int PrintPreview::pageCount() const { return view_->pageCount(); }

double PrintPreview::namePoints() const { return printedNamePoints(view_->printed().sheet.drawingScale); }

// Goes through the boxes so that they and the setup agree. An index that really changes triggers a
// new layout; asking for the values already shown does nothing. Any paper but A3 selects A4.
void PrintPreview::setSetup(const PrintSetup& setup) {
  paper_->setCurrentIndex(setup.paper == QPageSize::A3 ? 1 : 0);
  spread_->setCurrentIndex(setup.spread == SheetSpread::Tiled ? 1 : 0);
}

void PrintPreview::showSetup() {
  layout_ = pageLayoutFor(content_, inputs_.setup);
  // Must come before the note is written: namePoints and pageCount both read the pages this call
  // produces.
  view_->showSheet(content_, layout_, inputs_.setup.spread);
  if (!content_.drawing) {
    namesNote_->clear();
    return;
  }
  const double points = namePoints();
  QString note = text("apercu.noms", {{"n", view_->pageCount()},
                                      {"taille", QLocale().toString(points, 'f', 1).toStdString()},
                                      {"papier", paper_->currentText().toStdString()},
                                      {"orientation", i18n::translate(layout_.orientation() == QPageLayout::Landscape
                                                                          ? "apercu.paysage"
                                                                          : "apercu.portrait")}});
  // Rounded as shown: 5.96 pt reads « 6,0 » and is no warning.
  const bool small = std::round(points * 10) / 10 < kReadableNamePoints;
  if (small) note += QLatin1Char(' ') + text("apercu.illisible");
  namesNote_->setText(note);
  // Set on every pass, so that the warning look goes away once a larger paper or another spread
  // makes the names readable again.
  setRole(namesNote_, small ? Role::Warning : Role::Small);
}

void PrintPreview::print() {
  // A false result means failure. The default hook returns true when the dialog is cancelled, so
  // backing out raises no alert.
  if (!hooks_.print(this, content_, inputs_.setup)) hooks_.alert(text("canevas.err.enregistrement"));
}

void PrintPreview::savePdf() {
  // The export gets inputs_, whose setup the boxes keep up to date, rather than the content built
  // for the preview.
  exportOutput(inputs_, hooks_.anonymityMode, ImageFormat::Pdf, hooks_.ask, hooks_.alert);
}

// The caller gets a pointer to a page that deletes itself once closed, so it must neither delete
// it nor rely on it after that.
PrintPreview* openPrintPreview(QWidget* host, const PrintInputs& inputs, PrintPreview::Hooks hooks) {
  auto* preview = new PrintPreview(host, inputs, std::move(hooks));
  preview->open();
  return preview;
}

// Anything but a PDF with a file name is painted straight to the printer. Otherwise the document
// is first made in memory with the printer's own layout and resolution, and an empty result
// returns before the target file is touched.
bool printThrough(QPrinter& printer, const PagePainter& paint) {
  const QString file = printer.outputFileName();
  if (printer.outputFormat() != QPrinter::PdfFormat || file.isEmpty()) return paint(printer);
  const QByteArray pdf = pdfBytes(printer.pageLayout(), printer.resolution(), paint);
  if (pdf.isEmpty()) return false;
  // The write's result converts to true on failure, hence the negation.
  return !platform::writeFileAtomically(file.toStdString(), std::string_view(pdf.constData(), pdf.size()));
}

bool printWithDialog(QWidget* parent, const SheetContent& content, const PrintSetup& setup,
                     const QString& suggestedPdf) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(pageLayoutFor(content, setup));
  // With no printer installed the dialog can only write a PDF: it proposes
  // the export's name in the documents folder rather than « print.pdf » in
  // the folder the program was started from. (A name given while printers
  // exist would turn the dialog to printing into a file.)
  if (!suggestedPdf.isEmpty() && QPrinterInfo::availablePrinterNames().isEmpty()) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents folder does not exist.
    printer.setOutputFileName((QFileInfo(documents).isDir() ? documents : QDir::homePath()) + QLatin1Char('/') +
                              suggestedPdf);
  }
  QPrintDialog dialog(&printer, parent);
  // No page range is offered, since printSheet is given none and prints the whole sheet.
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  {
    // Lives only as long as the dialog: the inner block ends it before the printing starts.
    ModalLoop counted;
    if (dialog.exec() != QDialog::Accepted) return true;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool printed =
      printThrough(printer, [&](QPagedPaintDevice& device) { return printSheet(device, content, setup.spread); });
  QApplication::restoreOverrideCursor();
  return printed;
}

}  // namespace geno::app
