/*
 * Builds the search field and the buttons of the top bar and ties them to the dossier editor
 * reached through the view. The open or closed state of the two panels lives in the editor: a
 * click flips it there, then refresh reads it back into the buttons. The editor can be null, so it
 * is asked for again at each use and never kept.
 */
#include "app/panels/top_bar.h"

#include <QPushButton>
#include <QStyle>

#include "app/kit/dossier_panel.h"
#include "app/panels/search_field.h"

namespace geno::app::panels {

TopBarTools::TopBarTools(PanelHost& view, QWidget* header, QWidget* host)
    : QObject(header), view_(view) {
  search_ = new SearchField(
      host,
      [this]() -> const std::vector<doc::Node>* {
        // The search reads the nodes of the live document through this pointer; null means there
        // is no dossier to search.
        const editing::DossierEditor* editor = view_.editor();
        return editor ? &editor->document().nodes : nullptr;
      },
      header);
  connect(search_, &SearchField::picked, this, [this](const std::string& id) { view_.goToPerson(id); });

  const auto button = [header](const char* name) {
    auto* b = new QPushButton(header);
    b->setObjectName(QLatin1String(name));
    setRole(b, Role::Quiet);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
  };
  layers_ = button("layersButton");
  setTourAnchor(layers_, "bouton-calques");
  connect(layers_, &QPushButton::clicked, this, [this] {
    // Qt has already flipped the checked state by the time of the click. The refresh that follows
    // sets it again from the editor, so the button cannot drift from the panel.
    if (auto* editor = view_.editor()) editor->setLayersOpen(!editor->layersOpen());
    refresh();
  });
  analysis_ = button("analysisButton");
  setTourAnchor(analysis_, "bouton-analyse");
  connect(analysis_, &QPushButton::clicked, this, [this] {
    if (auto* editor = view_.editor()) editor->setAnalysisOpen(!editor->analysisOpen());
    refresh();
  });
  help_ = new QPushButton(header);
  help_->setObjectName("helpButton");
  setRole(help_, Role::Quiet);
  help_->setText(QStringLiteral("?"));
  help_->setCursor(Qt::PointingHandCursor);
  connect(help_, &QPushButton::clicked, this, &TopBarTools::helpRequested);

  // The layers button gets only its tooltip here: its label carries the folded count, so refresh
  // composes it anew in the current language.
  texts_.bind([this] {
    layers_->setToolTip(text("app.calquesAide"));
    analysis_->setText(text("analyse.panneau.titre"));
    analysis_->setToolTip(text("app.analyseAide"));
    analysis_->setAccessibleName(text("analyse.panneau.titre"));
    help_->setToolTip(text("app.aide"));
    help_->setAccessibleName(text("app.aide"));
    refresh();
  });
  refresh();
}

void TopBarTools::refresh() {
  const editing::DossierEditor* editor = view_.editor();
  const bool loaded = editor != nullptr;
  for (QWidget* w : std::initializer_list<QWidget*>{search_, layers_, analysis_}) w->setEnabled(loaded);
  const std::size_t folded = loaded ? editor->foldedCount() : 0;
  QString layers = text("calques.titre");
  if (folded > 0) layers += QStringLiteral(" · ") + QString::number(folded);
  layers_->setText(layers);
  layers_->setAccessibleName(layers);
  layers_->setChecked(loaded && editor->layersOpen());
  // Folded branches change the drawing: the button stands out while there
  // are any, even with its panel closed.
  if (layers_->property("standOut").toBool() != (folded > 0)) {
    layers_->setProperty("standOut", folded > 0);
    // Qt does not reapply style sheet rules when a dynamic property changes, so the style is taken
    // off and put on again. This is done only when the value flips; an unset property reads as
    // false, which matches a count of zero.
    layers_->style()->unpolish(layers_);
    layers_->style()->polish(layers_);
  }
  analysis_->setChecked(loaded && editor->analysisOpen());
}

}  // namespace geno::app::panels
