/*
 * Runs the shape editor inside a whole program, from its shortcut to what it leaves in the design.
 * Each test gets its own Program from init(). The tests of the editor enter a small design with
 * passStepOne() and open the dialog through withEditor(), whose callback works while the dialog is
 * up. Once withEditor() has returned, they read the stored shapes from m_program.
 */
#include <functional>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "shape_dialog.h"
#include "window_test_support.h"

// Step 2's Score Shapes... editor: Alt+P opens it, each row's message follows what is
// typed, Enter is OK and Esc is Cancel.
class ShapeDialogTest : public QObject {
    Q_OBJECT

private slots:
    // cleanup() destroys the main window after each test, which Qt could otherwise take as the
    // last window closing and a reason to quit.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init();
    void cleanup() { m_program.reset(); }

    void buttonFollowsStepTwo();
    void messagesFollowTheRowsAndOkStoresThem();
    void refusalKeepsTheDesignAndCancelToo();

private:
    QPushButton* button() const { return m_program->form.window.findChild<QPushButton*>(QStringLiteral("btnShapes")); }
    void passStepOne();
    // Opens the editor with Alt+P and runs `action` on it, which must close it.
    void withEditor(const std::function<void(ShapeDialog*)>& action);

    std::unique_ptr<Program> m_program;
};

void ShapeDialogTest::init() {
    m_program = std::make_unique<Program>();
    m_program->windows.showMainWindow();
    // Shortcuts and keyboard focus need an active window, so no key is sent before this holds.
    QVERIFY(QTest::qWaitForWindowActive(&m_program->form.window));
}

// Two variables, reliability .8 as the variable editor would have stored it.
void ShapeDialogTest::passStepOne() {
    typeInto(m_program->form.txt_fac, QStringLiteral("1"));
    typeInto(m_program->form.txt_var, QStringLiteral("2"));
    QTest::mouseClick(m_program->form.ok_step1, Qt::LeftButton);
    // Reliability counts variables from 1. The 0.8 comes back in the range message that the editor
    // is expected to show.
    for (int v = 1; v <= 2; ++v)
        m_program->design.VarParams.Reliability[v] = 0.8;
}

void ShapeDialogTest::withEditor(const std::function<void(ShapeDialog*)>& action) {
    withAltEditor(*m_program, QStringLiteral("ShapeDialog"), Qt::Key_P,
                  [&](QDialog* dialog) { action(qobject_cast<ShapeDialog*>(dialog)); });
}

void ShapeDialogTest::buttonFollowsStepTwo() {
    QVERIFY(button() && !button()->isEnabled());
    passStepOne();
    QVERIFY(button()->isEnabled());
}

void ShapeDialogTest::messagesFollowTheRowsAndOkStoresThem() {
    passStepOne();
    // The editor's rows count from 0 and the design's variables from 1, so row 1 here is variable
    // 2, read below as Of(2).
    withEditor([](ShapeDialog* dialog) {
        QCOMPARE(dialog->kindBoxes.size(), std::size_t{2});
        QVERIFY(!dialog->skewnessBoxes[1]->isEnabled());
        dialog->kindBoxes[1]->setCurrentIndex(1);
        QVERIFY(dialog->skewnessBoxes[1]->isEnabled());
        typeInto(dialog->skewnessBoxes[1], QStringLiteral("2"));
        typeInto(dialog->kurtosisBoxes[1], QStringLiteral("30"));
        // The range depends on both the skewness and the reliability: 30 lies above 27.648 and is
        // reported, while 20 lies inside and clears the message.
        QCOMPARE(dialog->messages[1]->text(), QStringLiteral("Excess kurtosis 30 is out of reach at skewness 2 and "
                                                             "reliability 0.8: it can be from 8.017 to 27.648."));
        typeInto(dialog->kurtosisBoxes[1], QStringLiteral("20"));
        QCOMPARE(dialog->messages[1]->text(), QString());
        dialog->asWritten->setChecked(true);
        QTest::keyClick(dialog->kurtosisBoxes[1], Qt::Key_Return);
    });
    QCOMPARE(m_program->design.Extensions.shapes.Of(2), (vorn::VariableShape{true, 2, 20}));
    QVERIFY(!m_program->design.Extensions.shapes.Of(1).skewed);
    QVERIFY(m_program->design.Extensions.shapes.correlations_as_written);
    QVERIFY(m_program->dialogs.messages.isEmpty());
    // Opening the editor again shows that its rows are filled from the stored design and not
    // reset.
    withEditor([](ShapeDialog* dialog) {
        QCOMPARE(dialog->kindBoxes[1]->currentIndex(), 1);
        QCOMPARE(dialog->kurtosisBoxes[1]->text(), QStringLiteral("20"));
        QVERIFY(dialog->asWritten->isChecked());
        QTest::keyClick(dialog->kurtosisBoxes[1], Qt::Key_Escape);
    });
}

void ShapeDialogTest::refusalKeepsTheDesignAndCancelToo() {
    passStepOne();
    withEditor([this](ShapeDialog* dialog) {
        dialog->kindBoxes[0]->setCurrentIndex(1);
        typeInto(dialog->skewnessBoxes[0], QStringLiteral("1,x"));
        // "1,x" does not parse, so Enter must leave the dialog open with the focus on the faulty
        // box. The callback then still has to close it, which it does with Cancel.
        QTest::keyClick(dialog->skewnessBoxes[0], Qt::Key_Return);
        QCOMPARE(m_program->dialogs.messages,
                 QStringList{QStringLiteral("The shape of score1: skewness \"1,x\" is no number.")});
        QVERIFY(dialog->isVisible());
        QCOMPARE(QApplication::focusWidget(), dialog->skewnessBoxes[0]);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ShapeCancel")), Qt::LeftButton);
    });
    QVERIFY(!m_program->design.Extensions.shapes.Used(2));
}

QTEST_MAIN(ShapeDialogTest)
#include "shape_dialog_test.moc"
