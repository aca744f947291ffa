#include "app/output/print_preview.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

#include "app/output/drawing_painter.h"
#include "app/kit/texts.h"
#include "platform/host/atomic_file.h"

namespace geno::app {

// The sheet on screen as the printer will cut it: each A4 page laid out and
// broken exactly as it prints, drawn as a white page scaled to the width,
// with a gap where the paper ends. Painted once per size into a picture.
class SheetView : public QWidget {
 public:
  SheetView(const SheetContent& content, QWidget* parent) : QWidget(parent) {
    setObjectName("feuille-apercu");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QPageLayout paper = a4Portrait();
    page_ = paper.fullRect(QPageLayout::Millimeter).size() * kMillimetre;
    const QRectF area = paper.paintRect(QPageLayout::Millimeter);
    margin_ = area.topLeft() * kMillimetre;
    printed_ = printedSheet(content, area.size() * kMillimetre);
    relayout(700);
  }

  int pageCount() const { return static_cast<int>(printed_.pages.size()); }

  QSize sizeHint() const override { return {kLargestPage, height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) relayout(event->size().width());
  }

  void paintEvent(QPaintEvent*) override {
    const qreal ratio = devicePixelRatioF();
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
        painter.translate(sheet.topLeft() + margin_ * scale_);
        painter.scale(scale_, scale_);
        paintPage(painter, printed_.sheet, printed_.pages[static_cast<std::size_t>(i)]);
        painter.restore();
      }
    }
    QPainter(this).drawPixmap(0, 0, picture_);
  }

 private:
  static constexpr double kMillimetre = 96 / 25.4;
  static constexpr int kLargestPage = 860;  // past this a page is only bigger, not clearer
  static constexpr int kGap = 20;

  QRectF pageRect(int i) const {
    const double width = page_.width() * scale_;
    const double height = page_.height() * scale_;
    return {(this->width() - width) / 2, i * (height + kGap), width, height};
  }

  void relayout(int width) {
    scale_ = std::min(std::max(width, 200), kLargestPage) / page_.width();
    picture_ = {};
    const QRectF last = pageRect(pageCount() - 1);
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

  // The pages stand on the dimmed layer themselves, white as paper.
  sheet()->setStyleSheet(QStringLiteral("QWidget#feuille { background: transparent; }"));
  sheetColumn()->setContentsMargins(0, 0, 0, 0);
  view_ = new SheetView(content_, sheet());
  setTourAnchor(sheet(), "apercu-impression");
  sheetColumn()->addWidget(view_);
  if (!hooks_.print) hooks_.print = printWithDialog;
  if (!hooks_.ask) hooks_.ask = [this](const QString& name, ImageFormat format) { return askSavePath(this, name, format); };
}

QWidget* PrintPreview::sheetView() const { return view_; }

void PrintPreview::print() {
  if (!hooks_.print(this, content_)) hooks_.alert(text("canevas.err.enregistrement"));
}

void PrintPreview::savePdf() {
  exportOutput(inputs_, hooks_.anonymityMode, ImageFormat::Pdf, hooks_.ask, hooks_.alert);
}

PrintPreview* openPrintPreview(QWidget* host, const PrintInputs& inputs, PrintPreview::Hooks hooks) {
  auto* preview = new PrintPreview(host, inputs, std::move(hooks));
  preview->open();
  return preview;
}

bool printThrough(QPrinter& printer, const PagePainter& paint) {
  const QString file = printer.outputFileName();
  if (printer.outputFormat() != QPrinter::PdfFormat || file.isEmpty()) return paint(printer);
  const QByteArray pdf = pdfBytes(printer.pageLayout(), printer.resolution(), paint);
  if (pdf.isEmpty()) return false;
  return !platform::writeFileAtomically(file.toStdString(), std::string_view(pdf.constData(), pdf.size()));
}

bool printWithDialog(QWidget* parent, const SheetContent& content) {
  QPrinter printer(QPrinter::HighResolution);
  setA4Portrait(printer);
  QPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  if (dialog.exec() != QDialog::Accepted) return true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool printed = printThrough(printer, [&](QPagedPaintDevice& device) { return printSheet(device, content); });
  QApplication::restoreOverrideCursor();
  return printed;
}

}  // namespace geno::app
