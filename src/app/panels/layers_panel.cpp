/*
 * Turns the editor's layers and its set of folded ones into a column of toggle rows. refresh()
 * asks clinical::layerRows for the rows, condenses them into a signature, and rebuilds the buttons
 * when that differs from shown_. A click only asks the editor to toggle a layer by its id; the
 * fold state on display is read back from the editor at the next refresh.
 */
#include "app/panels/layers_panel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/kit/dossier_panel.h"
#include "app/panels/panel_rows.h"
#include "core/clinical/layers.h"

namespace geno::app::panels {
namespace {

constexpr double kInsideFoldedOpacity = 0.55;

}  // namespace

LayersPanel::LayersPanel(PanelHost& owner, QWidget* parent)
    : DossierPanel(Placement::Column, owner, parent) {
  setTourAnchor(this, "volet-calques");
  connect(this, &SidePanel::closeRequested, this, [this] {
    if (auto* editor = this->view().editor()) editor->setLayersOpen(false);
  });

  description_ = makeLabel(bodyWidget(), Role::Small);
  body()->addWidget(description_);
  heading_ = makeLabel(bodyWidget(), Role::Heading);
  heading_->setObjectName("panelSectionHeading");
  body()->addWidget(heading_);
  none_ = makeLabel(bodyWidget(), Role::Muted);
  body()->addWidget(none_);
  rows_ = new QWidget(bodyWidget());
  rowsLayout_ = new QVBoxLayout(rows_);
  rowsLayout_->setContentsMargins(0, 0, 0, 0);
  rowsLayout_->setSpacing(4);
  body()->addWidget(rows_);
  unfoldAll_ = new QPushButton(bodyWidget());
  unfoldAll_->setObjectName("unfoldAll");
  setRole(unfoldAll_, Role::Secondary);
  connect(unfoldAll_, &QPushButton::clicked, this, [this] {
    if (auto* editor = this->view().editor()) editor->unfoldAll();
  });
  body()->addWidget(unfoldAll_, 0, Qt::AlignLeft);
  body()->addStretch(1);

  texts_.bind([this] {
    setTitle(text("calques.titre"));
    setAccessibleName(text("calques.titre"));
    addCloseButton(text("calques.fermer"), text("calques.fermer"));
    description_->setText(text("calques.description"));
    heading_->setText(text("calques.branches"));
    none_->setText(text("calques.aucune"));
    unfoldAll_->setText(text("calques.toutDeplier"));
    // Row counts and tooltips are translated but absent from the signature, so it is emptied to
    // force new rows in the current language.
    shown_.clear();
    if (this->view().editor()) refresh();
  });
}

void LayersPanel::refresh() {
  const editing::DossierEditor* editor = view().editor();
  if (!editor) return;
  const std::vector<clinical::LayerRow> rows = clinical::layerRows(editor->layers(), editor->folded());
  // The rows say the name, the count and the state of each layer: they are
  // built again only when one of these changed.
  QString shown;
  // The last two letters of an entry are the fold flags: a folded row outside any folded branch
  // ends in "Fo", an open row within one ends in "oI".
  for (const clinical::LayerRow& row : rows) {
    shown += QString::fromStdString(row.layer->attacheId + '\x1f' + row.layer->nom + '\x1f') +
             QString::number(row.layer->nbPersonnes) + QString::number(row.depth) + QChar(row.folded ? 'F' : 'o') +
             QChar(row.insideFolded ? 'I' : 'o') + QChar('\x1e');
  }
  // Both visibilities are set before the early return, so they are right even when the rows are
  // kept.
  none_->setVisible(rows.empty());
  unfoldAll_->setVisible(!editor->folded().empty() && !rows.empty());
  // An empty signature never takes the shortcut: with no rows left, the code below simply clears
  // the layout.
  if (shown == shown_ && !shown.isEmpty()) return;
  shown_ = shown;

  clearLayout(rowsLayout_);
  for (const clinical::LayerRow& row : rows) {
    const clinical::Layer& layer = *row.layer;
    const std::string name = layer.nom;
    auto* button = new PanelRowButton(rows_);
    button->setObjectName("layerRow");
    button->setProperty("attacheId", QString::fromStdString(layer.attacheId));
    button->setCheckable(true);
    // The checked state comes from the editor's data. It is set before the connection below, which
    // listens to clicked, a signal setChecked() does not emit.
    button->setChecked(row.folded);
    button->setLeading(row.folded ? QStringLiteral("▸") : QStringLiteral("▾"));
    button->setLabel(QString::fromStdString(name), /*elide=*/true);
    button->setTrailing(text("calques.personnes", {{"n", static_cast<double>(layer.nbPersonnes)}}), false);
    // At 14 pixels per level, a row at depth 2 is indented by 28, which setIndent() adds to its
    // base margin of 10.
    button->setIndent(kIndentPerDepth * row.depth);
    if (row.insideFolded) {
      button->setEnabled(false);
      button->setToolTip(text("calques.dejaRepliee"));
      auto* fade = new QGraphicsOpacityEffect(button);
      fade->setOpacity(kInsideFoldedOpacity);
      // The button takes ownership of the effect, so both go together when the rows are cleared.
      button->setGraphicsEffect(fade);
    } else {
      button->setToolTip(text(row.folded ? "calques.deplier" : "calques.replier", {{"nom", name}}));
    }
    // Copied from the tooltip, so this must stay after both branches have set it.
    button->setAccessibleDescription(button->toolTip());
    // The id is copied because rows, and the layer reference taken from it, do not outlive this
    // call.
    const std::string id = layer.attacheId;
    connect(button, &QPushButton::clicked, this, [this, id] {
      if (auto* current = view().editor()) current->toggleLayer(id);
    });
    rowsLayout_->addWidget(button);
  }
}

}  // namespace geno::app::panels
