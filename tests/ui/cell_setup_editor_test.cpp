/*
 * Drives the program's main window with simulated clicks and keys through steps 1 and 2 up to the
 * level boxes, then opens the cell setup editor and checks what it shows and what reaches the
 * design. Each test starts from a new Program, into which the editor and grid pointers point. A
 * test first calls reachStepThree and then opens the editor, as a rule through inEditor. The click
 * that opens the editor returns only after the editor has closed, so the code that works in it is
 * registered beforehand, and what it saw is kept in locals that are checked afterwards.
 */
#include <functional>
#include <memory>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "cell_setup_editor.h"
#include "editor_test_support.h"

// The cell setup editor as the user meets it: the level boxes of step 3, the grid laid
// out for the design, the size and mean buttons, OK with its 3000-case loop, Cancel.
class CellSetupEditorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a slot named X_data with the slot X and runs X once for each row, with init
    // and cleanup around every run, so no row sees the design left by another.
    void badLevelBoxesOpenNoEditor_data();
    void badLevelBoxesOpenNoEditor();
    void gridIsLaidOutForTheDesign();
    void over3000LoopEndsWithCancel();
    void refusedOkKeepsEditorOpen_data();
    void refusedOkKeepsEditorOpen();
    void sizeButtonsFillEveryCell_data();
    void sizeButtonsFillEveryCell();
    void meanButtonsFillEveryCell_data();
    void meanButtonsFillEveryCell();

private:
    // Steps 1 and 2 with the variable editor's first row set to `firstVariable` (six
    // texts), then the level boxes.
    void reachStepThree(const QString& factors, const QString& variables, const QStringList& levels,
                        const QStringList& firstVariable = {});
    // Opens the editor with btnCellMeans and runs `body` in it; closes it if the body
    // left it open, so that a failed check cannot hang the test.
    void inEditor(const std::function<void(TformCellSetup&)>& body);
    // Texts of one grid column from row 1 down; row 0 holds the headers.
    [[nodiscard]] QStringList column(int index) const;

    std::unique_ptr<Program> m_program;
    // Both pointers belong to m_program and are valid only from init to cleanup.
    TformCellSetup* m_editor = nullptr;
    StringGrid* m_grid = nullptr;
};

// Destroying the Program after a test closes the last window, which by default asks the
// application to quit while further tests are still to run.
void CellSetupEditorTest::initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

void CellSetupEditorTest::init() {
    m_program = std::make_unique<Program>();
    m_program->windows.showMainWindow();
    // If the window does not become active, Qt Test skips the test function, so no test types into
    // a window without the focus.
    QVERIFY(QTest::qWaitForWindowActive(&m_program->form.window));
    m_editor = &m_program->windows.formCellSetup;
    m_grid = m_editor->StringGrid1;
}

// Leaves m_editor and m_grid dangling until the next init sets them again.
void CellSetupEditorTest::cleanup() { m_program.reset(); }

void CellSetupEditorTest::reachStepThree(const QString& factors, const QString& variables, const QStringList& levels,
                                         const QStringList& firstVariable) {
    const MainWindowControls& form = m_program->form;
    typeInto(form.txt_fac, factors);
    typeInto(form.txt_var, variables);
    QTest::mouseClick(form.ok_step1, Qt::LeftButton);

    // The handler is registered before the click because the click does not return while the
    // dialog is open. It captures firstVariable by value, since it runs later from the event loop.
    whenShown(QStringLiteral("formVarInfo"), [this, firstVariable](QDialog* editor) {
        // Text c goes to grid column c + 1 of row 1, as column 0 is not part of the six texts. An
        // empty list changes nothing, and the editor is accepted as it opened.
        for (int c = 0; c < firstVariable.size(); ++c)
            m_program->windows.texts.SetCellText(vorn::Grid::VarInfo, c + 1, 1, firstVariable[c].toStdString());
        QTest::keyClick(editor, Qt::Key_Return);
    });
    QTest::mouseClick(form.btnVarInfo, Qt::LeftButton);
    // With a single variable there is nothing to correlate, so the correlation editor is visited
    // only for two or more.
    if (variables != QLatin1String("1")) {
        whenShown(QStringLiteral("formCorrelations"), [](QDialog* editor) { QTest::keyClick(editor, Qt::Key_Return); });
        QTest::mouseClick(form.btnCorrs, Qt::LeftButton);
    }
    // An enabled OK button shows that the editors above were accepted; a click on a disabled
    // button would do nothing, and the steps after it would fail for a less obvious reason.
    QVERIFY(form.ok_step2->isEnabled());
    QTest::mouseClick(form.ok_step2, Qt::LeftButton);

    // Back from the editors (the offscreen platform activates no window by itself).
    form.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    QLineEdit* const boxes[] = {form.txt_l1, form.txt_l2, form.txt_l3};
    // Takes at most three levels. A shorter list fills the first boxes only, so a design of two
    // factors leaves txt_l3 alone.
    for (int f = 0; f < levels.size(); ++f)
        typeInto(boxes[f], levels[f]);
}

