/*
 * Drives the correlation editor inside a whole Program: passStepOne gets the main window to step
 * 2, a click opens the editor, and code armed beforehand with whenShown types and clicks in it.
 * The click returns when the editor has closed, so the armed code copies what it sees into local
 * variables and the checks follow afterwards on those, on the design's matrices and on the
 * dialogs' recorded texts. Grid cells are addressed column first, then row, with headings in
 * column 0 and row 0. init builds a new Program for each test and cleanup destroys it.
 */
#include <cmath>
#include <functional>
#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "corr_editor.h"
#include "editor_test_support.h"

// The correlation editor as the user meets it: opened from step 2 with its headings,
// diagonal and upper cells, edited in the lower triangle, closed by OK or Cancel.
class CorrEditorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // init and cleanup run around each of these, and around each data row, so no matrix or grid
    // content passes from one to the next.
    void invalidValueReopensRewrittenGridUntilCancel();
    void matrixNotPositiveDefiniteWarnsWithoutReopening();
    void textThatIsNoNumberKeepsTheEditorOpen_data();
    void textThatIsNoNumberKeepsTheEditorOpen();
    void tabLeavesTheGrid();
    void fillButtonsWriteTheLowerTriangle_data();
    void fillButtonsWriteTheLowerTriangle();
    void fileMenuItemsDoNothing();
    void commaLocaleFillsAndReadsBack();

private:
    // Enters 1 in txt_fac and the given number in txt_var, then confirms step 1.
    void passStepOne(const QString& variables);
    // Opens the editor from step 2 and runs `body` in it; closes it if the body left
    // it open, so that a failed check cannot hang the test.
    void inEditor(const std::function<void(TformCorrelations&)>& body);
    // For n variables the list has n(n-1)/2 texts, so 6 for four variables.
    [[nodiscard]] QStringList lowerTexts(int n) const;

    // Owns the windows. The two pointers below lead into it and are valid from init until cleanup
    // resets it.
    std::unique_ptr<Program> m_program;
    TformCorrelations* m_editor = nullptr;
    StringGrid* m_grid = nullptr;
};

// Windows are closed throughout these tests, and Qt would by default quit the application with the
// last one.
void CorrEditorTest::initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

void CorrEditorTest::init() {
    m_program = std::make_unique<Program>();
    m_program->windows.showMainWindow();
    // The tests send keys to whichever widget has the focus, which needs an active window.
    QVERIFY(QTest::qWaitForWindowActive(&m_program->form.window));
    m_editor = &m_program->windows.formCorrelations;
    m_grid = m_editor->StringGrid1;
}

void CorrEditorTest::cleanup() { m_program.reset(); }

void CorrEditorTest::passStepOne(const QString& variables) {
    typeInto(m_program->form.txt_fac, QStringLiteral("1"));
    typeInto(m_program->form.txt_var, variables);
    QTest::mouseClick(m_program->form.ok_step1, Qt::LeftButton);
    // A failure here leaves this helper but not the calling test, which goes on although it is
    // already marked as failed.
    QVERIFY(m_program->dialogs.messages.isEmpty());
}

void CorrEditorTest::inEditor(const std::function<void(TformCorrelations&)>& body) {
    vorn::DesignState& design = m_program->design;
    // This must be armed before the click, which does not return while the editor is open. The
    // body is captured by copy.
    whenShown(QStringLiteral("formCorrelations"), [this, body, &design](QDialog*) {
        body(*m_editor);
        if (m_editor->isVisible()) {
            // Cleared first, so that an invalid entry the body left behind does not bring the
            // editor back after the reject.
            design.InputInvalid = false;
            m_editor->reject();
        }
    });
    QTest::mouseClick(m_program->form.btnCorrs, Qt::LeftButton);
}

// The lower cells (c, r), r > c, column by column.
QStringList CorrEditorTest::lowerTexts(int n) const {
    QStringList texts;
    // For n = 3 the order is (1,2), (1,3), (2,3).
    for (int c = 1; c < n; ++c)
        for (int r = c + 1; r <= n; ++r)
            texts.append(shown(m_grid, c, r));
    return texts;
}

