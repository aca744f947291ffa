#include <QApplication>
#include <QGraphicsItem>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QVBoxLayout>
#include <QtTest>
#include <map>

#include "app/editor/canvas_items.h"
#include "app/editor/canvas_view.h"
#include "app/editor/neighbour.h"
#include "app/kit/input_rules.h"
#include "core/document/graph.h"

Q_DECLARE_METATYPE(std::string)

namespace geno::app::editor {
namespace {

doc::Node person(const std::string& id, const std::string& firstName, double x, double y) {
  doc::Node node = doc::makePersonNode(id, {.firstName = firstName, .lastName = "Roy", .gender = "femme"});
  node.position = {x, y};
  return node;
}

// Two partners, their union point at the standard level, a child, an
// emotional link between the partners' children row, and a household.
CanvasContent family() {
  CanvasContent c;
  c.nodes = {person("a", "Anne", 0, 0), person("b", "Bruno", 300, 0), person("c", "Chloé", 60, 230),
             person("d", "David", 400, 230)};
  doc::Node u = doc::makeUnionNode("u");
  u.position = {168, 34};
  c.nodes.push_back(u);
  c.edges = {doc::makeCoupleEdge("ca", "a", "right", "u", "union-left"),
             doc::makeCoupleEdge("cb", "b", "left", "u", "union-right"),
             doc::makeFiliationEdge("fc", "u", "union-children", "c")};
  doc::Edge link;
  link.id = "e";
  link.source = "c";
  link.target = "d";
  link.sourceHandle = "right";
  link.targetHandle = "left";
  link.data = doc::defaultEdgeData("normal");
  link.data.emotionalType = "conflictuelle";
  c.edges.push_back(link);
  c.frames = {{"foyer:Maison", "Maison", {-40, -60}, {200, 200}}};
  return c;
}

template <typename Item>
std::map<std::string, Item*> itemsOf(CanvasView& view) {
  std::map<std::string, Item*> out;
  for (QGraphicsItem* item : view.scene()->items()) {
    // Items taken off the canvas are hidden at once and deleted later.
    if (item->type() == Item::Type && item->isVisible())
      out[item->data(0).toString().toStdString()] = static_cast<Item*>(item);
  }
  return out;
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

void sendWheel(QWidget* target, QPoint at, int delta, Qt::KeyboardModifiers modifiers) {
  QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase,
                    false);
  QApplication::sendEvent(target, &event);
}

// How many pixels of two pictures of the same size differ by more than the
// rounding of a scale that is not whole (2 in a channel).
int differentPixels(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  if (x.size() != y.size()) return -1;
  int count = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int column = 0; column < x.width(); ++column) {
      const int most = std::max({std::abs(qRed(p[column]) - qRed(q[column])),
                                 std::abs(qGreen(p[column]) - qGreen(q[column])),
                                 std::abs(qBlue(p[column]) - qBlue(q[column]))});
      count += most > 2;
    }
  }
  return count;
}

// A person's item painted alone at a scale.
QImage paintedAt(PersonItem& item, double scale) {
  QImage image(QSize(140, 160) * scale, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.scale(scale, scale);
  painter.translate(30, 40);
  QStyleOptionGraphicsItem option;
  item.paint(&painter, &option, nullptr);
  return image;
}

}  // namespace

class CanvasTest : public QObject {
  Q_OBJECT

  std::unique_ptr<CanvasView> view_;

  QPoint at(QPointF scenePoint) const { return view_->mapFromScene(scenePoint); }

 private Q_SLOTS:
  void init() {
    view_ = std::make_unique<CanvasView>();
    view_->resize(900, 700);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    view_->setContent(family());
  }

  void cleanup() { view_.reset(); }

