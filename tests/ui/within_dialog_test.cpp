/*
 * Drives step 2's within-factors editor by key and mouse, and compares what it leaves in the
 * design's Extensions.within with what was typed or there before. Each test starts from a fresh
 * Program and passes step 1, which enables the editor's button. Checks on the open dialog run in a
 * callback inside its modal loop, while the stored factors are compared after it has closed. Two
 * tests seed the design directly, so that a refusal or a cancel has something to preserve.
 */
#include <functional>
#include <memory>
#include <vector>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "window_test_support.h"
#include "within_dialog.h"

// Step 2's Within Factors... editor, used from the keyboard as a user would: Alt+W
// opens it, Tab walks the boxes, Enter is OK and Esc is Cancel.
class WithinDialogTest : public QObject {
    Q_OBJECT

private slots:
    // cleanup() destroys the main window after each test; with Qt's default, closing the last
    // window would ask the application to quit while tests remain.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init();
    void cleanup() { m_program.reset(); }

    void buttonFollowsStepTwo();
    void okStoresTheRowsAndOpensWithThem();
    void refusalNamesTheFieldAndKeepsTheDesign();
    void cancelKeepsWhatWasThere();

private:
    // Null when the window has no such button, so buttonFollowsStepTwo tests the pointer before
    // using it.
    QPushButton* button() const { return m_program->form.window.findChild<QPushButton*>(QStringLiteral("btnWithin")); }
    void passStepOne(const QString& factors, const QString& variables);
    // Opens the editor with Alt+W and runs `action` on it, which must close it.
    void withEditor(const std::function<void(WithinDialog*)>& action);

    std::unique_ptr<Program> m_program;
};

void WithinDialogTest::init() {
    m_program = std::make_unique<Program>();
    m_program->windows.showMainWindow();
    // Key clicks and focus checks need an active window, so a test does not start before that.
    QVERIFY(QTest::qWaitForWindowActive(&m_program->form.window));
}

void WithinDialogTest::passStepOne(const QString& factors, const QString& variables) {
    typeInto(m_program->form.txt_fac, factors);
    typeInto(m_program->form.txt_var, variables);
    QTest::mouseClick(m_program->form.ok_step1, Qt::LeftButton);
}

// The answer is queued before Alt+W is sent, because the dialog then runs its own event loop and
// the callback has to be waiting for it.
void WithinDialogTest::withEditor(const std::function<void(WithinDialog*)>& action) {
    bool shown = false;
    whenShown(QStringLiteral("WithinDialog"), [&](QDialog* dialog) {
        shown = true;
        action(qobject_cast<WithinDialog*>(dialog));
    });
    m_program->form.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_program->form.window));
    QTest::keyClick(&m_program->form.window, Qt::Key_W, Qt::AltModifier);
    // Tells an editor that came and went from one that never opened: both leave no active modal
    // widget.
    QTRY_VERIFY(shown);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
}

// Typed into the focused box, then Tab to the next, as the keyboard walks the rows.
void typeRow(QWidget* dialog, const QStringList& boxes) {
    // The focus widget is asked for anew each time, so the text follows the Tab. An empty text
    // types nothing but still moves on one box.
    for (const QString& text : boxes) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(dialog, Qt::Key_Tab);
    }
}

void WithinDialogTest::buttonFollowsStepTwo() {
    QVERIFY(button() && !button()->isEnabled());
    passStepOne(QStringLiteral("1"), QStringLiteral("6"));
    QVERIFY(button()->isEnabled());
    // Typing alone withdraws step 1's result; no OK click is needed.
    typeInto(m_program->form.txt_var, QStringLiteral("5"));
    QVERIFY(!button()->isEnabled());
}