void CorrEditorTest::invalidValueReopensRewrittenGridUntilCancel() {
    vorn::DesignState& design = m_program->design;
    const MainWindowControls& form = m_program->form;
    passStepOne(QStringLiteral("3"));
    // Enabled by hand, so that finding it disabled at the end shows that Cancel did it.
    form.btnCellMeans->setEnabled(true);

    QString info;
    QStringList firstOpening;
    QStringList reshown;
    // The test arms both openings itself and does not use inEditor, because the editor closes and
    // comes back within a single click on btnCorrs.
    whenShown(QStringLiteral("formCorrelations"), [&](QDialog*) {
        firstOpening = {shown(m_grid, 0, 1), shown(m_grid, 3, 0), shown(m_grid, 2, 2), shown(m_grid, 3, 1)};
        typeInCell(m_grid, 1, 2, QStringLiteral("1.5"));
        typeInCell(m_grid, 2, 3, QStringLiteral("0.25"));
        // The answer to the message box and the handler for the second opening must both be in
        // place before OK is clicked, since that click sets off both.
        answerInfoBox(&info);
        whenShown(QStringLiteral("formCorrelations"), [&](QDialog*) {
            // Read row by row. The typed 1.5 and 0.25 should appear with their mirrors, and cell
            // (1,3), left blank, should have become 0.
            for (int r = 1; r <= 3; ++r)
                for (int c = 1; c <= 3; ++c)
                    reshown.append(shown(m_grid, c, r));
            QTest::keyClick(m_grid, Qt::Key_Escape);
        });
        QTest::mouseClick(m_editor->BitBtnOK, Qt::LeftButton);
    });
    QTest::mouseClick(form.btnCorrs, Qt::LeftButton);

    QCOMPARE(firstOpening, (QStringList{"Variable 01", "VAR_03", "1.0000", "XXXXXX"}));
    QCOMPARE(info, QStringLiteral("At least one correlation is not valid"));
    // The editor came back with the whole body rewritten: 1 on the diagonal, the
    // mirrored values above it.
    QCOMPARE(reshown, (QStringList{"1", "1.5", "0", "1.5", "1", "0.25", "0", "0.25", "1"}));
    // The entries typed before the refused OK still count: Esc asked before Cancel.
    QCOMPARE(m_program->dialogs.discardQuestions.size(), 1);
    // Cancel: empty body, generation from the identity, CorrMatrix kept.
    QVERIFY(!design.InputInvalid);
    QVERIFY(!design.CorrAccepted);
    QCOMPARE(lowerTexts(3), (QStringList{"", "", ""}));
    QCOMPARE(design.GenCorrMatrix[2][1], 0.0);
    QCOMPARE(design.GenCorrMatrix[2][2], 1.0);
    // The 1.5 was typed in cell (1,2), so this element is its mirror.
    QCOMPARE(design.CorrMatrix[2][1], 1.5);
    QVERIFY(!ownEnabled(form.btnCellMeans));

    // The next opening shows the diagonal and the upper cells as at the first.
    QStringList nextOpening;
    // Also shows that cell (1,2) is blank again, although CorrMatrix still holds the 1.5.
    inEditor([&](TformCorrelations&) {
        nextOpening = {shown(m_grid, 2, 2), shown(m_grid, 3, 1), shown(m_grid, 1, 2)};
    });
    QCOMPARE(nextOpening, (QStringList{"1.0000", "XXXXXX", ""}));
}

// Each value lies between -1 and 1, but together they are impossible: the determinant is 1 +
// 2(0.9)(0.9)(-0.9) - 3(0.81) = -2.888. The first two variables alone give 1 - 0.81 = 0.19, so the
// fault appears at the third, which the message names.
void CorrEditorTest::matrixNotPositiveDefiniteWarnsWithoutReopening() {
    vorn::DesignState& design = m_program->design;
    passStepOne(QStringLiteral("3"));

    QString info;
    int shownCount = 0;
    inEditor([&](TformCorrelations& editor) {
        ++shownCount;
        typeInCell(m_grid, 1, 2, QStringLiteral("0.9"));
        typeInCell(m_grid, 1, 3, QStringLiteral("0.9"));
        typeInCell(m_grid, 2, 3, QStringLiteral("-0.9"));
        answerInfoBox(&info);
        QTest::mouseClick(editor.BitBtnOK, Qt::LeftButton);
    });

    QCOMPARE(shownCount, 1);
    QVERIFY(info.startsWith(QStringLiteral("The correlation matrix is not positive definite")));
    QVERIFY(info.contains(QStringLiteral("Var03")));
    // Unlike a value out of range, this matrix is accepted after the warning.
    QVERIFY(design.CorrAccepted);
    QVERIFY(!design.InputInvalid);
    QCOMPARE(design.GenCorrMatrix[3][2], -0.9);  // generation keeps what was asked for
}

void CorrEditorTest::textThatIsNoNumberKeepsTheEditorOpen_data() {
    QTest::addColumn<bool>("byButton");
    QTest::newRow("OK button") << true;
    QTest::newRow("OK menu item") << false;
}