// Runs the body while the editor is open. The body may capture the caller's locals by reference,
// because the caller is still waiting in this function when it runs.
void CellSetupEditorTest::inEditor(const std::function<void(TformCellSetup&)>& body) {
    vorn::DesignState& design = m_program->design;
    whenShown(QStringLiteral("formCellSetup"), [this, body, &design](QDialog*) {
        body(*m_editor);
        if (m_editor->isVisible()) {
            // A total above the maximum makes the editor come back after it closes. Setting it to
            // 0 ends that loop, so the reject below really returns to the main window.
            if (design.TotalCases > vorn::kMaxCases)
                design.TotalCases = 0;
            m_editor->reject();
        }
    });
    QTest::mouseClick(m_program->form.btnCellMeans, Qt::LeftButton);
}

QStringList CellSetupEditorTest::column(int index) const {
    QStringList texts;
    for (int row = 1; row < m_grid->rowCount(); ++row)
        texts.append(shown(m_grid, index, row));
    return texts;
}

// The limits are 8, 4 and 2 levels for factors 1, 2 and 3. Rows go one past a limit, below 1, or
// give a text that is no integer. In the last row factors 2 and 3 are both wrong, and only factor
// 2 may be reported.
void CellSetupEditorTest::badLevelBoxesOpenNoEditor_data() {
    QTest::addColumn<QStringList>("levels");
    QTest::addColumn<int>("factor");  // the box at fault
    QTest::addColumn<QString>("maximum");

    QTest::newRow("factor 1 at 9") << QStringList{"9", "4", "2"} << 1 << "8";
    QTest::newRow("factor 2 at 5") << QStringList{"8", "5", "2"} << 2 << "4";
    QTest::newRow("factor 3 at 3") << QStringList{"8", "4", "3"} << 3 << "2";
    QTest::newRow("factor 1 at 0") << QStringList{"0", "4", "2"} << 1 << "8";
    QTest::newRow("factor 2 at -1") << QStringList{"2", "-1", "2"} << 2 << "4";
    QTest::newRow("factor 3 no integer") << QStringList{"2", "2", "1.5"} << 3 << "2";
    QTest::newRow("first failure only") << QStringList{"2", "x", "9"} << 2 << "4";
}

void CellSetupEditorTest::badLevelBoxesOpenNoEditor() {
    QFETCH(QStringList, levels);
    QFETCH(int, factor);
    QFETCH(QString, maximum);
    const MainWindowControls& form = m_program->form;
    const vorn::DesignState& design = m_program->design;
    reachStepThree(QStringLiteral("3"), QStringLiteral("1"), levels);
    // Taken after steps 1 and 2, so the later comparison shows that the refused click itself left
    // the table alone.
    const int rowsBefore = design.TotalRows;

    bool opened = false;
    // The editor should not open. If it does, this closes it, and the test fails on the flag
    // instead of waiting for ever.
    QPointer<QTimer> answer = whenShown(QStringLiteral("formCellSetup"), [&](QDialog* editor) {
        opened = true;
        editor->reject();
    });
    QTest::mouseClick(form.btnCellMeans, Qt::LeftButton);
    // The editor did not come, so the timer is still waiting. Left alive, it could fire in a later
    // test and use locals that no longer exist. If it has already gone, the QPointer is null and
    // the delete does nothing.
    delete answer;

    QVERIFY(!opened);
    // Comparing the whole list also proves that there was exactly one message.
    QCOMPARE(m_program->dialogs.messages,
             QStringList{QStringLiteral("You must enter an appropriate integer value for the "
                                        "NUMBER OF LEVELS; that is, the number of LEVELS for "
                                        "Factor %1 must be 1-%2.")
                             .arg(factor)
                             .arg(maximum)});
    QLineEdit* const boxes[] = {form.txt_l1, form.txt_l2, form.txt_l3};
    // Retries for a while, since the focus may move only once events are processed.
    QTRY_COMPARE(QApplication::focusWidget(), boxes[factor - 1]);
    QCOMPARE(design.TotalRows, rowsBefore);
    QVERIFY(!ownEnabled(form.box_step4));
}

