#include <memory>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "names_editor.h"
#include "window_test_support.h"

// The names editor as the user meets it from step 2: one box a field, typed with the
// keyboard alone, OK taking the names or pointing at the box at fault, Cancel keeping
// what was there; and step 4's choice of level labels.
class NamesEditorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init();
    void cleanup() { m_program.reset(); }

    void keyboardTypesTheNamesAndEnterTakesThem();
    void aRefusedOkPointsAtTheBoxAndCancelKeepsTheNames();
    void stepFourChoosesLevelLabels();

private:
    QPushButton* namesButton() const { return m_program->form.window.findChild<QPushButton*>("btnNames"); }

    std::unique_ptr<Program> m_program;
};

void NamesEditorTest::init() {
    m_program = std::make_unique<Program>();
    m_program->windows.showMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_program->form.window));
    QVERIFY(!namesButton()->isEnabled());
    typeInto(m_program->form.txt_fac, QStringLiteral("1"));
    typeInto(m_program->form.txt_var, QStringLiteral("2"));
    QTest::mouseClick(m_program->form.ok_step1, Qt::LeftButton);
    QVERIFY(namesButton()->isEnabled());
}

// One factor (its level box empty: all 8 labels offered) and two variables: the cursor
// starts in factor 1's box, Tab walks the boxes in order, Enter is OK.
void NamesEditorTest::keyboardTypesTheNamesAndEnterTakesThem() {
    int boxes = 0;
    QString placeholder;
    bool closed = false;
    whenShown(QStringLiteral("formNames"), [&](QDialog* dialog) {
        auto* editor = static_cast<NamesEditor*>(dialog);
        boxes = static_cast<int>(editor->boxes().size());
        placeholder = editor->boxes().last()->placeholderText();
        QCOMPARE(QApplication::focusWidget(), editor->boxes().first());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("method"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("lecture"));
        for (int k = 0; k < 8; ++k)  // past levels 2..8 to variable 1
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("anxiety"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        closed = !dialog->isVisible();
        if (!closed)
            dialog->reject();
    });
    QTest::mouseClick(namesButton(), Qt::LeftButton);
    QCOMPARE(boxes, 1 + 8 + 2);
    QCOMPARE(placeholder, QStringLiteral("score2"));
    QVERIFY(closed);
    QVERIFY(m_program->dialogs.errors.isEmpty());
    const vorn::DesignNames& names = m_program->design.Extensions.names;
    QCOMPARE(names.Factor(1), std::string("method"));
    QCOMPARE(names.Level(1, 1), std::string("lecture"));
    QCOMPARE(names.Variable(1), std::string("anxiety"));
    QCOMPARE(names.Variable(2), std::string());
}

// The names typed are refused with the field and the rule, the editor stays open with
// the cursor in the box at fault; Cancel (Esc) then leaves the names the design had.
void NamesEditorTest::aRefusedOkPointsAtTheBoxAndCancelKeepsTheNames() {
    m_program->design.Extensions.names.SetVariable(1, "anxiety");
    const vorn::DesignNames before = m_program->design.Extensions.names;
    QString shown;
    bool openAfterOk = false;
    QWidget* focus = nullptr;
    QLineEdit* faulty = nullptr;
    whenShown(QStringLiteral("formNames"), [&](QDialog* dialog) {
        auto* editor = static_cast<NamesEditor*>(dialog);
        shown = editor->boxes()[9]->text();
        faulty = editor->boxes()[10];
        faulty->setText(QStringLiteral("anxiety"));
        editor->boxes()[0]->setText(QStringLiteral("group"));
        QTest::mouseClick(editor->okButton, Qt::LeftButton);
        openAfterOk = dialog->isVisible();
        focus = QApplication::focusWidget();
        QTest::keyClick(focus, Qt::Key_Escape);
        if (dialog->isVisible())
            dialog->reject();
    });
    QTest::mouseClick(namesButton(), Qt::LeftButton);
    QCOMPARE(shown, QStringLiteral("anxiety"));
    QVERIFY(openAfterOk);
    QCOMPARE(focus, faulty);
    QCOMPARE(m_program->dialogs.errors,
             QStringList{QStringLiteral("Variable 2 name \"anxiety\" must differ from the other column names; variable "
                                        "1 name is named so too.")});
    QVERIFY(m_program->design.Extensions.names == before);
}

void NamesEditorTest::stepFourChoosesLevelLabels() {
    auto* choice = m_program->form.window.findChild<QCheckBox*>("chkLevelLabels");
    QVERIFY(choice != nullptr);
    QVERIFY(!m_program->design.LevelLabelsInData);
    choice->setChecked(true);
    QVERIFY(m_program->design.LevelLabelsInData);
    choice->setChecked(false);
    QVERIFY(!m_program->design.LevelLabelsInData);
}

QTEST_MAIN(NamesEditorTest)
#include "names_editor_test.moc"