void CorrEditorTest::textThatIsNoNumberKeepsTheEditorOpen() {
    QFETCH(bool, byButton);
    vorn::DesignState& design = m_program->design;
    passStepOne(QStringLiteral("3"));

    bool openAfterOk = false;
    QString diagonalAfterOk;
    // The cells are read column by column, so the x in (1,3) comes after 0.2 and before 0.4. That
    // is why 0.2 is stored and element [2][3] is still 0.
    inEditor([&](TformCorrelations& editor) {
        typeInCell(m_grid, 1, 2, QStringLiteral("0.2"));
        typeInCell(m_grid, 1, 3, QStringLiteral("x"));
        typeInCell(m_grid, 2, 3, QStringLiteral("0.4"));
        if (byButton)
            QTest::mouseClick(editor.BitBtnOK, Qt::LeftButton);
        else
            clickMenuItem(editor.findChild<QMenuBar*>(), editor.OK1);
        // Must be read inside the body, because inEditor closes the editor right after it.
        openAfterOk = editor.isVisible();
        diagonalAfterOk = shown(m_grid, 1, 1);
    });

    QCOMPARE(m_program->dialogs.errors, QStringList{QStringLiteral("'x' is not a valid floating point value\n"
                                                                   "Row 3 (Variable 03), column VAR_01.")});
    QVERIFY(openAfterOk);
    // The cells before the bad one are stored with their mirrors; the grid is not
    // rewritten.
    QCOMPARE(design.CorrMatrix[1][2], 0.2);
    QCOMPARE(design.CorrMatrix[2][1], 0.2);
    QCOMPARE(design.CorrMatrix[2][3], 0.0);
    QVERIFY(design.CorrAccepted);
    // A rewritten grid would show 1 here, as it does after an invalid value; the four decimals are
    // those of the first opening.
    QCOMPARE(diagonalAfterOk, QStringLiteral("1.0000"));
}

void CorrEditorTest::tabLeavesTheGrid() {
    passStepOne(QStringLiteral("2"));

    QWidget* afterTab = nullptr;
    QWidget* afterTabWhileEditing = nullptr;
    QString stored;
    inEditor([&](TformCorrelations&) {
        QTest::keyClick(m_grid, Qt::Key_Tab);
        afterTab = QApplication::focusWidget();
        typeInCell(m_grid, 1, 2, QStringLiteral("0.3"));
        // Sent to the focused widget and not to the grid, because the cell is still being edited
        // at this point.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        afterTabWhileEditing = QApplication::focusWidget();
        stored = shown(m_grid, 1, 2);
    });

    // The ancestor check rules out a widget inside the grid, such as a cell's editor, which would
    // also differ from the grid itself.
    QVERIFY(afterTab && afterTab != m_grid && !m_grid->isAncestorOf(afterTab));
    QVERIFY(afterTabWhileEditing && afterTabWhileEditing != m_grid && !m_grid->isAncestorOf(afterTabWhileEditing));
    // Tab also has to store the text being typed before the focus moves on.
    QCOMPARE(stored, QStringLiteral("0.3"));
}

void CorrEditorTest::fillButtonsWriteTheLowerTriangle_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("cell12");    // the text of cell (1, 2) before the click
    QTest::addColumn<QString>("lower");     // pattern of every lower cell after it
    QTest::addColumn<QString>("diagonal");  // cell (2, 2) after it
    QTest::addColumn<QString>("error");

    const QString kept = QStringLiteral("1.0000");
    QTest::newRow("Set all to R12") << "btncorr12"
                                    << "0.25"
                                    << "0\\.2500" << kept << "";
    QTest::newRow("Set all to R12, empty") << "btncorr12"
                                           << ""
                                           << "0\\.0000" << kept << "";
    // Here the pattern allows r or an empty text: the typed cell keeps its r and the other cells
    // stay blank.
    QTest::newRow("Set all to R12, no number") << "btncorr12"
                                               << "r"
                                               << "r|" << kept << "'r' is not a valid floating point value";
    QTest::newRow("Set all to 0.0") << "btncorrdefault"
                                    << "0.7"
                                    << "0\\.0000" << kept << "";
    QTest::newRow("Set all to 0.5") << "Button1"
                                    << ""
                                    << "0\\.5000" << kept << "";
    // The alternative 1.0000 is needed because a random value just below 1, such as 0.99996, is
    // rounded to it at four decimals.
    QTest::newRow("Set all Randomly") << "Button2"
                                      << ""
                                      << "0\\.\\d{4}|1\\.0000" << kept << "";
    QTest::newRow("Reset all to Blank") << "Button3"
                                        << "0.7"
                                        << "" << kept << "";
}