void WithinDialogTest::okStoresTheRowsAndOpensWithThem() {
    // Six variables match the 2 x 3 = 6 level combinations entered below.
    passStepOne(QStringLiteral("1"), QStringLiteral("6"));
    withEditor([](WithinDialog* dialog) {
        QCOMPARE(QApplication::focusWidget(), dialog->nameBoxes[0]);
        typeRow(dialog, {QStringLiteral("condition"), QStringLiteral("2"), QString()});
        typeRow(dialog, {QStringLiteral("time"), QStringLiteral("3"), QStringLiteral("pre, post, follow-up")});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    // An empty label box becomes an empty list; the comma-separated one becomes three labels
    // without the blanks after the commas.
    const std::vector<vorn::WithinFactor> expected{{"condition", 2, {}}, {"time", 3, {"pre", "post", "follow-up"}}};
    QCOMPARE(m_program->design.Extensions.within.factors, expected);
    QVERIFY(m_program->dialogs.messages.isEmpty());
    withEditor([](WithinDialog* dialog) {
        QCOMPARE(dialog->nameBoxes[1]->text(), QStringLiteral("time"));
        QCOMPARE(dialog->levelBoxes[1]->text(), QStringLiteral("3"));
        QCOMPARE(dialog->labelBoxes[1]->text(), QStringLiteral("pre, post, follow-up"));
        QCOMPARE(dialog->nameBoxes[2]->text(), QString());
        // Emptying every box of the rows takes the factors away.
        for (int w = 0; w < 2; ++w)
            for (QLineEdit* box : {dialog->nameBoxes[w], dialog->levelBoxes[w], dialog->labelBoxes[w]})
                box->clear();
        QTest::keyClick(dialog->nameBoxes[0], Qt::Key_Return);
    });
    QVERIFY(!m_program->design.Extensions.within.Declared());
}

void WithinDialogTest::refusalNamesTheFieldAndKeepsTheDesign() {
    passStepOne(QStringLiteral("1"), QStringLiteral("6"));
    m_program->design.Extensions.within.factors = {{"time", 6, {}}};
    withEditor([this](WithinDialog* dialog) {
        // 4 levels against 6 variables: the refusal must leave the dialog open with the focus on
        // the box at fault.
        typeInto(dialog->levelBoxes[0], QStringLiteral("4"));
        QTest::keyClick(dialog->levelBoxes[0], Qt::Key_Return);
        QCOMPARE(m_program->dialogs.messages,
                 QStringList{QStringLiteral("The within factor's 4 levels need 4 variables; the design has 6.")});
        QVERIFY(dialog->isVisible());
        QCOMPARE(QApplication::focusWidget(), dialog->levelBoxes[0]);
        typeInto(dialog->labelBoxes[0], QStringLiteral("a, b, a"));
        // The level count is put right so that the labels are what gets refused: the third, "a",
        // repeats the first.
        typeInto(dialog->levelBoxes[0], QStringLiteral("6"));
        QTest::keyClick(dialog->levelBoxes[0], Qt::Key_Return);
        QCOMPARE(m_program->dialogs.messages.size(), 2);
        QVERIFY(m_program->dialogs.messages[1].startsWith(QStringLiteral("Within factor 1 level 3 label \"a\"")));
        QCOMPARE(QApplication::focusWidget(), dialog->labelBoxes[0]);
        QTest::keyClick(dialog->labelBoxes[0], Qt::Key_Escape);
    });
    const std::vector<vorn::WithinFactor> kept{{"time", 6, {}}};
    QCOMPARE(m_program->design.Extensions.within.factors, kept);
}

void WithinDialogTest::cancelKeepsWhatWasThere() {
    passStepOne(QStringLiteral("1"), QStringLiteral("6"));
    // An unnamed factor with one label for six levels: the comparison below would show it if
    // cancelling tidied up or completed the stored entry.
    m_program->design.Extensions.within.factors = {{"", 6, {"a"}}};
    withEditor([](WithinDialog* dialog) {
        typeInto(dialog->nameBoxes[0], QStringLiteral("time"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("WithinCancel")), Qt::LeftButton);
    });
    const std::vector<vorn::WithinFactor> kept{{"", 6, {"a"}}};
    QCOMPARE(m_program->design.Extensions.within.factors, kept);
}

QTEST_MAIN(WithinDialogTest)
#include "within_dialog_test.moc"