void CellSetupEditorTest::gridIsLaidOutForTheDesign() {
    // Two factors of 2 and 3 levels give 6 cells, hence 7 rows with the header, and two variables
    // give 2 + 1 + 2 = 5 columns.
    reachStepThree(QStringLiteral("2"), QStringLiteral("2"), {"2", "3"});

    QStringList headers;
    QStringList factor1;
    QStringList factor2;
    bool levelsEditable = true;
    bool sizesEditable = false;
    QList<int> widths;
    QWidget* afterTab = nullptr;
    inEditor([&](TformCellSetup&) {
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            headers.append(shown(m_grid, c, 0));
            widths.append(m_grid->columnWidth(c));
        }
        factor1 = column(0);
        factor2 = column(1);
        for (int row = 1; row <= 6; ++row) {
            levelsEditable = levelsEditable && cellEditable(m_grid, 1, row);
            sizesEditable = sizesEditable || cellEditable(m_grid, 2, row);
        }
        QTest::keyClick(m_grid, Qt::Key_Tab);
        // Read while the editor is open; once it closes the focus is elsewhere.
        afterTab = QApplication::focusWidget();
    });

    QCOMPARE(headers, (QStringList{"FACTOR 1", "FACTOR 2", "CELL SIZE", "VAR 1 MEAN", "VAR 2 MEAN"}));
    QCOMPARE(m_grid->rowCount(), 7);
    // Factor 1 varies slowest.
    QCOMPARE(factor1, (QStringList{"1", "1", "1", "2", "2", "2"}));
    // Factor 2 runs through its 3 levels within each level of factor 1, so row 4 is the cell (2,
    // 1).
    QCOMPARE(factor2, (QStringList{"1", "2", "3", "1", "2", "3"}));
    QVERIFY(!levelsEditable);
    QVERIFY(sizesEditable);
    QCOMPARE(widths, (QList<int>{60, 60, 60, 80, 80}));
    QCOMPARE(m_grid->rowHeight(3), 24);
    QVERIFY(afterTab != m_grid && !m_grid->isAncestorOf(afterTab));  // Tab leaves the grid
}

void CellSetupEditorTest::over3000LoopEndsWithCancel() {
    const MainWindowControls& form = m_program->form;
    vorn::DesignState& design = m_program->design;
    // The largest level counts allowed, 8 x 4 x 2 = 64 cells, where 50 cases a cell already pass
    // the limit of 3000.
    reachStepThree(QStringLiteral("3"), QStringLiteral("1"), {"8", "4", "2"});

    QString info;
    bool closedByOk = false;
    QStringList sizesShownAgain;
    int showings = 0;
    whenShown(QStringLiteral("formCellSetup"), [&](QDialog*) {
        ++showings;
        QTest::mouseClick(m_editor->Button6, Qt::LeftButton);  // N = 50: 64 x 50 = 3200
        // Set up before the OK click, which waits for the information box to be answered.
        answerInfoBox(&info);
        QTest::mouseClick(m_editor->BitBtnOK, Qt::LeftButton);
        closedByOk = !m_editor->isVisible();
        // Registered only after the first showing has closed, so it catches the second one and not
        // the window already open.
        whenShown(QStringLiteral("formCellSetup"), [&](QDialog*) {
            ++showings;
            sizesShownAgain = column(3);
            // One entry is left only if all 64 rows hold the same size, so the comparison with
            // "50" below covers every row.
            sizesShownAgain.removeDuplicates();
            QTest::keyClick(m_grid, Qt::Key_Escape);
        });
    });
    QTest::mouseClick(form.btnCellMeans, Qt::LeftButton);

    QCOMPARE(info, QStringLiteral("TOTAL SAMPLE SIZE (3200) is too large.  Reduce some of the cell "
                                  "sizes\n \nMaximum total sample size is 3000"));
    QVERIFY(closedByOk);
    QCOMPARE(showings, 2);
    QCOMPARE(sizesShownAgain, QStringList{"50"});
    // Cancel: every size 1, the cells emptied but for factor 1's levels.
    QCOMPARE(design.TotalCases, 64);
    // The last of the 64 cells, to show that Cancel reached the end of the table.
    QCOMPARE(design.CellN[64], 1);
    QCOMPARE(column(3), QStringList(64, QString()));
    QCOMPARE(column(1), QStringList(64, QString()));
    QCOMPARE(column(0).last(), QStringLiteral("8"));
    // OK enabled step 3 even with the message; the button then enabled box_step4.
    QVERIFY(ownEnabled(form.ok_step3));
    QVERIFY(ownEnabled(form.lbl_step3));
    QVERIFY(ownEnabled(form.box_step4));

    // The next opening writes all level numbers again.
    QStringList factor2;
    // Factor 3 has 2 levels, so factor 2 keeps its level for two rows: 1, 1, then 2. Cancel had
    // emptied this column.
    inEditor([&](TformCellSetup&) { factor2 = column(1); });
    QCOMPARE(factor2.mid(0, 3), (QStringList{"1", "1", "2"}));
}

