/*
 * Plays a user at the variable information editor with simulated clicks and key presses, then
 * compares the grid's texts, the stored parameters and the main window's controls. The click that
 * opens the editor returns after the dialog has closed, so a test first arms a callback with
 * whenShown and clicks afterwards. The callback works inside the open dialog and copies what it
 * sees into locals, which are checked once the click has returned. Grid cells are addressed column
 * first, then row, both counted from 1 for the data cells. Each test or data row starts from a new
 * program, so nothing typed earlier carries over.
 */
#include <functional>
#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "editor_test_support.h"
#include "var_info_editor.h"

// The variable information editor as the user meets it: opened from step 2, edited in
// place, closed by OK or Cancel, and its effects on the main window.
class VarInfoEditorTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds these three by name: initTestCase runs once before the tests, init and cleanup
    // around each test function and each of its data rows.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data supplies the rows for the slot of the same name without the ending,
    // so the two must be renamed together.
    void invalidValueReopensEditorUntilCancel_data();
    void invalidValueReopensEditorUntilCancel();
    void stepTwoOkNeedsBothEditorsInEitherOrder_data();
    void stepTwoOkNeedsBothEditorsInEitherOrder();
    void textThatIsNoNumberKeepsTheEditorOpen_data();
    void textThatIsNoNumberKeepsTheEditorOpen();
    void keyboardAloneEditsAndPressesOkAndCancel();
    void cancelAsksBeforeDiscardingTypedEntries_data();
    void cancelAsksBeforeDiscardingTypedEntries();
    void fillButtonsChangeTheirColumns_data();
    void fillButtonsChangeTheirColumns();

private:
    // Must come before opening the editor. Both arguments are counts typed as text; with "2"
    // variables the tests use grid rows 1 and 2.
    void passStepOne(const QString& factors, const QString& variables);
    // Opens the editor from step 2 and runs `body` in it; closes it (Cancel's way) if
    // the body left it open, so that a failed check cannot hang the test.
    void inEditor(const std::function<void(TformVarInfo&)>& body);

    // Owns the windows, the design and the fake dialogs of the current test.
    std::unique_ptr<Program> m_program;
    // This pointer and the grid's point into m_program, so they hold from init until cleanup and
    // must not be kept across tests.
    TformVarInfo* m_editor = nullptr;
    StringGrid* m_grid = nullptr;
};

// The tests close windows as they go; without this setting Qt could end the application when the
// last visible one closes.
void VarInfoEditorTest::initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

void VarInfoEditorTest::init() {
    m_program = std::make_unique<Program>();
    m_program->windows.showMainWindow();
    // Key presses go to the focus widget, which needs an active window. If the wait fails, the
    // check leaves init before the two pointers are set, and Qt Test does not run the test
    // function.
    QVERIFY(QTest::qWaitForWindowActive(&m_program->form.window));
    m_editor = &m_program->windows.formVarInfo;
    m_grid = m_editor->StringGrid1;
}

// Destroys the program before the next init builds another, so two never exist side by side.
void VarInfoEditorTest::cleanup() { m_program.reset(); }

void VarInfoEditorTest::passStepOne(const QString& factors, const QString& variables) {
    typeInto(m_program->form.txt_fac, factors);
    typeInto(m_program->form.txt_var, variables);
    QTest::mouseClick(m_program->form.ok_step1, Qt::LeftButton);
    // A refused count would show up as a message here. The check returns from this helper alone:
    // the test is marked as failed, but the caller goes on.
    QVERIFY(m_program->dialogs.messages.isEmpty());
}

void VarInfoEditorTest::inEditor(const std::function<void(TformVarInfo&)>& body) {
    vorn::DesignState& design = m_program->design;
    // Armed before the click below, which does not return until the editor is closed. Capturing
    // `body` and `design` by reference works because both outlive that click.
    whenShown(QStringLiteral("formVarInfo"), [this, body, &design](QDialog*) {
        body(*m_editor);
        if (m_editor->isVisible()) {
            // An OK with a bad value may have set this flag; it is cleared so that the forced
            // closing does not leave it standing in the design.
            design.InputInvalid = false;
            m_editor->reject();
        }
    });
    QTest::mouseClick(m_program->form.btnVarInfo, Qt::LeftButton);
}

