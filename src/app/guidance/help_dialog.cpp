/*
 * Builds the modal help window: three lists of tips and the notation legend in one scroll area,
 * under a header whose buttons close the help or go on to the guide. Widgets are created without
 * their catalogue wording, which callbacks bound to a TextBindings fill in. openHelp creates and
 * shows the dialog. openDossierHelp goes through it with a callback that opens the guide, and a
 * tour chosen there leaves as a signal on the one shared TourRequests object.
 */
#include "app/guidance/help_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/guidance/guidance_parts.h"
#include "app/guidance/guide_dialog.h"
#include "app/kit/dialogs.h"
#include "app/kit/icons.h"
#include "app/kit/texts.h"
#include "app/kit/theme.h"
#include "app/output/drawing_painter.h"
#include "core/i18n/messages.h"
#include "core/notation/legend.h"
#include "core/notation/standalone.h"

namespace geno::app {

namespace {

// Three columns share the dialog's width, each as wide as the others; a
// label too long for its column wraps.
constexpr int kLegendColumns = 3;

// The entry's picture, painted by the drawing back end at the screen's
// pixel ratio so that it is as sharp as the canvas.
QPixmap legendPicture(const notation::LegendEntry& entry, qreal ratio) {
  notation::Drawing drawing;
  drawing.width = entry.width;
  drawing.height = notation::kLegendEntryHeight;
  drawing.fontFamily = std::string(notation::kFontFamily);
  drawing.markers = notation::legendMarkers();
  drawing.elements = notation::legendEntryDrawing(entry);
  QImage image = renderDrawing(drawing, ratio);
  // Without this tag Qt would count each image pixel as a logical one, and the picture would
  // outgrow the label that buildLegend sizes in logical units.
  image.setDevicePixelRatio(ratio);
  return QPixmap::fromImage(image);
}

// A list of the catalogue's numbered texts under `prefix`, with emphasis.
QWidget* tipList(QWidget* parent, const std::string& prefix, bool numbered, TextBindings& texts) {
  auto* holder = new QWidget(parent);
  holder->setObjectName(QString::fromStdString(prefix));
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* list = makeLabel(holder, Role::Body);
  list->setTextFormat(Qt::RichText);
  layout->addWidget(list);
  // Capturing by copy matters: `prefix` is a reference, and [=] copies the string behind it, so
  // the callback does not depend on the temporary string the constructor passes.
  texts.bind([=] {
    // The markers hang in the list's indent, which keeps room for « 10. ».
    QString html = numbered ? QStringLiteral("<ol style=\"margin-left:-12px\">") : QStringLiteral("<ul style=\"margin-left:-12px\">");
    for (const std::string& item : i18n::numberedTexts(prefix)) {
      html += QStringLiteral("<li style=\"margin-bottom:5px\">") + richText(item) + QStringLiteral("</li>");
    }
    html += numbered ? QStringLiteral("</ol>") : QStringLiteral("</ul>");
    list->setText(html);
  });
  return holder;
}

// The widgets are built once, in the constructor; after that only the bound callbacks change what
// they say.
class HelpDialog : public ModalDialog {
 public:
  HelpDialog(QWidget* parent, std::function<void()> openGuide) : ModalDialog(parent) {
    const guidance::DialogFrame frame = guidance::frameDialog(this, "aide", {620, 720}, {24, 18, 18, 10});
    QVBoxLayout* layout = frame.layout;
    QLabel* title = frame.title;
    // The bulb drawn, not taken from a font: emoji fonts are often missing.
    auto* bulb = new QLabel(this);
    bulb->setObjectName("aide-ampoule");
    bulb->setPixmap(pictogram(Pictogram::Bulb, 24, QColor(palette::kWarning)));
    frame.header->insertWidget(0, bulb);
    QPushButton* guide = nullptr;
    if (openGuide) {
      guide = guidance::namedButton(this, Role::Secondary, "aide-guide");
      frame.header->addWidget(guide);
      // The parent is read before accept(), which closes the dialog and, with WA_DeleteOnClose set
      // by openHelp, leads to its deletion. The guide opens last so that it does not come up over
      // a help still shown. Without a parent the click just closes the help.
      connect(guide, &QPushButton::clicked, this, [this, openGuide] {
        QWidget* owner = parentWidget();
        accept();
        if (owner) openGuide();
      });
    }
    auto* close = guidance::namedButton(this, Role::Quiet, "aide-fermer");
    frame.header->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* scroll = new QScrollArea(this);
    // The body follows the viewport's width, so long texts wrap; with the horizontal bar off,
    // anything wider would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 4, 24, 20);
    column->setSpacing(8);
    struct Part {
      const char* title;
      const char* prefix;
      bool numbered;
    };
    for (const Part& part : {Part{"aide.prise.titre", "aide.prise", true}, Part{"aide.gestes.titre", "aide.gestes", false},
                             Part{"aide.savoir.titre", "aide.savoir", false}}) {
      auto* heading = makeLabel(body, Role::Heading);
      column->addWidget(heading);
      column->addWidget(tipList(body, part.prefix, part.numbered, texts_));
      // Copies the pointer to the literal, not a reference to `part`: the Part objects are gone
      // once the loop ends.
      texts_.bind([heading, key = part.title] { heading->setText(text(key)); });
    }
    auto* legendTitle = makeLabel(body, Role::Heading);
    column->addWidget(legendTitle);
    column->addWidget(buildLegend(body));
    // Takes up spare height, so that short content stays at the top instead of spreading out.
    column->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    texts_.bind([=, this] {
      setWindowTitle(text("aide.titre"));
      title->setText(text("aide.titre"));
      if (guide) guide->setText(text("guide.titre"));
      close->setText(text("aide.fermer"));
      close->setAccessibleName(text("aide.fermer.libelle"));
      close->setToolTip(text("aide.fermer.libelle"));
      legendTitle->setText(text("aide.legende.titre"));
    });
  }