// Each row expects either an error box or an information box and leaves the other text empty. The
// OK button and the menu item must refuse alike.
void CellSetupEditorTest::refusedOkKeepsEditorOpen_data() {
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<QString>("row2");   // the size typed into row 2
    QTest::addColumn<QString>("error");  // the error box's text, or empty
    QTest::addColumn<QString>("info");   // the information box's text, or empty
    const QString noNumber = QStringLiteral("'ten' is not a valid floating point value\nRow 2, column CELL SIZE.");
    const QString negative = QStringLiteral(
        "CELL SIZE in row 2 (-5) is not valid.  Enter a whole number of "
        "cases\n \nCell sizes must be whole numbers from 0 up");
    const QString fraction = QStringLiteral(
        "CELL SIZE in row 2 (2.9) is not valid.  Enter a whole number of "
        "cases\n \nCell sizes must be whole numbers from 0 up");
    QTest::newRow("no number, OK button") << true << "ten" << noNumber << QString();
    QTest::newRow("no number, OK menu item") << false << "ten" << noNumber << QString();
    QTest::newRow("negative, OK button") << true << "-5" << QString() << negative;
    QTest::newRow("fraction, OK button") << true << "2.9" << QString() << fraction;
    QTest::newRow("fraction, OK menu item") << false << "2.9" << QString() << fraction;
}

void CellSetupEditorTest::refusedOkKeepsEditorOpen() {
    QFETCH(bool, byButton);
    QFETCH(QString, row2);
    QFETCH(QString, error);
    QFETCH(QString, info);
    const MainWindowControls& form = m_program->form;
    const vorn::DesignState& design = m_program->design;
    // One factor and one variable put the sizes in column 1.
    reachStepThree(QStringLiteral("1"), QStringLiteral("1"), {"3"});

    bool openAfterOk = false;
    QStringList sizesAfterOk;
    // Starts at -1, so the 0 expected below can only come from the body having run.
    int totalAfterOk = -1;
    int rowsOfSizesAfterOk = -1;
    QString shownInfo;
    inEditor([&](TformCellSetup& editor) {
        typeInCell(m_grid, 1, 1, QStringLiteral("10"));
        typeInCell(m_grid, 1, 2, row2);
        if (!info.isEmpty())
            answerInfoBox(&shownInfo);
        if (byButton)
            QTest::mouseClick(editor.BitBtnOK, Qt::LeftButton);
        else
            clickMenuItem(editor.findChild<QMenuBar*>(), editor.OK1);
        // Everything is read before Cancel, which changes the sizes and the total itself.
        openAfterOk = editor.isVisible();
        sizesAfterOk = column(1);
        totalAfterOk = design.TotalCases;
        rowsOfSizesAfterOk = design.CellSizesRows;
        QTest::mouseClick(editor.BitBtnCancel, Qt::LeftButton);
    });

    QCOMPARE(m_program->dialogs.errors, error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(shownInfo, info);
    QVERIFY(openAfterOk);
    // Nothing of that OK was stored or written back, and step 3 was not enabled.
    QCOMPARE(sizesAfterOk, (QStringList{"10", row2, ""}));
    QCOMPARE(totalAfterOk, 0);
    QCOMPARE(rowsOfSizesAfterOk, 0);
    QVERIFY(!ownEnabled(form.ok_step3));
}

// Button1 to Button6 write a fixed size. The button btncellequal1 copies the size of row 1
// instead, taking an empty or blank text as 1 and cutting 12.9 to 12.
void CellSetupEditorTest::sizeButtonsFillEveryCell_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("row1");  // the size typed into row 1 first
    QTest::addColumn<QString>("size");

    QTest::newRow("N = 1") << "Button1"
                           << ""
                           << "1";
    QTest::newRow("N = 5") << "Button2"
                           << ""
                           << "5";
    QTest::newRow("N = 10") << "Button3"
                            << ""
                            << "10";
    QTest::newRow("N = 20") << "Button4"
                            << ""
                            << "20";
    QTest::newRow("N = 25") << "Button5"
                            << ""
                            << "25";
    QTest::newRow("N = 50") << "Button6"
                            << ""
                            << "50";
    QTest::newRow("row 1 empty") << "btncellequal1"
                                 << ""
                                 << "1";
    QTest::newRow("row 1 one blank") << "btncellequal1"
                                     << " "
                                     << "1";
    QTest::newRow("row 1 truncated") << "btncellequal1"
                                     << "12.9"
                                     << "12";
}

