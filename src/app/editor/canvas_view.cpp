// The canvas view itself: its parts put together, the floating controls,
// and what the dossier view asks of it about the persons drawn.

#include <QFocusEvent>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include "app/editor/canvas_view_impl.h"
#include "app/kit/floating_bar.h"
#include "app/kit/icons.h"
#include "app/kit/texts.h"
#include "app/kit/theme.h"
#include "core/i18n/messages.h"

namespace geno::app::editor {
namespace {

// The tiles kept (beyond those the view wants now, which always stay): a
// view and a ring of tiles round it on a large screen at twice the pixels.
constexpr std::size_t kTileBudget = 96u << 20;
// Idle painting ahead, at most this long at a time so that the pointer is
// never kept waiting.
constexpr int kAheadMilliseconds = 4;

// A small square icon drawn with the painter: the signs of the control group.
QIcon drawnIcon(const std::function<void(QPainter&)>& draw) {
  QIcon icon;
  for (int size : {16, 32}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    QPen pen{QColor(palette::kInk), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin};
    painter.setPen(pen);
    draw(painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

CanvasView::Impl::Impl(CanvasView& v)
    : view(v), tiles([this](QPainter& painter, const QRectF& area) { paintScene(painter, area); }, kTileBudget) {}

void CanvasView::Impl::buildControls() {
  controls = floatingBar(&view, "canvasControls", Qt::Vertical);
  controls->show();
  QLayout* layout = controls->layout();
  const auto button = [&](const QIcon& icon, const char* object, std::function<void()> action) {
    auto* b = new QToolButton(controls);
    b->setObjectName(QString::fromLatin1(object));
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    b->setFocusPolicy(Qt::TabFocus);
    QObject::connect(b, &QToolButton::clicked, &view, std::move(action));
    layout->addWidget(b);
    return b;
  };
  QToolButton* in = button(drawnIcon([](QPainter& p) {
                             p.drawLine(QPointF(3, 8), QPointF(13, 8));
                             p.drawLine(QPointF(8, 3), QPointF(8, 13));
                           }),
                           "zoomIn", [this] { view.zoomIn(); });
  QToolButton* out = button(drawnIcon([](QPainter& p) { p.drawLine(QPointF(3, 8), QPointF(13, 8)); }), "zoomOut",
                            [this] { view.zoomOut(); });
  QToolButton* fit =
      button(drawnIcon([](QPainter& p) {
               // Four corners of a frame.
               for (const auto& [x, y, dx, dy] : {std::tuple{2.5, 2.5, 1, 1}, std::tuple{13.5, 2.5, -1, 1},
                                                  std::tuple{2.5, 13.5, 1, -1}, std::tuple{13.5, 13.5, -1, -1}}) {
                 p.drawPolyline(QPolygonF({QPointF(x, y + 4 * dy), QPointF(x, y), QPointF(x + 4 * dx, y)}));
               }
             }),
             "fitView", [this] { view.fitView(); });
  lockButton = button(pictogramIcon(Pictogram::Lock, QColor(palette::kInk)), "lock",
                      [this] { view.setLocked(lockButton->isChecked()); });
  lockButton->setCheckable(true);
  texts = std::make_unique<TextBindings>();
  texts->bind([this, in, out, fit] {
    controls->setAccessibleName(text("canevas.controles.aria"));
    const auto name = [](QToolButton* b, const char* key) {
      b->setToolTip(text(key));
      b->setAccessibleName(text(key));
    };
    name(in, "canevas.controles.zoomAvant");
    name(out, "canevas.controles.zoomArriere");
    name(fit, "canevas.controles.ajuster");
    name(lockButton, locked ? "canevas.controles.deverrouiller" : "canevas.controles.verrouiller");
    // The drawn texts follow the language too.
    if (language != i18n::currentLanguage()) rebuild();
  });
}

void CanvasView::Impl::placeControls() {
  controls->adjustSize();
  const QRect area = view.viewport()->geometry();
  controls->move(area.left() + 12, area.bottom() - controls->height() - 12);
  controls->raise();
}

void CanvasView::Impl::rebuild() {
  CanvasContent again = content;
  view.setContent(std::move(again));
}

CanvasView::CanvasView(QWidget* parent) : QGraphicsView(parent), impl_(std::make_unique<Impl>(*this)) {
  Impl& d = *impl_;
  d.language = i18n::currentLanguage();
  setScene(&d.scene);
  d.scene.setItemIndexMethod(QGraphicsScene::BspTreeIndex);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTransformationAnchor(QGraphicsView::NoAnchor);
  setResizeAnchor(QGraphicsView::AnchorViewCenter);
  setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setDragMode(QGraphicsView::NoDrag);
  setCacheMode(QGraphicsView::CacheNone);

  d.ahead.setSingleShot(true);
  connect(&d.ahead, &QTimer::timeout, this, [&d] { d.paintAhead(kAheadMilliseconds); });
  // What changed on the canvas, as scene areas: only those parts of the
  // tiles are painted again.
  connect(&d.scene, &QGraphicsScene::changed, this, [&d](const QList<QRectF>& areas) {
    for (const QRectF& area : areas) d.tiles.invalidate(area);
    for (QGraphicsItem* item : d.buried) delete item;
    d.buried.clear();
    d.paintLater();
  });

  d.animation.setEasingCurve(QEasingCurve::InOutCubic);
  connect(&d.animation, &QVariantAnimation::valueChanged, this, [&d](const QVariant& value) {
    const double t = value.toDouble();
    const double zoom = d.animationFromZoom + (d.animationToZoom - d.animationFromZoom) * t;
    d.place(d.animationFromCentre + (d.animationToCentre - d.animationFromCentre) * t, zoom);
  });

  d.setUpNameField();

  d.buildControls();
  d.texts->bind([&d] {
    d.nameField->setPlaceholderText(text("noeud.prenom"));
    d.nameField->setAccessibleName(text("noeud.prenomAria"));
  });
}

CanvasView::~CanvasView() {
  // A first name being typed is dropped: the field loses its focus as the
  // window goes, and no signal may leave a view being destroyed.
  impl_->namingId.clear();
  impl_->animation.stop();
  impl_->buried.clear();
  impl_->scene.clear();
}

QRect CanvasView::personBoxInViewport(const std::string& personId) const {
  const PersonItem* item = impl_->personItem(personId);
  if (!item) return {};
  return mapFromScene(item->mapRectToScene(PersonItem::symbolBox())).boundingRect();
}

QRect CanvasView::personRectInViewport(const std::string& personId) const {
  const PersonItem* item = impl_->personItem(personId);
  if (!item) return {};
  return mapFromScene(item->mapRectToScene(item->wholeBox())).boundingRect();
}

bool CanvasView::coversOtherSymbol(const QRect& viewportRect, const std::string& except) const {
  for (QGraphicsItem* item : items(viewportRect, Qt::IntersectsItemBoundingRect)) {
    const auto* person = Impl::itemOf<PersonItem>(item);
    if (!person || person->id() == except) continue;
    if (mapFromScene(person->mapRectToScene(PersonItem::symbolBox())).boundingRect().intersects(viewportRect))
      return true;
  }
  return false;
}

std::optional<QPointF> CanvasView::personCentre(const std::string& personId) const {
  const PersonItem* item = impl_->personItem(personId);
  if (!item) return std::nullopt;
  return item->mapRectToScene(item->wholeBox()).center();
}

void CanvasView::focusPerson(const std::string& personId) {
  PersonItem* item = impl_->personItem(personId);
  if (!item) return;
  setFocus(Qt::OtherFocusReason);
  item->setFocus(Qt::OtherFocusReason);
}

void CanvasView::moveFocusToPerson(const std::string& personId) {
  // While a halo button or a menu has the keyboard, the scene keeps the item
  // to give it back to: setFocus replaces that one without taking anything.
  PersonItem* item = impl_->personItem(personId);
  if (item && impl_->scene.focusItem() != item) item->setFocus(Qt::OtherFocusReason);
}

std::optional<std::string> CanvasView::focusedPersonId() const {
  const auto* item = Impl::itemOf<PersonItem>(impl_->scene.focusItem());
  if (!item) return std::nullopt;
  return item->id();
}

clinical::MeasuredSizes CanvasView::measuredSizes() const {
  clinical::MeasuredSizes sizes;
  for (const auto& [id, item] : impl_->persons) {
    const QRectF box = item->wholeBox();
    sizes[id] = {box.width(), box.height()};
  }
  return sizes;
}

}  // namespace geno::app::editor