void VarInfoEditorTest::invalidValueReopensEditorUntilCancel_data() {
    QTest::addColumn<QStringList>("edits");  // "column,row,text"
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("reshown");  // "column,row,text" after the failed OK

    // Column 5 is the minimum score. The mean of variable 1 stays empty and is read as 0, so a
    // minimum of 5 lies above it. The last entry, "6,1,", splits into three parts with an empty
    // third: the maximum must still show nothing.
    QTest::newRow("min score above an empty mean")
        << QStringList{"5,1,5"} << "At least one of the Min Score values is not valid"
        << QStringList{"1,1,0", "5,1,5", "6,1,"};
    // A reliability of 2 for variable 1 and a standard deviation of -1 for variable 2 are both out
    // of range, yet one message is expected. "4,2,2" shows that the failed OK also filled the
    // empty decimals cell with its default.
    QTest::newRow("two kinds: only the last check's message")
        << QStringList{"3,1,2", "2,2,-1"} << "At least one of the Standard deviations is not valid"
        << QStringList{"3,1,2", "2,2,-1", "4,2,2"};
}

void VarInfoEditorTest::invalidValueReopensEditorUntilCancel() {
    QFETCH(QStringList, edits);
    QFETCH(QString, message);
    QFETCH(QStringList, reshown);
    vorn::DesignState& design = m_program->design;
    const MainWindowControls& form = m_program->form;
    passStepOne(QStringLiteral("1"), QStringLiteral("2"));
    // Switched on by hand so that the check at the end can tell that Cancel switched it off.
    form.btnCellMeans->setEnabled(true);

    QString info;
    bool closedByOk = false;
    QStringList shownAgain;
    bool reshownAfterCancel = false;
    // A QPointer turns null when its timer is deleted, so the delete after the click has no effect
    // if the timer is already gone.
    QPointer<QTimer> thirdShowing;
    whenShown(QStringLiteral("formVarInfo"), [&](QDialog*) {
        for (const QString& edit : edits) {
            const QStringList part = edit.split(QLatin1Char(','));
            typeInCell(m_grid, part[0].toInt(), part[1].toInt(), part[2]);
        }
        // Armed before OK is pressed, because the message box appears during that click and has to
        // be answered for the click to return.
        answerInfoBox(&info);
        QTest::mouseClick(m_editor->BitBtnOK, Qt::LeftButton);
        // Unlike text that is no number, a number out of range does let OK close the editor; it is
        // then shown a second time, which the next callback waits for.
        closedByOk = !m_editor->isVisible();

        whenShown(QStringLiteral("formVarInfo"), [&](QDialog*) {
            for (const QString& cell : reshown) {
                const QStringList part = cell.split(QLatin1Char(','));
                // Cells that differ are collected rather than checked here: a failing check would
                // leave the lambda before Cancel is pressed, and the editor would stay open. The
                // list also names the wrong cells in the failure text.
                if (shown(m_grid, part[0].toInt(), part[1].toInt()) != part[2])
                    shownAgain.append(cell);
            }
            // Cancel ends the loop; a third showing would be an error.
            thirdShowing = whenShown(QStringLiteral("formVarInfo"), [&](QDialog* again) {
                reshownAfterCancel = true;
                again->reject();
            });
            QTest::mouseClick(m_editor->BitBtnCancel, Qt::LeftButton);
        });
    });
    QTest::mouseClick(form.btnVarInfo, Qt::LeftButton);
    // In the expected course the third showing never comes and its timer is still waiting. It
    // refers to locals of this function, so it must go before they do.
    delete thirdShowing;

    QCOMPARE(info, message);
    QVERIFY(closedByOk);
    QVERIFY2(shownAgain.isEmpty(), qPrintable(shownAgain.join(' ')));
    QVERIFY(!m_editor->isVisible());
    QVERIFY(!reshownAfterCancel);
    // Cancel's work: defaults, empty cells, and the main window's cell button off.
    QVERIFY(!design.InputInvalid);
    QVERIFY(!design.VarParamsAccepted);
    for (int v = 1; v <= 2; ++v) {
        QCOMPARE(design.VarParams.PopSD[v], 1.0);
        QCOMPARE(design.VarParams.Reliability[v], 1.0);
        for (int column = 1; column <= 6; ++column)
            QCOMPARE(shown(m_grid, column, v), QString());
    }
    // Column 0 holds the variable's name, which Cancel keeps while it empties columns 1 to 6.
    QCOMPARE(shown(m_grid, 0, 2), QStringLiteral("Variable 2"));
    QVERIFY(!ownEnabled(form.btnCellMeans));
    QVERIFY(!ownEnabled(form.ok_step2));  // the correlations were never accepted
}

