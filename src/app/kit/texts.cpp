#include "app/kit/texts.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "core/i18n/emphasis.h"

namespace geno::app {

QString text(std::string_view key, const i18n::Params& params) {
  return glued(QString::fromStdString(i18n::translate(key, params)));
}

QString glued(QString laidOut) {
  static const QString kGluedAfter = QStringLiteral("?!:;»%");
  // Units written after a number: « 8 MB » never ends a line on « 8 ».
  static const QStringList kUnits = {QStringLiteral("MB"),  QStringLiteral("Mo"), QStringLiteral("MiB"),
                                     QStringLiteral("Mio"), QStringLiteral("KB"), QStringLiteral("ko"),
                                     QStringLiteral("GB"),  QStringLiteral("Go"), QStringLiteral("pt"),
                                     QStringLiteral("mm"),  QStringLiteral("cm")};
  constexpr QChar kNoBreak(0x00A0);
  for (qsizetype i = 0; i < laidOut.size(); ++i) {
    if (laidOut[i] != QLatin1Char(' ')) continue;
    const bool beforeMark = i + 1 < laidOut.size() && kGluedAfter.contains(laidOut[i + 1]);
    const bool afterOpening = i > 0 && laidOut[i - 1] == QChar(0x00AB);
    // An arrow stays with the word it points to (« → victime »).
    const bool afterArrow = i > 0 && laidOut[i - 1] == QChar(0x2192);
    const bool beforeUnit = i > 0 && laidOut[i - 1].isDigit() && std::any_of(kUnits.begin(), kUnits.end(), [&](const QString& unit) {
      const qsizetype end = i + 1 + unit.size();
      return laidOut.mid(i + 1, unit.size()) == unit && (end >= laidOut.size() || !laidOut[end].isLetter());
    });
    if (beforeMark || afterOpening || afterArrow || beforeUnit) laidOut[i] = kNoBreak;
  }
  return laidOut;
}

QString richText(const std::string& translated) {
  QString html;
  for (const i18n::TextRun& run : i18n::withEmphasis(translated)) {
    const QString escaped = glued(QString::fromStdString(run.text)).toHtmlEscaped();
    switch (run.kind) {
      case i18n::TextRun::Kind::Strong: html += "<b>" + escaped + "</b>"; break;
      case i18n::TextRun::Kind::Emphasis: html += "<i>" + escaped + "</i>"; break;
      case i18n::TextRun::Kind::Plain: html += escaped; break;
    }
  }
  return html;
}

TextBindings::TextBindings() : subscription_(i18n::onLanguageChange([this] { refresh(); })) {}

void TextBindings::bind(std::function<void()> apply) {
  apply();
  applies_.push_back(std::move(apply));
}

void TextBindings::refresh() {
  for (const auto& apply : applies_) apply();
}

namespace {

// A wrapped label keeps the heights it was asked for: layouts ask several
// times per pass, and again each time a panel shows, and a long text is laid
// out anew at every question. Anything that changes the height (the text
// and its format, the font, the style, margins, wrapping) makes it a
// different question.
class MeasuredLabel : public QLabel {
 public:
  using QLabel::QLabel;

  int heightForWidth(int width) const override {
    const Question question{width, text(), textFormat(), wordWrap(), margin(), indent()};
    for (const auto& [asked, height] : heights_)
      if (asked == question) return height;
    const int height = QLabel::heightForWidth(width);
    if (heights_.size() >= 4) heights_.erase(heights_.begin());
    heights_.emplace_back(question, height);
    return height;
  }

 protected:
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::FontChange:
      case QEvent::StyleChange:
      case QEvent::ContentsRectChange:
      case QEvent::LayoutDirectionChange:
      case QEvent::Polish:
        heights_.clear();
        break;
      default:
        break;
    }
    return QLabel::event(event);
  }

 private:
  struct Question {
    int width;
    QString text;
    Qt::TextFormat format;
    bool wrap;
    int margin;
    int indent;
    friend bool operator==(const Question&, const Question&) = default;
  };
  mutable std::vector<std::pair<Question, int>> heights_;
};

}  // namespace

QLabel* makeLabel(QWidget* parent, Role role) {
  auto* label = new MeasuredLabel(parent);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  setRole(label, role);
  return label;
}

QLineEdit* makePasswordField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setEchoMode(QLineEdit::Password);
  return field;
}

QVBoxLayout* scrollingColumn(QWidget* page, int maxWidth, QMargins margins, int spacing) {
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(page);
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll);
  auto* holder = new QWidget;
  scroll->setWidget(holder);
  auto* centring = new QHBoxLayout(holder);
  centring->setContentsMargins(margins);
  auto* column = new QWidget(holder);
  column->setMaximumWidth(maxWidth);
  centring->addWidget(column);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

void setTourAnchor(QWidget* widget, const char* anchor) { widget->setProperty("visite", QString::fromLatin1(anchor)); }

namespace {

AnnouncementListener& announcementListener() {
  static AnnouncementListener listener;
  return listener;
}

}  // namespace

void setAnnouncementListener(AnnouncementListener listener) { announcementListener() = std::move(listener); }

void announce(QWidget* message, Announcement kind) {
  if (announcementListener()) announcementListener()(message, kind);
  // A label's accessible name is its text: a changed name is what screen
  // readers speak for a status; an alert event is spoken at once.
  QAccessibleEvent event(message, kind == Announcement::Alert ? QAccessible::Alert : QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

}  // namespace geno::app
