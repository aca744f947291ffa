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

// The sheet on screen: the blocks one under the other at the screen's sizes,
// laid out again when the width changes and painted once into a picture.
class SheetView : public QWidget {
 public:
  SheetView(const SheetContent& content, QWidget* parent) : QWidget(parent), content_(content) {
    setObjectName("feuille-apercu");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    relayout(700);
  }

  const notation::Drawing& drawing() const { return drawing_; }

  QSize sizeHint() const override { return {static_cast<int>(drawing_.width), static_cast<int>(drawing_.height)}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (event->size().width() != static_cast<int>(drawing_.width)) relayout(event->size().width());
  }

  void paintEvent(QPaintEvent*) override {
    const qreal ratio = devicePixelRatioF();
    if (picture_.isNull() || picture_.size() != (size() * ratio)) {
      picture_ = QPixmap(size() * ratio);
      picture_.setDevicePixelRatio(ratio);
      picture_.fill(Qt::white);
      QPainter painter(&picture_);
      paintElements(painter, drawing_);
    }
    QPainter(this).drawPixmap(0, 0, picture_);
  }

 private:
  void relayout(int width) {
    drawing_ = sheetDrawing(layoutSheet(content_, SheetMetrics::screen(std::max(width, 200))));
    picture_ = {};
    setFixedHeight(static_cast<int>(std::ceil(drawing_.height)));
    update();
  }

  const SheetContent& content_;
  notation::Drawing drawing_;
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

  view_ = new SheetView(content_, sheet());
  sheetColumn()->addWidget(view_);
  if (!hooks_.print) hooks_.print = printWithDialog;
  if (!hooks_.ask) hooks_.ask = [this](const QString& name, ImageFormat format) { return askSavePath(this, name, format); };
}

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
