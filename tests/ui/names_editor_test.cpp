#include <memory>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "names_editor.h"
#include "setup_walk.h"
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
    void namesGoIntoTheRunAndTheSetupFileAndComeBack();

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

// Names typed in the editor head the data file's columns, with the labels in it when
// step 4 asks for them; the run's setup file and File > Save keep them in the block, and
// File > Open brings them back into the editor.
void NamesEditorTest::namesGoIntoTheRunAndTheSetupFileAndComeBack() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString start = QDir::currentPath();
    openThroughMenu(*m_program, QStringLiteral(VORN_EXAMPLES_DIR "/two_by_three.TXT"));
    QVERIFY2(m_program->dialogs.errors.isEmpty(), qPrintable(m_program->dialogs.errors.join('\n')));
    acceptOpenedDesign(m_program->form);
    if (QTest::currentTestFailed())
        return;
    whenShown(QStringLiteral("formNames"), [](QDialog* dialog) {
        auto* editor = static_cast<NamesEditor*>(dialog);
        // Factor 1 has 2 levels, factor 2 has 3: boxes 0-2, then 3-6, then the variables.
        QCOMPARE(editor->boxes().size(), 3 + 4 + 3);
        editor->boxes()[0]->setText(QStringLiteral("method"));
        editor->boxes()[2]->setText(QStringLiteral("seminar"));
        editor->boxes()[7]->setText(QStringLiteral("reading"));
        QTest::mouseClick(editor->okButton, Qt::LeftButton);
        if (dialog->isVisible())
            dialog->reject();
    });
    QTest::mouseClick(namesButton(), Qt::LeftButton);
    QVERIFY(m_program->dialogs.errors.isEmpty());
    m_program->form.window.findChild<QCheckBox*>("chkLevelLabels")->setChecked(true);
    runInFolder(m_program->form, folder.path());
    QDir::setCurrent(start);
    QVERIFY2(m_program->dialogs.errors.isEmpty(), qPrintable(m_program->dialogs.errors.join('\n')));
    const QByteArray data = fileBytes(folder.filePath(QStringLiteral("VORN.TXT")));
    QVERIFY2(data.startsWith("method,factor2,reading,score2,score3\r\n1,1,"), data.left(60).constData());
    QVERIFY(data.contains("\r\nseminar,3,"));
    QVERIFY(!data.contains("\r\n2,"));
    const QByteArray block =
        "\r\n[VORN extensions 1]\r\nfactor 1 name = method\r\nfactor 1 level 2 label = "
        "seminar\r\nvariable 1 name = reading\r\n";
    QVERIFY(fileBytes(folder.filePath(QStringLiteral("VORN_SETUP.TXT"))).endsWith(block));

    const QString saved = folder.filePath(QStringLiteral("saved.TXT"));
    m_program->dialogs.fileAnswers = QStringList{saved};
    m_program->form.SaveVORNFile1->trigger();
    QVERIFY(fileBytes(saved).endsWith(block));

    m_program = std::make_unique<Program>();
    m_program->windows.showMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_program->form.window));
    openThroughMenu(*m_program, saved);
    QVERIFY2(m_program->dialogs.errors.isEmpty(), qPrintable(m_program->dialogs.errors.join('\n')));
    QStringList shown;
    whenShown(QStringLiteral("formNames"), [&shown](QDialog* dialog) {
        for (const QLineEdit* box : static_cast<NamesEditor*>(dialog)->boxes())
            shown << box->text();
        dialog->reject();
    });
    QTest::mouseClick(namesButton(), Qt::LeftButton);
    QCOMPARE(shown, (QStringList{"method", "", "seminar", "", "", "", "", "reading", "", ""}));
}

QTEST_MAIN(NamesEditorTest)
#include "names_editor_test.moc"
