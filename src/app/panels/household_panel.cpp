/*
 * The constructor builds the fixed widgets once, and refresh() then brings them in line with the
 * household selected in the editor. Edits go the other way: the name field, the remove buttons and
 * the dissolve button call the editor and leave the widgets alone. The member rows are the one
 * part that is rebuilt, and shownMembers_ holds the signature that decides when. The editor may be
 * null, so it is fetched and tested again at each use.
 */
#include "app/panels/household_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/kit/dossier_panel.h"
#include "app/kit/text_limit.h"
#include "app/panels/panel_rows.h"
#include "core/clinical/households.h"
#include "core/document/graph.h"
#include "core/exchange/genogram_file.h"

namespace geno::app::panels {

HouseholdPanel::HouseholdPanel(PanelHost& owner, QWidget* parent)
    : DossierPanel(Placement::Overlay, owner, parent) {
  connect(this, &SidePanel::closeRequested, this, [this] {
    if (auto* editor = this->view().editor()) editor->closeHousehold();
  });

  count_ = makeLabel(bodyWidget(), Role::Body);
  count_->setObjectName("householdCount");
  body()->addWidget(count_);
  nameLabel_ = makeLabel(bodyWidget(), Role::Body);
  body()->addWidget(nameLabel_);
  name_ = new QLineEdit(bodyWidget());
  name_->setObjectName("householdName");
  limitLength(name_, exchange::limits::kHousehold);
  nameLabel_->setBuddy(name_);
  body()->addWidget(name_);
  // textEdited fires for the user's typing but not for setText(), so a name written into the field
  // by code does not come back as a rename.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& typed) {
    if (auto* editor = view().editor()) editor->renameHousehold(typed.toStdString());
  });
  renameHelp_ = makeLabel(bodyWidget(), Role::Small);
  body()->addWidget(renameHelp_);

  membersHeading_ = makeLabel(bodyWidget(), Role::Heading);
  membersHeading_->setObjectName("panelSectionHeading");
  body()->addSpacing(6);
  body()->addWidget(membersHeading_);
  members_ = new QWidget(bodyWidget());
  membersLayout_ = new QVBoxLayout(members_);
  membersLayout_->setContentsMargins(0, 0, 0, 0);
  membersLayout_->setSpacing(4);
  body()->addWidget(members_);

  body()->addSpacing(10);
  dissolve_ = new QPushButton(bodyWidget());
  dissolve_->setObjectName("dissolveHousehold");
  setRole(dissolve_, Role::DangerButton);
  connect(dissolve_, &QPushButton::clicked, this, [this] {
    if (auto* editor = view().editor()) editor->dissolveHousehold();
  });
  body()->addWidget(dissolve_);
  dissolveHelp_ = makeLabel(bodyWidget(), Role::Small);
  body()->addWidget(dissolveHelp_);
  body()->addStretch(1);

  texts_.bind([this] {
    setTitle(text("foyer.titre"));
    setAccessibleName(text("foyer.aria"));
    addCloseButton(text("foyer.fermer"), text("foyer.fermer"));
    nameLabel_->setText(text("foyer.nom"));
    name_->setAccessibleName(text("foyer.nom"));
    renameHelp_->setText(text("foyer.renommerAide"));
    membersHeading_->setText(text("foyer.membres"));
    dissolve_->setText(text("foyer.dissoudre"));
    dissolveHelp_->setText(text("foyer.dissoudreAide"));
    // The remove buttons carry translated text that the signature leaves out. Emptying it makes
    // refresh() rebuild the rows although the members are the same.
    shownMembers_.clear();
    if (this->view().editor()) refresh();
  });
}

// Without an editor or a selected household the widgets keep what they last showed. The name and
// count are updated before the signature test, so they follow changes that leave the member rows
// alone.
void HouseholdPanel::refresh() {
  const editing::DossierEditor* editor = view().editor();
  if (!editor || !editor->selectedHousehold()) return;
  const std::string& key = *editor->selectedHousehold();
  const std::vector<const doc::Node*> members = clinical::householdMembers(editor->document().nodes, key);
  count_->setText(text("foyer.compte", {{"n", static_cast<double>(members.size())}}));
  // The field keeps what is being typed (a space at the end is not yet in
  // the key); it follows the household when it changes otherwise (undo).
  if (!name_->hasFocus() || name_->text().trimmed().toStdString() != key) showLimited(name_, QString::fromStdString(key));

  QString shown;
  // Each member adds its id, 0x1f, its display name and 0x1e: p1 named Ana gives "p1", 0x1f,
  // "Ana", 0x1e. A member who joins, leaves, moves in the order or is renamed therefore changes
  // the string.
  for (const doc::Node* member : members)
    shown += QString::fromStdString(member->id + '\x1f' + doc::personDisplayName(*member)) + QChar('\x1e');
  if (shown == shownMembers_) return;
  shownMembers_ = shown;
  clearLayout(membersLayout_);
  for (const doc::Node* member : members) {
    const std::string name = doc::personDisplayName(*member);
    auto* row = new QWidget(members_);
    row->setObjectName("householdMember");
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    QLabel* label = makeLabel(row, Role::Body);
    // A QLabel guesses the format by default; plain text shows a name containing "<b>" as typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(name));
    line->addWidget(label, 1);
    auto* remove = new QPushButton(text("foyer.retirer"), row);
    remove->setObjectName("removeMember");
    setRole(remove, Role::Secondary);
    // All the remove buttons show the same words, so the accessible name adds whose row it is.
    remove->setAccessibleName(text("foyer.retirerAria", {{"nom", name}}));
    remove->setToolTip(text("foyer.retirerTitre"));
    // The handler keeps a copy of the id, not the member pointer, so it does not depend on that
    // node still existing when the click comes.
    const std::string id = member->id;
    connect(remove, &QPushButton::clicked, this, [this, id] {
      if (auto* current = view().editor()) current->removeFromHousehold(id);
    });
    line->addWidget(remove);
    membersLayout_->addWidget(row);
  }
}

}  // namespace geno::app::panels