  // Items follow the lists by id; an item whose node or edge is unchanged
  // keeps its picture.
  void itemsUpdatedById() {
    const auto persons = itemsOf<PersonItem>(*view_);
    const auto lines = itemsOf<RelationItem>(*view_);
    QCOMPARE(persons.size(), 4u);
    QCOMPARE(lines.size(), 4u);
    QCOMPARE(itemsOf<UnionItem>(*view_).size(), 1u);
    QCOMPARE(itemsOf<FrameItem>(*view_).size(), 1u);
    std::map<std::string, int> generations;
    for (const auto& [id, item] : persons) generations[id] = item->generation();
    for (const auto& [id, item] : lines) generations[id] = item->generation();

    CanvasContent renamed = family();
    doc::identityFor(renamed.nodes[0]).firstName = "Annie";
    renamed.selectedEdgeId = "e";
    view_->setContent(renamed);
    QCOMPARE(itemsOf<PersonItem>(*view_), persons);
    QCOMPARE(itemsOf<RelationItem>(*view_), lines);
    for (const auto& [id, item] : persons) QCOMPARE(item->generation(), generations[id] + (id == "a" ? 1 : 0));
    for (const auto& [id, item] : lines) QCOMPARE(item->generation(), generations[id]);

    // The child and its line leave; a new person comes; the others stay.
    CanvasContent changed = renamed;
    changed.nodes.erase(changed.nodes.begin() + 2);
    changed.edges.erase(changed.edges.begin() + 2);
    changed.nodes.push_back(person("n", "Nina", 600, 0));
    view_->setContent(changed);
    const auto after = itemsOf<PersonItem>(*view_);
    QCOMPARE(after.size(), 4u);
    QVERIFY(!after.contains("c") && after.contains("n"));
    QCOMPARE(after.at("a"), persons.at("a"));
    QVERIFY(!itemsOf<RelationItem>(*view_).contains("fc"));
    QCOMPARE(after.at("n")->pos(), QPointF(600, 0));
  }

  // The analysis dots come and go without drawing the person again; their
  // labels are the tooltip of the row.
  void analysisDotsDrawnApartFromThePerson() {
    PersonItem* anne = itemsOf<PersonItem>(*view_).at("a");
    const int generation = anne->generation();
    const QRectF bounds = anne->boundingRect();
    QVERIFY(!anne->dots());

    CanvasContent marked = family();
    marked.marks["a"] = {{"#b45309", "Abus de substances"}, {"#182737", "Décès"}};
    view_->setContent(marked);
    QVERIFY(anne->dots() && anne->dots()->isVisible());
    QCOMPARE(anne->dots()->parentItem(), anne);
    QCOMPARE(anne->dots()->toolTip(), QStringLiteral("Abus de substances · Décès"));
    QCOMPARE(anne->dots()->drawing().elements.size(), 2u);
    QCOMPARE(anne->generation(), generation);
    QCOMPARE(anne->boundingRect(), bounds);

    // A click on the dots selects the person.
    QSignalSpy clicked(view_.get(), &CanvasView::personClicked);
    const QPoint onDots = at(anne->mapToScene(anne->dots()->boundingRect().center()));
    QVERIFY(view_->itemAt(onDots) == anne->dots());
    sendMouse(view_->viewport(), QEvent::MouseButtonPress, onDots, Qt::LeftButton);
    sendMouse(view_->viewport(), QEvent::MouseButtonRelease, onDots, Qt::NoButton);
    QCOMPARE(clicked.count(), 1);

    view_->setContent(family());
    QVERIFY(!anne->dots()->isVisible());
    QCOMPARE(anne->generation(), generation);
  }

  void clicks_data() {
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("argument");
    QTest::newRow("person") << QPointF(30, 30) << "personClicked"
                            << "a";
    QTest::newRow("person's name") << QPointF(330, 72) << "personClicked"
                                   << "b";
    QTest::newRow("union point") << QPointF(180, 46) << "unionClicked"
                                 << "u";
    QTest::newRow("near a line") << QPointF(250, 268) << "edgeClicked"
                                 << "e";
    QTest::newRow("filiation") << QPointF(180, 100) << "edgeClicked"
                               << "fc";
    QTest::newRow("frame tag") << QPointF(-20, -60) << "frameClicked"
                               << "Maison";
    // Only the tag takes the pointer: the dashed border is the canvas's.
    QTest::newRow("frame border") << QPointF(-40, 60) << "backgroundClicked"
                                  << "";
    QTest::newRow("empty canvas") << QPointF(700, 500) << "backgroundClicked"
                                  << "";
    QTest::newRow("inside a frame") << QPointF(-20, 120) << "backgroundClicked"
                                    << "";
  }

