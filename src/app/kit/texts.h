#pragma once

// Catalogue texts on widgets. A screen binds each text once; the binding runs
// at once and again whenever the language changes, so the whole interface
// switches language without being rebuilt (typed fields keep their content).

#include <QMargins>
#include <QString>

#include <functional>
#include <string_view>
#include <vector>

#include "app/kit/theme.h"
#include "core/i18n/messages.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace geno::app {

// The catalogue text of `key`, ready to be laid out (see `glued`).
QString text(std::string_view key, const i18n::Params& params = {});
// A translated text with its ** and * emphasis as rich text (escaped and
// glued).
QString richText(const std::string& translated);

// French typography on screen: the catalogues hold ordinary spaces only, so
// the space before « ? ! : ; » % » and the one after « become non-breaking
// here, where the text is laid out: a mark never wraps alone onto a line.
// Texts that do not come through `text` (messages of the exchange flows,
// questions) pass through it before they are shown.
QString glued(QString laidOut);

class TextBindings {
 public:
  TextBindings();
  TextBindings(const TextBindings&) = delete;
  TextBindings& operator=(const TextBindings&) = delete;

  // Runs `apply` now and after every language change.
  void bind(std::function<void()> apply);
  void refresh();

 private:
  std::vector<std::function<void()>> applies_;
  i18n::Subscription subscription_;
};

// A word-wrapped label with a role.
QLabel* makeLabel(QWidget* parent, Role role = Role::Body);

// A field that hides what is typed, with its object name.
QLineEdit* makePasswordField(QWidget* parent, const char* name);

// A page's content: a column at most `maxWidth` wide, centred in a scroll
// area that fills `page`; the column's layout is given back.
QVBoxLayout* scrollingColumn(QWidget* page, int maxWidth, QMargins margins, int spacing);

// Tour anchors: the name the guided tour looks for.
void setTourAnchor(QWidget* widget, const char* anchor);

// A message that assistive technology reads out as it appears: a status
// waits for a pause, an alert interrupts.
enum class Announcement { Status, Alert };
void announce(QWidget* message, Announcement kind);
// Hears every announcement besides assistive technology (tests: without a
// screen reader running, Qt drops the events themselves).
using AnnouncementListener = std::function<void(const QWidget* message, Announcement kind)>;
void setAnnouncementListener(AnnouncementListener listener);

}  // namespace geno::app
