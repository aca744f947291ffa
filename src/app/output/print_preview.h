#pragma once

// The print preview: the sheet as it will print, over the dossier view, with
// « Imprimer / Enregistrer en PDF » (the system's print dialog) and
// « Enregistrer en PDF » (straight to a file, for systems whose print dialog
// offers no PDF printer). A function of the inputs alone: whoever opens it
// gives the nodes, edges, title, mention and events switch.

#include <functional>
#include <string>

#include "app/output/image_export.h"
#include "app/output/output_page.h"
#include "app/output/print_sheet.h"

class QComboBox;
class QLabel;
class QPrinter;

namespace geno::app {

class SheetView;

class PrintPreview : public OutputPage {
  Q_OBJECT

 public:
  struct Hooks {
    std::string anonymityMode = "aucun";  // for the PDF's file name
    AskPath ask;                          // the save dialog (tests give a path)
    std::function<void(const QString&)> alert;
    // Prints on a printer set up by the system's dialog; false when the
    // pages could not be printed or written. Tests replace it.
    std::function<bool(QWidget* parent, const SheetContent& content, const PrintSetup& setup)> print;
  };

  PrintPreview(QWidget* host, const PrintInputs& inputs, Hooks hooks);

  const SheetContent& content() const { return content_; }
  // The pages on screen (the widget, for whoever measures or looks at them).
  QWidget* sheetView() const;
  int pageCount() const;
  // The printed height of the names, in points.
  double namePoints() const;
  const PrintSetup& setup() const { return inputs_.setup; }
  // As if chosen in the bar.
  void setSetup(const PrintSetup& setup);

  void print();
  void savePdf();

 private:
  void showSetup();

  PrintInputs inputs_;
  Hooks hooks_;
  SheetContent content_;
  SheetView* view_ = nullptr;
  QComboBox* paper_ = nullptr;
  QComboBox* spread_ = nullptr;
  QLabel* namesNote_ = nullptr;
  QPageLayout layout_;
};

// Opens the preview over `host`.
PrintPreview* openPrintPreview(QWidget* host, const PrintInputs& inputs, PrintPreview::Hooks hooks);

// Prints with a printer a print dialog has set up. When the dialog chose to
// print to a PDF file, the program writes that file itself, as it writes every
// file (whole or not at all, for the owner alone when new), instead of leaving
// it to the printer, which would create it readable by every local account.
bool printThrough(QPrinter& printer, const PagePainter& paint);

// The system's print dialog, then the sheet on the printer chosen. False
// only on a failure (a PDF file that could not be written); cancelling is none.
// With no printer installed, the dialog proposes `suggestedPdf` in the
// documents folder.
bool printWithDialog(QWidget* parent, const SheetContent& content, const PrintSetup& setup,
                     const QString& suggestedPdf = {});

}  // namespace geno::app