  void clicks() {
    QFETCH(QPointF, point);
    QFETCH(QString, signal);
    QFETCH(QString, argument);
    QList<QString> heard;
    const auto hear = [&](const char* name) {
      return [&heard, name](const auto&... id) {
        QString text = QString::fromLatin1(name);
        ((text += ":" + QString::fromStdString(std::string(id))), ...);
        heard << text;
      };
    };
    connect(view_.get(), &CanvasView::personClicked, this, hear("personClicked"));
    connect(view_.get(), &CanvasView::unionClicked, this, hear("unionClicked"));
    connect(view_.get(), &CanvasView::edgeClicked, this, hear("edgeClicked"));
    connect(view_.get(), &CanvasView::frameClicked, this, hear("frameClicked"));
    connect(view_.get(), &CanvasView::backgroundClicked, this, hear("backgroundClicked"));
    connect(view_.get(), &CanvasView::personDoubleClicked, this, hear("personDoubleClicked"));
    connect(view_.get(), &CanvasView::dragStarted, this, hear("dragStarted"));
    view_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view_.get()));
    view_->focusPerson("c");
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, at(point));
    QCOMPARE(heard, QList<QString>{argument.isEmpty() ? signal : signal + ":" + argument});
    // The keyboard, and its focus frame, go with the press: to the person
    // pressed, and away from the one who had them otherwise.
    QCOMPARE(view_->focusedPersonId().value_or(""), signal == "personClicked" ? argument.toStdString() : std::string());

    // Locked: persons, lines and frames no longer answer; the background does.
    heard.clear();
    view_->setLocked(true);
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, at(point));
    QCOMPARE(heard, signal == "backgroundClicked" ? QList<QString>{signal} : QList<QString>{});
  }

  // A double-click on a person opens it; on the empty canvas it zooms in.
  void doubleClicks() {
    QSignalSpy opened(view_.get(), &CanvasView::personDoubleClicked);
    QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, at({30, 30}));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).value<std::string>(), std::string("a"));
    const double before = view_->zoom();
    QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, at({700, 500}));
    QVERIFY(view_->zoom() > before);
    QCOMPARE(opened.count(), 1);
  }

  // A press and moves on a person drag it: one dragStarted, positions while
  // dragging, the last one at release; only its own lines are redrawn.
  void dragMovesOnlyAttachedLines() {
    QSignalSpy started(view_.get(), &CanvasView::dragStarted);
    QSignalSpy moved(view_.get(), &CanvasView::nodeMoved);
    QSignalSpy clicked(view_.get(), &CanvasView::personClicked);
    std::map<std::string, int> generations;
    for (const auto& [id, item] : itemsOf<RelationItem>(*view_)) generations[id] = item->generation();

    QWidget* viewport = view_->viewport();
    const QPoint start = at({90, 260});
    sendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int step = 1; step <= 5; ++step)
      sendMouse(viewport, QEvent::MouseMove, start + QPoint(8 * step, 4 * step), Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, start + QPoint(40, 20), Qt::NoButton);

    QCOMPARE(started.count(), 1);
    QCOMPARE(started.at(0).at(0).value<std::string>(), std::string("c"));
    QVERIFY(moved.count() >= 2);
    for (int i = 0; i < moved.count(); ++i) QCOMPARE(moved.at(i).at(2).toBool(), i < moved.count() - 1);
    const QPointF last = moved.last().at(1).toPointF();
    QCOMPARE(itemsOf<PersonItem>(*view_).at("c")->pos(), last);
    QVERIFY(last.x() > 60 && last.y() > 230);
    QCOMPARE(clicked.count(), 0);
    for (const auto& [id, item] : itemsOf<RelationItem>(*view_)) {
      const bool attached = id == "fc" || id == "e";
      QVERIFY2((item->generation() > generations[id]) == attached, id.c_str());
    }
  }

  // The wheel pans; with Control it zooms about the cursor, between 0.5 and 2.
  void wheelPansAndZooms() {
    QWidget* viewport = view_->viewport();
    const QPoint middle = viewport->rect().center();
    const double zoom = view_->zoom();
    const QPointF before = view_->mapToScene(middle);
    sendWheel(viewport, middle, -240, Qt::NoModifier);
    QCOMPARE(view_->zoom(), zoom);
    QVERIFY(view_->mapToScene(middle).y() > before.y());

    const QPoint corner(100, 100);
    const QPointF under = view_->mapToScene(corner);
    sendWheel(viewport, corner, 120, Qt::ControlModifier);
    QVERIFY(view_->zoom() > zoom);
    QVERIFY((view_->mapToScene(corner) - under).manhattanLength() < 2 / view_->zoom());
    for (int i = 0; i < 20; ++i) sendWheel(viewport, corner, 120, Qt::ControlModifier);
    QCOMPARE(view_->zoom(), CanvasView::kMaxZoom);
    for (int i = 0; i < 40; ++i) sendWheel(viewport, corner, -120, Qt::ControlModifier);
    QCOMPARE(view_->zoom(), CanvasView::kMinZoom);

    view_->centreOn({330, 30}, 1.1, 0);
    QCOMPARE(view_->zoom(), 1.1);
    QVERIFY((view_->mapToScene(middle) - QPointF(330, 30)).manhattanLength() < 2);
  }

  // Fitting shows every person whole, with room round them.
  void fitViewShowsEveryPerson() {
    view_->zoomIn();
    view_->zoomIn();
    view_->fitView();
    const QRect inner = view_->viewport()->rect().adjusted(40, 40, -40, -40);
    for (const char* id : {"a", "b", "c", "d"}) QVERIFY2(inner.contains(view_->personRectInViewport(id)), id);
    QVERIFY(view_->zoom() >= CanvasView::kMinZoom && view_->zoom() <= CanvasView::kMaxZoom);
  }

  // The canvas painted from its tiles shows what painting the scene straight
  // onto the screen shows, after pans, edits, moves, removals and zooms: no
  // tile keeps a picture of what is no longer there, and no dash pattern
  // starts afresh at a tile's edge (the household's dashed border and a
  // long "distant" link, 1.5 wide: thinner than a pixel below zoom 2/3).
  void tilesShowWhatTheSceneShows() {
    CanvasContent plain = family();
    plain.edges.back().data.emotionalType = std::string(doc::quality::kDistante);
    plain.nodes[3].position = {900, 560};
    view_->setContent(plain);
    // After an edit or a pan, the frame as the window shows it first: what
    // the tiles hold and what the change made them paint again. After a new
    // zoom, once its tiles are painted (until then the previous picture
    // stands in, scaled).
    const auto compare = [this](const char* step, bool zoomed = false) {
      QCoreApplication::processEvents();
      if (zoomed) view_->paintAhead();
      const QImage cached = view_->viewport()->grab().toImage();
      view_->setPaintCache(false);
      const QImage direct = view_->viewport()->grab().toImage();
      // The tiles made again before the next step changes anything.
      view_->setPaintCache(true);
      view_->viewport()->grab();
      view_->paintAhead();
      QVERIFY2(differentPixels(cached, direct) == 0, step);
    };
    const auto pan = [this](int dx, int dy) {
      view_->horizontalScrollBar()->setValue(view_->horizontalScrollBar()->value() + dx);
      view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value() + dy);
    };
    view_->centreOn({300, 200}, 1, 0);
    view_->viewport()->grab();
    view_->paintAhead();
    compare("zoom 1");
    pan(37, -11);
    compare("panned");

    CanvasContent edited = plain;
    doc::identityFor(edited.nodes[0]).firstName = "Annabelle-Joséphine";
    edited.selectedEdgeId = "e";
    edited.dimmed = {"b"};
    view_->setContent(edited);
    compare("renamed, selected, dimmed");

    CanvasContent moved = edited;
    moved.nodes[2].position = {130, 300};
    view_->setContent(moved);
    compare("moved");

    CanvasContent removed = moved;
    removed.nodes.erase(removed.nodes.begin() + 1);
    removed.edges.erase(removed.edges.begin() + 1);
    view_->setContent(removed);
    compare("a person removed");

    view_->zoomIn();
    view_->viewport()->grab();
    compare("zoomed in", true);
    view_->focusPerson("a");
    view_->centreOn({300, 250}, 1.7, 0);
    compare("focused, zoomed further", true);
    for (const double zoom : {0.62, 0.5}) {
      view_->centreOn({420, 260}, zoom, 0);
      view_->viewport()->grab();
      compare(zoom > 0.6 ? "zoom 0.62, thin dashes" : "zoom 0.5, far", true);
      pan(-53, 29);
      compare(zoom > 0.6 ? "zoom 0.62, panned" : "zoom 0.5, panned");
    }
    CanvasContent renamed = removed;
    doc::identityFor(renamed.nodes[0]).firstName = "Anne";
    renamed.nodes[2].position = {60, 230};
    view_->setContent(renamed);
    compare("zoom 0.5, renamed and moved back");
  }

  // From afar the texts are not drawn (a new name changes no pixel) but the
  // symbol is; from zoom 1 on they are.
  void farViewDrawsSymbolsWithoutTexts() {
    PersonItem item("p");
    doc::Node node = person("p", "Anne", 0, 0);
    item.show(node, {});
    const QImage farBefore = paintedAt(item, 0.5);
    const QImage nearBefore = paintedAt(item, 1);
    doc::identityFor(node).firstName = "Annabelle";
    item.show(node, {});
    QCOMPARE(differentPixels(paintedAt(item, 0.5), farBefore), 0);
    QVERIFY(differentPixels(paintedAt(item, 1), nearBefore) > 0);
    QImage blank(farBefore.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    // The circle's outline, some 80 pixels round.
    QVERIFY(differentPixels(farBefore, blank) > 60);
  }

  void neighbours_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("expected");
    // Row 0: l(0) m(100) r(300); r0 at y 0.5 counts as the same row.
    // Row 230: x 80, 250. Row 460: x 0.
    QTest::newRow("right, nearest in the row") << "l" << int(Direction::kRight) << "m";
    QTest::newRow("right, a y within 1 is the row") << "m" << int(Direction::kRight) << "r";
    QTest::newRow("left") << "r" << int(Direction::kLeft) << "m";
    QTest::newRow("left, none") << "l" << int(Direction::kLeft) << "";
    QTest::newRow("down, nearest row then nearest x") << "r" << int(Direction::kDown) << "c2";
    QTest::newRow("down from the middle") << "m" << int(Direction::kDown) << "c1";
    QTest::newRow("down skips to the nearest row only") << "c1" << int(Direction::kDown) << "g";
    QTest::newRow("up") << "g" << int(Direction::kUp) << "c1";
    QTest::newRow("up, none") << "m" << int(Direction::kUp) << "";
    QTest::newRow("unknown person") << "zz" << int(Direction::kUp) << "";
  }

  void neighbours() {
    QFETCH(QString, from);
    QFETCH(int, direction);
    QFETCH(QString, expected);
    const std::vector<PlacedPerson> persons = {{"l", 0, 0},     {"m", 100, 0},    {"r", 300, 0.5},
                                               {"c1", 80, 230}, {"c2", 250, 230}, {"g", 0, 460}};
    const std::optional<std::string> found = neighbourPerson(persons, from.toStdString(), Direction(direction));
    QCOMPARE(QString::fromStdString(found.value_or("")), expected);
  }

  // Arrow keys move the focus between persons; Enter activates.
  void keyboardFocus() {
    QSignalSpy focused(view_.get(), &CanvasView::personFocused);
    QSignalSpy activated(view_.get(), &CanvasView::personActivated);
    view_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view_.get()));
    view_->focusPerson("a");
    QCOMPARE(view_->focusedPersonId().value_or(""), std::string("a"));
    QTest::keyClick(view_.get(), Qt::Key_Right);
    QCOMPARE(view_->focusedPersonId().value_or(""), std::string("b"));
    QTest::keyClick(view_.get(), Qt::Key_Down);
    QCOMPARE(view_->focusedPersonId().value_or(""), std::string("d"));
    QCOMPARE(focused.count(), 2);
    QTest::keyClick(view_.get(), Qt::Key_Return);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).value<std::string>(), std::string("d"));
  }

  void inlineName_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Enter commits") << "enter"
                                   << "committed:Paul";
    QTest::newRow("Escape cancels") << "escape"
                                    << "cancelled";
    QTest::newRow("leaving the field commits") << "leave"
                                               << "committed:Paul";
  }

  // The field stands over the name with the first name selected; typing
  // replaces it.
  void inlineName() {
    QFETCH(QString, ending);
    QFETCH(QString, expected);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* elsewhere = new QLineEdit(&window);
    // As in the program: when the field closes, the focus goes back to the
    // canvas, whose person then has the keyboard focus again.
    installInputRules(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    view_->setParent(&window);
    layout->addWidget(elsewhere);
    layout->addWidget(view_.get());
    window.resize(900, 760);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QStringList heard;
    connect(view_.get(), &CanvasView::nameCommitted, this, [&](const std::string& id, const QString& text) {
      heard << QString::fromStdString("committed:") + text + (id == "b" ? "" : "?");
    });
    connect(view_.get(), &CanvasView::nameCancelled, this, [&](const std::string&) { heard << "cancelled"; });
    // Another person holds the canvas's keyboard focus: the key that ends
    // the naming must not go on and select it.
    view_->setContent(family());
    view_->focusPerson("a");
    QSignalSpy activated(view_.get(), &CanvasView::personActivated);
    CanvasContent naming = family();
    naming.editingPersonId = "b";
    view_->setContent(naming);
    auto* field = view_->findChild<QLineEdit*>("inlineFirstName");
    QVERIFY(field && field->isVisible());
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(field->text(), QString("Bruno"));
    QCOMPARE(field->selectedText(), QString("Bruno"));
    QCOMPARE(field->property("visite").toString(), QString("saisie-prenom"));
    QVERIFY(!field->accessibleName().isEmpty());
    QVERIFY(view_->personBoxInViewport("b").center().x() - field->geometry().center().x() <= 2);
    // Zoomed far out, the field stays wide enough to read and type in.
    view_->centreOn(QPointF(0, 0), 0.5, 0);
    QVERIFY(field->width() >= 120 && field->font().pixelSize() >= 13);
    QVERIFY(std::abs(view_->personBoxInViewport("b").center().x() - field->geometry().center().x()) <= 2);

    QTest::keyClicks(field, "Paul");
    if (ending == "enter") QTest::keyClick(field, Qt::Key_Return);
    if (ending == "escape") QTest::keyClick(field, Qt::Key_Escape);
    if (ending == "leave") elsewhere->setFocus();
    QCOMPARE(heard, QStringList{expected});
    QCOMPARE(activated.count(), 0);
    QVERIFY(!field->isVisible());
    // The same lists again do not open it a second time; new lists naming
    // the person again do.
    view_->setContent(naming);
    QVERIFY(!field->isVisible());
    view_->setContent(family());
    view_->setContent(naming);
    QVERIFY(field->isVisible());
    view_->setParent(nullptr);
  }
};

}  // namespace geno::app::editor

QTEST_MAIN(geno::app::editor::CanvasTest)
#include "canvas_test.moc"