void CellSetupEditorTest::sizeButtonsFillEveryCell() {
    QFETCH(QString, button);
    QFETCH(QString, row1);
    QFETCH(QString, size);
    const vorn::DesignState& design = m_program->design;
    reachStepThree(QStringLiteral("2"), QStringLiteral("1"), {"2", "3"});

    QStringList sizes;
    int total = 0;
    inEditor([&](TformCellSetup& editor) {
        if (!row1.isEmpty())
            typeInCell(m_grid, 2, 1, row1);
        QTest::mouseClick(editor.findChild<QPushButton*>(button), Qt::LeftButton);
        sizes = column(2);
        // The total is already up to date after the button, without OK; it is read here because
        // closing the editor may change it.
        total = design.TotalCases;
    });

    QCOMPARE(sizes, QStringList(6, size));
    // For example, 12.9 in row 1 gives 12 in each of the 6 cells and a total of 72.
    QCOMPARE(total, 6 * size.toInt());
    QVERIFY(m_program->dialogs.errors.isEmpty());
}

void CellSetupEditorTest::meanButtonsFillEveryCell_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");

    QTest::newRow("population means") << "btncellmeandefault"
                                      << "50" << 50.0 << 50.0;
    // The bounds lie 10 either side of the variable's 50, and the pattern asks for two decimals.
    QTest::newRow("random near the means") << "Button7"
                                           << "\\d\\d\\.\\d\\d" << 40.0 << 60.0;
}

void CellSetupEditorTest::meanButtonsFillEveryCell() {
    QFETCH(QString, button);
    QFETCH(QString, pattern);
    QFETCH(double, lowest);
    QFETCH(double, highest);
    reachStepThree(QStringLiteral("2"), QStringLiteral("1"), {"2", "3"}, {"50", "10", "", "2", "", ""});

    QStringList means;
    inEditor([&](TformCellSetup& editor) {
        QTest::mouseClick(editor.findChild<QPushButton*>(button), Qt::LeftButton);
        // Column 3 holds the means, after two factor columns and the size.
        means = column(3);
    });

    // Checked first, because the loop below would pass on an empty list.
    QCOMPARE(means.size(), 6);
    // Anchored, so the whole text has to match: 49.87 does, 49.875 does not.
    const QRegularExpression form(QRegularExpression::anchoredPattern(pattern));
    for (const QString& mean : means) {
        QVERIFY2(form.match(mean).hasMatch(), qPrintable(mean));
        QVERIFY2(mean.toDouble() >= lowest && mean.toDouble() <= highest, qPrintable(mean));
    }
}

// The generated main creates the application and runs the private slots. As the class with
// Q_OBJECT is declared in a source file, its moc code is included after it.
QTEST_MAIN(CellSetupEditorTest)
#include "cell_setup_editor_test.moc"