void CorrEditorTest::fillButtonsWriteTheLowerTriangle() {
    QFETCH(QString, button);
    QFETCH(QString, cell12);
    QFETCH(QString, lower);
    QFETCH(QString, diagonal);
    QFETCH(QString, error);
    vorn::DesignState& design = m_program->design;
    passStepOne(QStringLiteral("4"));

    QStringList after;
    QString diagonalAfter;
    inEditor([&](TformCorrelations& editor) {
        // An empty text means that the cell is left untouched, not that something is typed and
        // erased.
        if (!cell12.isEmpty())
            typeInCell(m_grid, 1, 2, cell12);
        QTest::mouseClick(editor.findChild<QPushButton*>(button), Qt::LeftButton);
        after = lowerTexts(4);
        diagonalAfter = shown(m_grid, 2, 2);
    });

    // The anchors enclose the whole pattern, alternatives included, so a cell must match from
    // start to end and an empty pattern accepts blank cells alone.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(lower));
    for (const QString& text : after)
        QVERIFY2(pattern.match(text).hasMatch(), qPrintable(text));
    QCOMPARE(diagonalAfter, diagonal);
    QCOMPARE(m_program->dialogs.errors, error.isEmpty() ? QStringList() : QStringList{error});
    if (button == QLatin1String("Button2")) {
        // The matrices hold the full random values, of which the cells show four decimals.
        for (int c = 1; c < 4; ++c) {
            for (int r = c + 1; r <= 4; ++r) {
                QVERIFY(design.CorrMatrix[c][r] > 0.0 && design.CorrMatrix[c][r] < 1.0);
                // The two indices are swapped on purpose: this compares the mirrored element of
                // one matrix with the lower cell's value in the other.
                QCOMPARE(design.GenCorrMatrix[r][c], design.CorrMatrix[c][r]);
                // A stored 0.123456 is shown as 0.1235, so the stored value is rounded the same
                // way before comparing.
                QCOMPARE(shown(m_grid, c, r).toDouble(), std::round(design.CorrMatrix[c][r] * 1e4) / 1e4);
            }
        }
    }
}

void CorrEditorTest::fileMenuItemsDoNothing() {
    passStepOne(QStringLiteral("2"));

    bool stillOpen = false;
    QString cell;
    inEditor([&](TformCorrelations& editor) {
        QCOMPARE(editor.File1->title(), QStringLiteral("File"));
        QCOMPARE(editor.OpenFileofCorrelations1->text(), QStringLiteral("Open File of Correlations"));
        QCOMPARE(editor.SaveFileofCorrelations1->text(), QStringLiteral("Save File of Correlations"));
        typeInCell(m_grid, 1, 2, QStringLiteral("0.4"));
        // Finishes the cell edit first, so that the text read afterwards is the stored one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        editor.OpenFileofCorrelations1->trigger();
        editor.SaveFileofCorrelations1->trigger();
        stillOpen = editor.isVisible();
        cell = shown(m_grid, 1, 2);
    });

    QVERIFY(stillOpen);
    QCOMPARE(cell, QStringLiteral("0.4"));
    QVERIFY(m_program->dialogs.messages.isEmpty());
    QVERIFY(m_program->dialogs.errors.isEmpty());
    // The editor was closed by the reject in inEditor, so nothing has been accepted.
    QVERIFY(!m_program->design.CorrAccepted);
}

void CorrEditorTest::commaLocaleFillsAndReadsBack() {
    // A default-constructed QLocale copies the current default, which makes this the value to
    // restore.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    vorn::DesignState& design = m_program->design;
    passStepOne(QStringLiteral("2"));

    QString filled;
    inEditor([&](TformCorrelations& editor) {
        QTest::mouseClick(editor.Button1, Qt::LeftButton);
        filled = shown(m_grid, 1, 2);
        QTest::mouseClick(editor.BitBtnOK, Qt::LeftButton);
    });
    // Restored before the checks, because a failing one returns from the function and would leave
    // the German locale to later tests.
    QLocale::setDefault(saved);

    QCOMPARE(filled, QStringLiteral("0,5000"));
    // The button fills in four decimals, while OK rewrites the grid with the plain number. Both
    // use the comma, and 0.5 in the matrix shows that it was read back correctly.
    QCOMPARE(shown(m_grid, 1, 2), QStringLiteral("0,5"));
    QCOMPARE(design.CorrMatrix[1][2], 0.5);
    QVERIFY(m_program->dialogs.errors.isEmpty());
}

QTEST_MAIN(CorrEditorTest)
#include "corr_editor_test.moc"
