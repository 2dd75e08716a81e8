#include <algorithm>
#include <memory>

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "editor_window.h"
#include "main_window.h"
#include "screen_fit.h"
#include "window_test_support.h"

// Windows on screens of every size: the specified sizes where the screen holds them,
// and every control within reach where it does not (a 1280 x 800 screen at twice the
// scale leaves 640 x 400). The screens are given as rectangles, so the small one needs
// no small display.
class ScreenFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init() { m_program = std::make_unique<Program>(); }
    void cleanup() { m_program.reset(); }

    void scrolledSizeMakesRoomForTheBars_data();
    void scrolledSizeMakesRoomForTheBars();
    void mainWindowScrollsOnlyOnASmallScreen_data();
    void mainWindowScrollsOnlyOnASmallScreen();
    void editorsScrollOnASmallScreen_data();
    void editorsScrollOnASmallScreen();
    void enlargedEditorStretchesItsGrid_data();
    void enlargedEditorStretchesItsGrid();

private:
    EditorWindow* editor(const QString& name) const {
        return m_program->form.window.findChild<EditorWindow*>(name, Qt::FindDirectChildrenOnly);
    }

    std::unique_ptr<Program> m_program;
};

namespace {

const QRect kLarge(0, 0, 1600, 1200);
const QRect kSmall(0, 0, 640, 400);  // 1280 x 800 at twice the scale

// Whether `control`, once its scroll area has brought it into view, shows within the
// window's own area: whole, or as much of it as the scroll area's view can hold.
bool reachable(QScrollArea* scroll, QWidget* control) {
    scroll->ensureWidgetVisible(control, 0, 0);
    QWidget* window = control->window();
    const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
    const QRect shown(scroll->viewport()->mapTo(window, QPoint(0, 0)), scroll->viewport()->size());
    const QRect seen = place & shown;
    return window->rect().contains(shown) && seen.width() == std::min(place.width(), shown.width()) &&
           seen.height() == std::min(place.height(), shown.height());
}

}  // namespace

void ScreenFitTest::scrolledSizeMakesRoomForTheBars_data() {
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QSize>("size");

    QTest::newRow("fits") << QSize(700, 500) << QSize(800, 600) << QSize(700, 500);
    QTest::newRow("fits exactly") << QSize(800, 600) << QSize(800, 600) << QSize(800, 600);
    QTest::newRow("too high: a bar at the side widens it") << QSize(700, 900) << QSize(800, 600) << QSize(716, 600);
    QTest::newRow("too wide: a bar below heightens it") << QSize(900, 500) << QSize(800, 600) << QSize(800, 516);
    // The side bar leaves too little width, so a bar below is needed as well.
    QTest::newRow("too high and then too wide") << QSize(790, 900) << QSize(800, 600) << QSize(800, 600);
    QTest::newRow("too large both ways") << QSize(1556, 1012) << QSize(632, 350) << QSize(632, 350);
}

void ScreenFitTest::scrolledSizeMakesRoomForTheBars() {
    QFETCH(QSize, content);
    QFETCH(QSize, room);
    QFETCH(QSize, size);
    QCOMPARE(scrolledSize(content, room, 16), size);
}

void ScreenFitTest::mainWindowScrollsOnlyOnASmallScreen_data() {
    QTest::addColumn<QRect>("screen");
    QTest::newRow("1600 x 1200") << kLarge;
    QTest::newRow("1280 x 800 at 2x") << kSmall;
}

void ScreenFitTest::mainWindowScrollsOnlyOnASmallScreen() {
    QFETCH(QRect, screen);
    TForm1& window = m_program->form.window;
    window.fitTo(screen);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("clientScroll"));
    QVERIFY(scroll);

    // Fixed in either case, at the specified client size where it fits.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    const QSize room = roomInside(screen, frameAllowance(&window));
    QVERIFY(window.width() <= room.width() && window.height() <= room.height());
    const bool fits = screen == kLarge;
    QCOMPARE(scroll->viewport()->size() == QSize(778, 487), fits);
    QCOMPARE(scroll->verticalScrollBar()->isVisible(), !fits);
    const MainWindowControls& form = m_program->form;
    // The controls at the window's corners and edges.
    for (QWidget* control : std::initializer_list<QWidget*>{form.txt_fac, form.ok_step1, form.ok_step2, form.ok_step3,
                                                            form.ok_step4, form.btnSaveData, form.txt_l3})
        QVERIFY2(reachable(scroll, control), qPrintable(control->objectName()));
}

void ScreenFitTest::editorsScrollOnASmallScreen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("screen");
    for (const char* name : {"formVarInfo", "formCorrelations", "formCellSetup"}) {
        QTest::addRow("%s, 1600 x 1200", name) << name << kLarge;
        QTest::addRow("%s, 1280 x 800 at 2x", name) << name << kSmall;
    }
}

void ScreenFitTest::editorsScrollOnASmallScreen() {
    QFETCH(QString, name);
    QFETCH(QRect, screen);
    EditorWindow* window = editor(name);
    QVERIFY(window);
    window->fitTo(screen);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("clientScroll"));
    auto* client = window->findChild<QWidget*>(QStringLiteral("client"));

    const QSize room = roomInside(screen, frameAllowance(window));
    QVERIFY(window->width() <= room.width() && window->height() <= room.height());
    // The whole client area where the screen holds it.
    QCOMPARE(scroll->viewport()->size() == client->minimumSize(), screen == kLarge);
    for (QWidget* control : {static_cast<QWidget*>(window->BitBtnOK), static_cast<QWidget*>(window->BitBtnCancel),
                             static_cast<QWidget*>(window->StringGrid1)})
        QVERIFY2(reachable(scroll, control), qPrintable(control->objectName()));
    window->hide();
}

void ScreenFitTest::enlargedEditorStretchesItsGrid_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sideways");   // a control that moves right only
    QTest::addColumn<QString>("downwards");  // one that moves down only
    QTest::newRow("variables") << "formVarInfo"
                               << "GroupBox1"
                               << "Panel3";
    QTest::newRow("correlations") << "formCorrelations"
                                  << "Panel1"
                                  << "";
    QTest::newRow("cells") << "formCellSetup"
                           << ""
                           << "Panel3";
}

void ScreenFitTest::enlargedEditorStretchesItsGrid() {
    QFETCH(QString, name);
    QFETCH(QString, sideways);
    QFETCH(QString, downwards);
    EditorWindow* window = editor(name);
    window->fitTo(kLarge);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const auto place = [window](const QString& control) { return window->findChild<QWidget*>(control)->geometry(); };
    const QRect grid = window->StringGrid1->geometry();
    const QRect ok = window->BitBtnOK->geometry();
    const QRect right = sideways.isEmpty() ? QRect() : place(sideways);
    const QRect below = downwards.isEmpty() ? QRect() : place(downwards);

    window->resize(window->size() + QSize(300, 200));
    QTRY_COMPARE(window->StringGrid1->size(), grid.size() + QSize(300, 200));

    QCOMPARE(window->StringGrid1->pos(), grid.topLeft());
    QCOMPARE(window->BitBtnOK->geometry(), ok.translated(300, 200));  // still at the lower right
    if (!sideways.isEmpty())
        QCOMPARE(place(sideways), right.translated(300, 0));
    if (!downwards.isEmpty())
        QCOMPARE(place(downwards), below.translated(0, 200));
    window->hide();
}

QTEST_MAIN(ScreenFitTest)
#include "screen_fit_test.moc"