 private:
  QWidget* buildLegend(QWidget* parent) {
    auto* grid = new QWidget(parent);
    grid->setObjectName("aide-legende");
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setHorizontalSpacing(18);
    layout->setVerticalSpacing(6);
    // At least two image pixels per logical one: a ratio of 1 gives 2, a ratio of 3 stays 3.
    const qreal ratio = std::max<qreal>(2, devicePixelRatioF());
    // One width for the pictures, so that the labels of a column line up: the
    // table's median, so that one wide picture (the word « Inceste ») keeps
    // its own width rather than pushing every label away from its symbol.
    std::vector<double> widths;
    for (const notation::LegendEntry& entry : notation::legendTable()) widths.push_back(entry.width);
    // Only the middle element needs its sorted place. Widths 30, 90, 36, 40, 34 give index 2, so
    // 36; an even count takes the upper of the two middle values. The legend table must not be
    // empty, as the next line reads an element.
    std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
    const double common = widths[widths.size() / 2];
    int index = 0;
    for (const notation::LegendEntry& entry : notation::legendTable()) {
      auto* cell = new QWidget(grid);
      cell->setObjectName("legende-entree");
      auto* row = new QHBoxLayout(cell);
      row->setContentsMargins(0, 0, 0, 0);
      row->setSpacing(8);
      auto* picture = new QLabel(cell);
      picture->setPixmap(legendPicture(entry, ratio));
      // Rounded up so that a fractional width is not cut: with a common width of 36.4, a picture
      // 30 wide gets 37 and one 90 wide keeps 90.
      picture->setFixedSize(static_cast<int>(std::ceil(std::max(common, entry.width))),
                            static_cast<int>(notation::kLegendEntryHeight));
      picture->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      auto* label = new QLabel(cell);
      label->setWordWrap(true);
      label->setStyleSheet(QStringLiteral("font-size: 13px;"));
      row->addWidget(picture, 0, Qt::AlignVCenter);
      row->addWidget(label, 1);
      // Fills row by row: entry 7 lands in row 2, column 1, both counted from 0.
      layout->addWidget(cell, index / kLegendColumns, index % kLegendColumns);
      ++index;
      // The entry is copied into the callback, which may run again long after this loop.
      texts_.bind([label, entry] { label->setText(QString::fromStdString(notation::legendEntryText(entry))); });
    }
    for (int column = 0; column < kLegendColumns; ++column) layout->setColumnStretch(column, 1);
    return grid;
  }

  // Its callbacks hold bare pointers to child widgets. As a member it is destroyed before the base
  // class deletes those children.
  TextBindings texts_;
};

}  // namespace

TourRequests& tourRequests() {
  // Created on the first call and shared from then on, so a listener connected through this
  // function hears what openDossierHelp emits.
  static TourRequests requests;
  return requests;
}

ModalDialog* openDossierHelp(QWidget* parent) {
  // The callbacks below run after this function has returned, when the view may be gone; the
  // QPointer then reads as null.
  QPointer<QWidget> owner(parent);
  return openHelp(parent, [owner] {
    if (!owner) return;
    GuideActions actions;
    actions.startTour = [owner](const std::string& section) {
      // The guide closes first; the root may then replace the dossier view.
      if (auto* guide = owner ? owner->findChild<GuideDialog*>("guide") : nullptr) guide->accept();
      Q_EMIT tourRequests().requested(QString::fromStdString(section));
    };
    openGuide(owner, std::move(actions));
  });
}

ModalDialog* openHelp(QWidget* parent, std::function<void()> openGuide) {
  auto* help = new HelpDialog(parent, std::move(openGuide));
  help->setAttribute(Qt::WA_DeleteOnClose);
  // open() returns at once, so the caller gets a dialog still on screen. The pointer must not be
  // kept past its closing.
  help->open();
  return help;
}

}  // namespace geno::app