void VarInfoEditorTest::stepTwoOkNeedsBothEditorsInEitherOrder_data() {
    QTest::addColumn<QString>("variables");
    QTest::addColumn<QStringList>("editors");  // opened and accepted in this order
    // One entry for each editor opened: the state expected of step 2's OK right after that editor
    // was accepted.
    QTest::addColumn<QList<bool>>("enabledAfter");

    QTest::newRow("variables first") << "3" << QStringList{"btnVarInfo", "btnCorrs"} << QList<bool>{false, true};
    QTest::newRow("correlations first") << "3" << QStringList{"btnCorrs", "btnVarInfo"} << QList<bool>{false, true};
    QTest::newRow("one variable needs no correlations") << "1" << QStringList{"btnVarInfo"} << QList<bool>{true};
}

void VarInfoEditorTest::stepTwoOkNeedsBothEditorsInEitherOrder() {
    QFETCH(QString, variables);
    QFETCH(QStringList, editors);
    QFETCH(QList<bool>, enabledAfter);
    const MainWindowControls& form = m_program->form;
    passStepOne(QStringLiteral("2"), variables);

    for (int i = 0; i < editors.size(); ++i) {
        // Translates the button's object name into that of the dialog it opens, which whenShown
        // waits for.
        const QString editorName = editors[i] == QLatin1String("btnVarInfo") ? "formVarInfo" : "formCorrelations";
        whenShown(editorName, [](QDialog* editor) {
            // Enter on the grid, no cell being edited, presses OK.
            auto* grid = editor->findChild<StringGrid*>(QStringLiteral("StringGrid1"));
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QTest::mouseClick(form.window.findChild<QPushButton*>(editors[i]), Qt::LeftButton);
        // Checked after each editor, not just at the end. With three variables the first
        // acceptance must leave OK off and the second turn it on; with one variable the single
        // acceptance is enough.
        QCOMPARE(ownEnabled(form.ok_step2), enabledAfter[i]);
        QCOMPARE(ownEnabled(form.lbl_step2), enabledAfter[i]);
    }
}

void VarInfoEditorTest::textThatIsNoNumberKeepsTheEditorOpen_data() {
    QTest::addColumn<bool>("byButton");
    QTest::newRow("OK button") << true;
    QTest::newRow("OK menu item") << false;
}

// Closing would hide the cell to correct, so neither way of OK closes; the box names
// the cell below the conversion's own text.
void VarInfoEditorTest::textThatIsNoNumberKeepsTheEditorOpen() {
    QFETCH(bool, byButton);
    vorn::DesignState& design = m_program->design;
    passStepOne(QStringLiteral("1"), QStringLiteral("2"));

    // These are filled while the editor is open, since inEditor cancels it afterwards and Cancel
    // resets the cells and the stored values.
    bool openAfterOk = false;
    double mean1 = 0.0;
    double mean2 = 0.0;
    QStringList row1;
    QString badCell;
    inEditor([&](TformVarInfo& editor) {
        typeInCell(m_grid, 1, 1, QStringLiteral("50"));
        typeInCell(m_grid, 1, 2, QStringLiteral("7"));
        // OK reads row by row, from left to right. Row 1 is complete and row 2's mean of 7 is
        // already stored when "abc" in column 2 stops the reading.
        typeInCell(m_grid, 2, 2, QStringLiteral("abc"));
        if (byButton)
            QTest::mouseClick(editor.BitBtnOK, Qt::LeftButton);
        else
            clickMenuItem(editor.findChild<QMenuBar*>(), editor.OK1);
        openAfterOk = editor.isVisible();
        // What was read before the bad cell is stored; row 1 is written back.
        mean1 = design.VarParams.PopMean[1];
        mean2 = design.VarParams.PopMean[2];
        for (int column = 1; column <= 6; ++column)
            row1.append(shown(m_grid, column, 1));
        badCell = shown(m_grid, 2, 2);
    });

    QCOMPARE(m_program->dialogs.errors, QStringList{QStringLiteral("'abc' is not a valid floating point value\n"
                                                                   "Row 2 (Variable 2), column STD DEV.")});
    QVERIFY(openAfterOk);
    QCOMPARE(badCell, QStringLiteral("abc"));
    QCOMPARE(mean1, 50.0);
    QCOMPARE(mean2, 7.0);
    // Just the mean was typed in row 1; the standard deviation, reliability and decimals appear as
    // their defaults 1, 1 and 2, and the two limits stay empty.
    QCOMPARE(row1, (QStringList{"50", "1", "1", "2", "", ""}));
    QVERIFY(!design.InputInvalid);
}

void VarInfoEditorTest::keyboardAloneEditsAndPressesOkAndCancel() {
    vorn::DesignState& design = m_program->design;
    passStepOne(QStringLiteral("1"), QStringLiteral("2"));
    // The focus widget is looked up again for each key: the first key goes to the grid and opens a
    // cell's line edit, which must receive the following ones.
    const auto typeKeys = [](const QString& keys) {
        for (const QChar key : keys)
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
    };
    // A cell counts as being edited when the focus is in a line edit; otherwise the grid itself
    // has it.
    const auto editing = [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; };

    // Typing starts editing in the current cell, Tab stores it and moves to the next
    // cell, Enter stores the text and moves down, keeping the window open; Enter with
    // no cell being edited presses OK.
    QWidget* focusAtOpening = nullptr;
    bool openAfterFirstEnter = false;
    bool editingAfterFirstEnter = true;
    QModelIndex afterFirstEnter;
    inEditor([&](TformVarInfo& editor) {
        focusAtOpening = QApplication::focusWidget();
        typeKeys(QStringLiteral("12"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        typeKeys(QStringLiteral("3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        openAfterFirstEnter = editor.isVisible();
        editingAfterFirstEnter = editing();
        afterFirstEnter = m_grid->currentIndex();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(focusAtOpening, static_cast<QWidget*>(m_grid));
    QVERIFY(openAfterFirstEnter);
    QVERIFY(!editingAfterFirstEnter);
    // The first Enter came in row 1, column 2, so the current cell is now row 2, column 2. The
    // model's index takes the row first, unlike shown.
    QCOMPARE(afterFirstEnter, m_grid->model()->index(2, 2));
    QVERIFY(design.VarParamsAccepted);
    QCOMPARE(design.VarParams.PopMean[1], 12.0);
    QCOMPARE(design.VarParams.PopSD[1], 3.0);
    QCOMPARE(shown(m_grid, 1, 1), QStringLiteral("12"));
    QCOMPARE(shown(m_grid, 2, 1), QStringLiteral("3"));
    // Nothing was typed in row 2; accepting filled in its default of 2 decimals.
    QCOMPARE(shown(m_grid, 4, 2), QStringLiteral("2"));

    // F2 edits the current cell's text; Esc while editing drops that edit alone (the
    // other cells and the window stay), and a second Esc presses Cancel, which asks
    // nothing since no entry was typed in this opening.
    bool editingAfterF2 = false;
    bool openAfterFirstEsc = false;
    bool editingAfterFirstEsc = true;
    QStringList afterFirstEsc;
    inEditor([&](TformVarInfo& editor) {
        // Row first here: this is the reliability of variable 1, which shows the default "1" after
        // the first opening's OK.
        m_grid->setCurrentCell(1, 3);
        QTest::keyClick(m_grid, Qt::Key_F2);
        auto* cellEditor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        editingAfterF2 = cellEditor && cellEditor->text() == QLatin1String("1");
        typeKeys(QStringLiteral("99"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        openAfterFirstEsc = editor.isVisible();
        editingAfterFirstEsc = editing();
        // The edited cell comes first, back at "1" instead of "99", followed by the mean and
        // standard deviation accepted in the first opening.
        afterFirstEsc = {shown(m_grid, 3, 1), shown(m_grid, 1, 1), shown(m_grid, 2, 1)};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QVERIFY(editingAfterF2);
    QVERIFY(openAfterFirstEsc);
    QVERIFY(!editingAfterFirstEsc);
    QCOMPARE(afterFirstEsc, (QStringList{"1", "12", "3"}));
    QVERIFY(m_program->dialogs.discardQuestions.isEmpty());
    // Cancel does not return to what the earlier OK accepted: it withdraws the acceptance, empties
    // the cells and sets the mean of 12 back to 0.
    QVERIFY(!design.VarParamsAccepted);
    QCOMPARE(shown(m_grid, 1, 1), QString());
    QCOMPARE(design.VarParams.PopMean[1], 0.0);
}

void VarInfoEditorTest::cancelAsksBeforeDiscardingTypedEntries_data() {
    QTest::addColumn<QString>("how");  // "Esc", "button" or "menu"
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Cancel menu item") << "menu";
}

void VarInfoEditorTest::cancelAsksBeforeDiscardingTypedEntries() {
    QFETCH(QString, how);
    vorn::DesignState& design = m_program->design;
    FakeDialogs& dialogs = m_program->dialogs;
    passStepOne(QStringLiteral("1"), QStringLiteral("2"));

    bool openAfterKeep = false;
    QString keptText;
    bool openAfterDiscard = true;
    inEditor([&](TformVarInfo& editor) {
        const auto cancel = [&] {
            if (how == QLatin1String("Esc"))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (how == QLatin1String("button"))
                QTest::mouseClick(editor.BitBtnCancel, Qt::LeftButton);
            else
                clickMenuItem(editor.findChild<QMenuBar*>(), editor.Cancel1);
        };
        // A fill button's texts are not typed entries: Cancel would not ask for them.
        QTest::mouseClick(editor.btnpopmeandefault, Qt::LeftButton);
        // The cell is still being edited when Cancel comes: its text counts as typed.
        typeInCell(m_grid, 2, 1, QStringLiteral("15"));
        if (how == QLatin1String("Esc"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Esc would drop the edit
        // Answers to the discard question in order: the first Cancel is told to keep the entries,
        // the second to discard them.
        dialogs.discardAnswers = {false, true};
        cancel();
        openAfterKeep = editor.isVisible();
        keptText = shown(m_grid, 2, 1);
        // The first attempt may have left the focus on the button or the menu; the second Esc has
        // to reach the grid.
        m_grid->setFocus();
        cancel();
        openAfterDiscard = editor.isVisible();
    });

    // One question for each Cancel: having answered "keep" once does not silence the next one.
    QCOMPARE(dialogs.discardQuestions.size(), 2);
    QCOMPARE(dialogs.discardQuestions.first(), QStringLiteral("Discard the entries typed in this window?"));
    QVERIFY(openAfterKeep);
    QCOMPARE(keptText, QStringLiteral("15"));
    // Cancel then did what it always does (the menu item closes this editor too).
    QVERIFY(!openAfterDiscard);
    QCOMPARE(shown(m_grid, 2, 1), QString());
    QVERIFY(!design.VarParamsAccepted);
    QVERIFY(!ownEnabled(m_program->form.btnCellMeans));
}

void VarInfoEditorTest::fillButtonsChangeTheirColumns_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("columns");
    // True for the buttons that write default texts into both rows, false for those that copy row
    // 1 into row 2.
    QTest::addColumn<bool>("defaults");  // else: copy row 1's text

    QTest::newRow("Button1") << "Button1" << QList<int>{1, 2, 3, 4, 5, 6} << true;
    QTest::newRow("btnpopmeandefault") << "btnpopmeandefault" << QList<int>{1} << true;
    QTest::newRow("btnstddevdefault") << "btnstddevdefault" << QList<int>{2} << true;
    QTest::newRow("btnreliabilitydefault") << "btnreliabilitydefault" << QList<int>{3} << true;
    QTest::newRow("btndecimalsdefault") << "btndecimalsdefault" << QList<int>{4} << true;
    QTest::newRow("btnminscoredefault") << "btnminscoredefault" << QList<int>{5} << true;
    QTest::newRow("btnmaxscoredefault") << "btnmaxscoredefault" << QList<int>{6} << true;
    QTest::newRow("Button2") << "Button2" << QList<int>{1, 2, 3, 4, 5, 6} << false;
    QTest::newRow("btnpopmeanrow1") << "btnpopmeanrow1" << QList<int>{1} << false;
    QTest::newRow("btnstddevrow1") << "btnstddevrow1" << QList<int>{2} << false;
    QTest::newRow("btnreliabilityrow1") << "btnreliabilityrow1" << QList<int>{3} << false;
    QTest::newRow("btndecimalsrow1") << "btndecimalsrow1" << QList<int>{4} << false;
    QTest::newRow("btnminscorerow1") << "btnminscorerow1" << QList<int>{5} << false;
    QTest::newRow("btnmaxscorerow1") << "btnmaxscorerow1" << QList<int>{6} << false;
}

void VarInfoEditorTest::fillButtonsChangeTheirColumns() {
    QFETCH(QString, button);
    QFETCH(QList<int>, columns);
    QFETCH(bool, defaults);
    vorn::DesignState& design = m_program->design;
    passStepOne(QStringLiteral("1"), QStringLiteral("2"));
    // Indexed by variable, then column, with an unused entry at 0 to match the grid's counting
    // from 1. In each column the two rows and the default differ, so a button that fills the wrong
    // column or does nothing is noticed.
    const QStringList before[3] = {{}, {"", "9", "8", "0.5", "3", "-1", "20"}, {"", "7", "6", "0.7", "4", "-2", "30"}};
    const QStringList defaultTexts = {"", "0", "1", "1", "2", "", ""};

    QStringList after[3];
    double sd2 = 0.0;
    double minimum2 = 0.0;
    inEditor([&](TformVarInfo& editor) {
        // Writes the texts directly instead of typing them, so the stored parameters do not
        // follow; the two that are checked later are set separately below.
        for (int v = 1; v <= 2; ++v)
            for (int column = 1; column <= 6; ++column)
                m_program->windows.texts.SetCellText(vorn::Grid::VarInfo, column, v, before[v][column].toStdString());
        design.VarParams.PopSD[2] = 6.0;
        design.VarParams.MinScore[2] = -2.0;
        QTest::mouseClick(editor.findChild<QPushButton*>(button), Qt::LeftButton);
        for (int v = 1; v <= 2; ++v) {
            after[v].append(QString());
            for (int column = 1; column <= 6; ++column)
                after[v].append(shown(m_grid, column, v));
        }
        // Read before the body ends, because the Cancel that follows would put defaults here
        // whatever the button did.
        sd2 = design.VarParams.PopSD[2];
        minimum2 = design.VarParams.MinScore[2];
    });

    for (int v = 1; v <= 2; ++v) {
        for (int column = 1; column <= 6; ++column) {
            // For btnstddevrow1, column 2 must read "8" in both rows, row 1 being its own source;
            // for btnstddevdefault it must read "1" in both. The other five columns keep their
            // texts.
            QString expected = before[v][column];
            if (columns.contains(column))
                expected = defaults ? defaultTexts[column] : before[1][column];
            QCOMPARE(after[v][column], expected);
        }
    }
    // Default buttons store their values at once; row-1 copies store nothing.
    QCOMPARE(sd2, defaults && columns.contains(2) ? 1.0 : 6.0);
    // The default minimum is an empty cell, stored as the value for no limit. After the other
    // buttons the -2 set above must still be there.
    QCOMPARE(vorn::IsNoLimit(minimum2), defaults && columns.contains(5));
}

// Supplies main with a QApplication and runs the test class. The .moc file is included below
// because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(VarInfoEditorTest)
#include "var_info_editor_test.moc"
