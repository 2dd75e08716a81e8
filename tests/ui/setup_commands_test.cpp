/*
 * Drives the Save VORN File and Open VORN File menu items through real windows, with file dialogs
 * and messages answered and recorded by the program object under test. A fixture is turned into
 * the bytes of a setup file, written to a temporary folder and opened; the tests then check boxes,
 * grids, design counts and enabled states, or save and compare bytes. Every test starts with a new
 * program and a new folder, built in init and dropped in cleanup. Most tests first bring the
 * design to step 4, because Save stays disabled until step 3 has been accepted. Values from an
 * opened file have to be accepted editor by editor before a run.
 */
#include <initializer_list>
#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "formats/setup_reader.h"
#include "setup_walk.h"
#include "string_grid.h"

namespace {

// A save-form setup file of one factor with `levels` levels and `vars` uncorrelated
// variables, each with population mean `mean` and SD 2, every cell of `cellSize`.
struct Fixture {
    // The defaults give 2 cells of 5 cases, 10 cases in all. Tests that open a second file change
    // some of these, so that the two files can be told apart.
    int vars = 3;
    int levels = 2;
    int cellSize = 5;
    // Written both as the population mean of the variables and as the mean of each variable in
    // every cell.
    QByteArray mean = "61";
    QByteArray seed = "77";
    QByteArray title = "Fixture";
};

// Follows the layout that Save writes, byte for byte: one test compares a saved file with this
// text plus an extension section. A change of order, spacing or line ending here breaks that
// comparison as well as the opening of the file.
QByteArray setupText(const Fixture& f) {
    QByteArrayList lines{"VORN Input File",
                         "===================Title for Output",
                         f.title,
                         "===================Number of Factors",
                         "1",
                         "===================Number of Variables",
                         QByteArray::number(f.vars)};
    // Six lines follow each heading, one for each column of the variable editor: the mean, the SD
    // of 2, two ones and two empty texts. An empty line still counts as a value and cannot be left
    // out.
    for (int v = 1; v <= f.vars; ++v)
        lines << "====================VAR " + QByteArray::number(v) << f.mean << "2"
              << "1"
              << "1"
              << ""
              << "";
    lines << "====================CORRELATIONS";
    // Ones on the diagonal and zeros elsewhere, each entry two spaces and four decimals. With two
    // variables the first row is "  1.0000  0.0000", the exact text that the rejected-file rows
    // search for and replace.
    for (int i = 1; i <= f.vars; ++i) {
        QByteArray row;
        for (int j = 1; j <= f.vars; ++j)
            row += i == j ? "  1.0000" : "  0.0000";
        lines << row;
    }
    // With a single factor the level counts of factors 2 and 3 stay as empty lines. Total Rows is
    // one more than the number of cells, and Total Columns adds the level and the size to the
    // variables: 2 levels and 3 variables give 3 rows and 5 columns.
    lines << "===================Number of Levels 1" << QByteArray::number(f.levels)
          << "===================Number of Levels 2"
          << ""
          << "===================Number of Levels 3"
          << ""
          << "===================Total Rows" << QByteArray::number(f.levels + 1) << "===================Total Columns"
          << QByteArray::number(f.vars + 2);
    // A cell's block is its size followed by one mean per variable, so 3 variables make four lines
    // under each heading.
    for (int c = 1; c <= f.levels; ++c) {
        lines << "====================CELL " + QByteArray::number(c) << QByteArray::number(f.cellSize);
        for (int v = 1; v <= f.vars; ++v)
            lines << f.mean;
    }
    lines << "===================Seed" << f.seed;
    // join puts separators between the lines but none after the last, so the closing line end is
    // added by hand.
    return lines.join("\r\n") + "\r\n";
}

// Returns the full path, for use as the answer to a file dialog. A failure ends the whole test
// program through qFatal, because QVERIFY leaves with a plain return, which does not fit a
// function that returns a value.
QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Counts line ends, so a last line without its CR LF would not be included.
int lineCount(const QByteArray& bytes) { return static_cast<int>(bytes.count("\r\n")); }

}  // namespace

// File > Save VORN File and File > Open VORN File, walked as a user would.
class SetupCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls initTestCase once, and init and cleanup around every row of every test. A slot
    // ending in _data fills the table for the test of the same name and must keep that name.
    void initTestCase();
    void init();
    void cleanup();

    void saveThenOpenRepeatsTheRun_data();
    void saveThenOpenRepeatsTheRun();
    void openFiresCountHandlersOnlyOnChange_data();
    void openFiresCountHandlersOnlyOnChange();
    void afterOpenStepFourWaitsForCellEditor();
    void afterOpenALineNamesWhatToAcceptNext_data();
    void afterOpenALineNamesWhatToAcceptNext();
    void rejectedFileChangesNothing_data();
    void rejectedFileChangesNothing();
    void saveReportsFileErrorInErrorBox();
    void saveRefusesWithinFactorsThatNoLongerFit();
    void exactSamplesBoxIsSavedAndFollowsTheFileOpened();
    void longTitleIsShownInPartAndWrittenWhole_data();
    void longTitleIsShownInPartAndWrittenWhole();

private:
    // Opens `fixture` and walks it to a usable step 4.
    void reachStepFour(const Fixture& fixture);
    // Everything an Open may change: box texts, own enabled and hidden flags of the
    // named controls and menu items, the grids' texts and the counts.
    [[nodiscard]] QStringList snapshot() const;

    // Held by pointer so that a test can replace the whole program halfway. References into it,
    // such as its form, do not outlive the replacement.
    std::unique_ptr<Program> m_program;
    std::unique_ptr<QTemporaryDir> m_folder;
    // The working directory at the start, which cleanup restores after every test.
    QString m_startDir;
};

void SetupCommandsTest::initTestCase() {
    // Programs and their windows are destroyed between tests; without this, the closing of the
    // last window could ask the application to quit while tests remain.
    QApplication::setQuitOnLastWindowClosed(false);
    m_startDir = QDir::currentPath();
}

void SetupCommandsTest::init() {
    m_program = std::make_unique<Program>();
    m_program->windows.showMainWindow();
    // The window has to be active before it can hold the keyboard focus for typed text.
    QVERIFY(QTest::qWaitForWindowActive(&m_program->form.window));
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

// The order matters: the windows go first, then the process leaves the temporary folder in case a
// run made it current, and the folder is deleted last. Some systems refuse to remove a directory
// that is in use as the current one.
void SetupCommandsTest::cleanup() {
    m_program.reset();
    QDir::setCurrent(m_startDir);
    m_folder.reset();
}

// A failed check in here returns from this function alone, so callers must test
// currentTestFailed() afterwards and return themselves. The file stays in the folder as start.TXT,
// which a test may open again.
void SetupCommandsTest::reachStepFour(const Fixture& fixture) {
    openThroughMenu(*m_program, writeFile(*m_folder, QStringLiteral("start.TXT"), setupText(fixture)));
    QVERIFY(m_program->dialogs.errors.isEmpty());
    acceptOpenedDesign(m_program->form);
}

// Builds one line of text per item in a fixed order, so that two snapshots can be compared as
// lists and a difference points at the item. A named widget that appears or disappears between
// them shows up too.
QStringList SetupCommandsTest::snapshot() const {
    const MainWindowControls& form = m_program->form;
    QStringList state;
    for (const QLineEdit* box : form.window.designBoxes())
        state << box->objectName() + " = " + box->text();
    // Unnamed widgets are left out, as are the line edits, whose texts were taken above.
    for (const QWidget* widget : form.window.findChildren<QWidget*>()) {
        if (!widget->objectName().isEmpty() && !widget->inherits("QLineEdit"))
            state << widget->objectName() + (ownEnabled(widget) ? " on" : " off") +
                         (widget->isHidden() ? " hidden" : "");
    }
    for (const QAction* item : {form.SaveVORNFile1, form.OpenVORNFile1})
        state << item->objectName() + (item->isEnabled() ? " on" : " off");
    const StringGrid* grids[] = {m_program->windows.formVarInfo.StringGrid1,
                                 m_program->windows.formCorrelations.StringGrid1,
                                 m_program->windows.formCellSetup.StringGrid1};
    // Takes the first 8 rows and columns of each grid, which covers the designs used here: the
    // largest has 3 variables and 3 cells.
    for (const StringGrid* grid : grids)
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column)
                state << QStringLiteral("%1(%2,%3) = %4")
                             .arg(grid->parentWidget()->window()->objectName())
                             .arg(column)
                             .arg(row)
                             .arg(grid->cellText(column, row));
    const vorn::DesignState& design = m_program->design;
    // One entry above the diagonal, at [1][2], stands for each correlation matrix.
    state << QStringLiteral("counts %1 %2 %3 %4 r12 %5 gen %6")
                 .arg(design.NumFactors)
                 .arg(design.NumVars)
                 .arg(design.TotalRows)
                 .arg(design.TotalColumns)
                 .arg(design.CorrMatrix[1][2])
                 .arg(design.GenCorrMatrix[1][2]);
    return state;
}

// Save at step 3, then Open, accept the editors and run with the restored seed: the
// three files equal those of the run before the save. Once in the same windows after
// Reset, once in windows that never saw the design.
void SetupCommandsTest::saveThenOpenRepeatsTheRun_data() {
    QTest::addColumn<bool>("freshWindows");
    QTest::newRow("after Reset") << false;
    QTest::newRow("fresh windows") << true;
}

void SetupCommandsTest::saveThenOpenRepeatsTheRun() {
    QFETCH(bool, freshWindows);
    // These two references belong to the program that exists now and become invalid if the
    // fresh-windows row replaces it below.
    const MainWindowControls& form = m_program->form;
    WindowTexts& texts = m_program->windows.texts;

    typeInto(form.txtTitle, QStringLiteral("Round trip"));
    typeInto(form.txt_fac, QStringLiteral("2"));
    typeInto(form.txt_var, QStringLiteral("3"));
    QTest::mouseClick(form.ok_step1, Qt::LeftButton);

    // One row per variable, holding the texts of editor columns 1 to 6. The empty texts check that
    // blanks survive the round trip too.
    const char* variables[3][6] = {
        {"50", "10", "0.9", "1", "20", ""}, {"100", "15", "1", "0", "", ""}, {"3.5", "0.8", "0.8", "2", "1", "5"}};
    acceptEditorOf(form.btnVarInfo, [&] {
        for (int v = 1; v <= 3; ++v)
            for (int column = 1; column <= 6; ++column)
                texts.SetCellText(vorn::Grid::VarInfo, column, v, variables[v - 1][column - 1]);
    });
    // A check that fails inside a helper leaves the helper but not this test, so the test has to
    // stop here itself.
    if (QTest::currentTestFailed())
        return;
    acceptEditorOf(form.btnCorrs, [&] {
        // The column comes before the row: column 2 of row 3 receives -0.3, which is looked up
        // after the Open as GenCorrMatrix[3][2]. The mirrored cells are not typed.
        texts.SetCellText(vorn::Grid::Correlations, 1, 2, "0.5");
        texts.SetCellText(vorn::Grid::Correlations, 1, 3, "0.25");
        texts.SetCellText(vorn::Grid::Correlations, 2, 3, "-0.3");
    });
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(form.ok_step2, Qt::LeftButton);
    typeInto(form.txt_l1, QStringLiteral("2"));
    typeInto(form.txt_l2, QStringLiteral("2"));
    acceptEditorOf(form.btnCellMeans, [&] {
        // Columns: the two factors' levels, the size, the three means.
        const char* cells[4][4] = {
            {"7", "51", "98", ""}, {"9", "47.5", "104", "3.1"}, {"11", "", "100", "4"}, {"13", "55", "", "2.25"}};
        // With two factors, columns 0 and 1 hold the levels, so the size is in column 2 and the
        // means are in columns 3 to 5. Some means are left blank on purpose.
        for (int cell = 1; cell <= 4; ++cell)
            for (int k = 0; k < 4; ++k)
                texts.SetCellText(vorn::Grid::CellSetup, 2 + k, cell, cells[cell - 1][k]);
    });
    if (QTest::currentTestFailed())
        return;
    // The cell sizes 7, 9, 11 and 13 add up to 40, and the total is already known once the editor
    // is accepted, before step 3's OK.
    QCOMPARE(m_program->design.TotalCases, 40);
    QVERIFY(!form.SaveVORNFile1->isEnabled());
    QTest::mouseClick(form.ok_step3, Qt::LeftButton);
    QVERIFY(form.SaveVORNFile1->isEnabled());
    typeInto(form.txtseed, QStringLiteral("8080"));

    // Both runs write files of the same names, so each gets a folder of its own and the first
    // results survive for the comparison.
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("first")));
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("second")));
    runInFolder(form, m_folder->filePath(QStringLiteral("first")));
    QVERIFY2(m_program->dialogs.errors.isEmpty(), qPrintable(m_program->dialogs.errors.join('\n')));

    const QString saved = m_folder->filePath(QStringLiteral("round.TXT"));
    // The path the file dialog will hand back; an empty list acts as a cancelled dialog. The
    // recorded requests are cleared so that the count below belongs to this Save.
    m_program->dialogs.fileAnswers = QStringList{saved};
    m_program->dialogs.fileRequests.clear();
    form.SaveVORNFile1->trigger();
    QCOMPARE(m_program->dialogs.fileRequests.size(), 1);
    QCOMPARE(m_program->dialogs.fileRequests[0].filter, QStringLiteral("Text Files (*.TXT)"));
    QCOMPARE(m_program->dialogs.fileRequests[0].initialName, QStringLiteral("VORN_INPUT"));
    QCOMPARE(m_program->dialogs.fileRequests[0].defaultSuffix, QStringLiteral("TXT"));
    QCOMPARE(QString::fromStdString(m_program->design.SaveFileName), saved);
    const QByteArray savedBytes = fileBytes(saved);
    QVERIFY(savedBytes.startsWith("VORN Input File\r\n===================Title for Output\r\n"));
    // The seed is the last section here: with no extra setting switched on, no extension section
    // follows it.
    QVERIFY(savedBytes.endsWith("===================Seed\r\n8080\r\n"));

    if (freshWindows) {
        // The new program is built before the old one is destroyed, so the two exist together for
        // a moment. After this line `form` and `texts` must not be used.
        m_program = std::make_unique<Program>();
        m_program->windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_program->form.window));
    } else {
        form.Reset1->trigger();
        QVERIFY(!form.SaveVORNFile1->isEnabled());
    }
    // Fetched anew, since in the fresh-windows row the controls belong to another program.
    const MainWindowControls& again = m_program->form;
    // After Reset the program still holds the records of the Save; cleared, the checks below see
    // the Open alone.
    m_program->dialogs.fileRequests.clear();
    m_program->dialogs.messages.clear();
    openThroughMenu(*m_program, saved);
    QVERIFY2(m_program->dialogs.errors.isEmpty(), qPrintable(m_program->dialogs.errors.join('\n')));
    QVERIFY(m_program->dialogs.messages.isEmpty());
    QCOMPARE(m_program->dialogs.fileRequests.size(), 1);
    QCOMPARE(m_program->dialogs.fileRequests[0].filter, QStringLiteral("Text Files (*.TXT)"));
    // Open suggests no name, whereas Save suggests VORN_INPUT.
    QCOMPARE(m_program->dialogs.fileRequests[0].initialName, QString());
    QCOMPARE(m_program->dialogs.fileRequests[0].defaultSuffix, QStringLiteral("TXT"));

    QCOMPARE(again.txtTitle->text(), QStringLiteral("Round trip"));
    QCOMPARE(again.txt_fac->text(), QStringLiteral("2"));
    QCOMPARE(again.txt_var->text(), QStringLiteral("3"));
    QCOMPARE(again.txt_l1->text(), QStringLiteral("2"));
    QCOMPARE(again.txt_l2->text(), QStringLiteral("2"));
    QCOMPARE(again.txtseed->text(), QStringLiteral("8080"));
    QVERIFY(ownEnabled(again.btnSaveData));
    const StringGrid* corrGrid = m_program->windows.formCorrelations.StringGrid1;
    QCOMPARE(corrGrid->cellText(1, 2), QStringLiteral("0.5"));
    QCOMPARE(corrGrid->cellText(2, 3), QStringLiteral("-0.3"));
    QCOMPARE(m_program->design.GenCorrMatrix[3][2], -0.3);

    acceptOpenedDesign(again);
    if (QTest::currentTestFailed())
        return;
    runInFolder(again, m_folder->filePath(QStringLiteral("second")));
    QVERIFY2(m_program->dialogs.errors.isEmpty(), qPrintable(m_program->dialogs.errors.join('\n')));

    // Whole files are compared as bytes, so a seed, mean or correlation restored even slightly
    // differently would show in the results.
    for (const QString& name : runFileNames()) {
        const QByteArray first = fileBytes(m_folder->filePath(QStringLiteral("first/") + name));
        QCOMPARE(fileBytes(m_folder->filePath(QStringLiteral("second/") + name)), first);
    }
    // One line for each of the 40 cases and one more. This also rules out two equal but empty
    // files.
    QCOMPARE(lineCount(fileBytes(m_folder->filePath(QStringLiteral("second/VORN.TXT")))), 41);
}

// A file for the counts the boxes already show sets no box anew, so neither count's
// text-changed handler runs; a different count fires its own handler once. Either way
// step 1 runs and the grids are filled.
void SetupCommandsTest::openFiresCountHandlersOnlyOnChange_data() {
    QTest::addColumn<int>("fileVars");
    QTest::addColumn<int>("varChanges");
    QTest::newRow("same counts") << 3 << 0;
    QTest::newRow("other variables") << 2 << 1;
}

void SetupCommandsTest::openFiresCountHandlersOnlyOnChange() {
    QFETCH(int, fileVars);
    QFETCH(int, varChanges);
    const MainWindowControls& form = m_program->form;
    typeInto(form.txt_fac, QStringLiteral("1"));
    typeInto(form.txt_var, QStringLiteral("3"));
    QTest::mouseClick(form.ok_step1, Qt::LeftButton);

    // The spies are attached after the typing above, so they count only the changes made by the
    // Open. Both files have one factor, hence no factor change in either row.
    QSignalSpy factorChanges(form.txt_fac, &QLineEdit::textChanged);
    QSignalSpy variableChanges(form.txt_var, &QLineEdit::textChanged);
    Fixture fixture;
    fixture.vars = fileVars;
    openThroughMenu(*m_program, writeFile(*m_folder, QStringLiteral("counts.TXT"), setupText(fixture)));

    QVERIFY(m_program->dialogs.errors.isEmpty());
    QCOMPARE(factorChanges.count(), 0);
    QCOMPARE(variableChanges.count(), varChanges);
    QCOMPARE(m_program->design.NumVars, fileVars);
    QVERIFY(ownEnabled(form.box_step2));
    // Column 1 holds the mean, read in the row of the file's last variable: row 3 or row 2.
    QCOMPARE(m_program->windows.texts.CellText(vorn::Grid::VarInfo, 1, fileVars), std::string("61"));
    // With one factor the level is in column 0 and the size in column 1; row 2 is the second cell.
    QCOMPARE(m_program->windows.texts.CellText(vorn::Grid::CellSetup, 1, 2), std::string("5"));
}

// A file whose counts and level text equal what the boxes show fires no handler, but
// it brings other cell sizes: until the cell editor has been accepted again, step 3's
// OK and step 4 stay shut, and a cancelled editor does not open them.
void SetupCommandsTest::afterOpenStepFourWaitsForCellEditor() {
    Fixture first;
    first.cellSize = 4;
    reachStepFour(first);
    if (QTest::currentTestFailed())
        return;
    const MainWindowControls& form = m_program->form;
    // Two cells of 4 cases each.
    QCOMPARE(m_program->design.TotalCases, 8);

    Fixture second;
    second.cellSize = 6;
    openThroughMenu(*m_program, writeFile(*m_folder, QStringLiteral("second.TXT"), setupText(second)));
    QVERIFY(m_program->dialogs.errors.isEmpty());
    for (const QWidget* shut : std::initializer_list<const QWidget*>{form.ok_step3, form.lbl_step3, form.box_step4,
                                                                     form.ok_step4, form.btn_random})
        QVERIFY2(!ownEnabled(shut), qPrintable(shut->objectName()));
    QVERIFY(ownEnabled(form.btnSaveData));
    QVERIFY(form.btnCellMeans->isEnabled());

    // Must be set up before the click: the editor is modal, and the click does not return until it
    // has been closed.
    onNextModal([](QWidget* modal) {
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("BitBtnCancel")), Qt::LeftButton);
    });
    QTest::mouseClick(form.btnCellMeans, Qt::LeftButton);
    QVERIFY(!form.ok_step3->isEnabled());
    QVERIFY(!form.ok_step4->isEnabled());

    // Cancel emptied the sizes; the file's texts are typed in again, as a user would.
    acceptEditorOf(form.btnCellMeans, [this] {
        for (int cell = 1; cell <= 2; ++cell)
            m_program->windows.texts.SetCellText(vorn::Grid::CellSetup, 1, cell, "6");
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY(form.ok_step3->isEnabled());
    QTest::mouseClick(form.ok_step3, Qt::LeftButton);
    runInFolder(form, m_folder->path());
    QVERIFY2(m_program->dialogs.errors.isEmpty(), qPrintable(m_program->dialogs.errors.join('\n')));
    // Two cells of 6 cases and one more line. The 8 cases of the first file would give 9 lines.
    QCOMPARE(lineCount(fileBytes(m_folder->filePath(QStringLiteral("VORN.TXT")))), 1 + 12);
}

// A file that is not a setup file shows the plain message; one that cannot be taken
// shows the error box naming it. Neither changes a box, a grid, a state or a count.
void SetupCommandsTest::afterOpenALineNamesWhatToAcceptNext_data() {
    QTest::addColumn<int>("vars");
    QTest::newRow("three variables") << 3;
    QTest::newRow("one variable, no correlations") << 1;
}

// Each editor and step must be accepted again before a run uses the file's values: a
// line below the steps says so and names the next one, until step 3's OK.
void SetupCommandsTest::afterOpenALineNamesWhatToAcceptNext() {
    QFETCH(int, vars);
    const MainWindowControls& form = m_program->form;
    auto* line = form.window.findChild<QLabel*>(QStringLiteral("lbl_afterOpen"));
    QVERIFY(line);
    // Taken while the line is hidden; the window must return to exactly this size once the line
    // goes away.
    const QSize closed = form.window.size();
    QVERIFY(!line->isVisible());
    Fixture fixture;
    fixture.vars = vars;
    const QString path = writeFile(*m_folder, QStringLiteral("exercise.TXT"), setupText(fixture));
    const QString start =
        QStringLiteral("Setup file opened: accept each editor and step again to use its values. Next: ");
    // Checks the text and also the layout: the line must lie inside its parent, and its text,
    // measured in its own font, must fit the width so that nothing is cut off.
    const auto expectNext = [&](const QString& next) {
        QVERIFY2(line->isVisible(), qPrintable(next));
        QCOMPARE(line->text(), start + next);
        // The steps keep their place and size; the window grows by the line.
        QCOMPARE(form.window.centralWidget()->size(), QSize(778, 487));
        QVERIFY(form.window.height() > closed.height());
        QVERIFY(line->geometry().right() <= line->parentWidget()->width());
        QVERIFY2(
            line->fontMetrics().horizontalAdvance(line->text()) <= line->width(),
            qPrintable(
                QStringLiteral("%1 > %2").arg(line->fontMetrics().horizontalAdvance(line->text())).arg(line->width())));
    };

    openThroughMenu(*m_program, path);
    expectNext(QStringLiteral("OK in Change Variable Parameters."));
    // A Cancel accepts nothing.
    onNextModal([](QWidget* editor) { static_cast<QDialog*>(editor)->reject(); });
    QTest::mouseClick(form.btnVarInfo, Qt::LeftButton);
    expectNext(QStringLiteral("OK in Change Variable Parameters."));
    acceptEditorOf(form.btnVarInfo);
    // A single variable has no correlations to accept, so the line goes straight on to step 2.
    if (vars > 1) {
        expectNext(QStringLiteral("OK in Change Correlations."));
        acceptEditorOf(form.btnCorrs);
    }
    expectNext(QStringLiteral("step 2's OK."));
    QTest::mouseClick(form.ok_step2, Qt::LeftButton);
    expectNext(QStringLiteral("OK in Setup Cell Settings and Sample Sizes."));
    acceptEditorOf(form.btnCellMeans);
    expectNext(QStringLiteral("step 3's OK."));
    QTest::mouseClick(form.ok_step3, Qt::LeftButton);
    QVERIFY(!line->isVisible());
    QCOMPARE(form.window.size(), closed);

    // Reset ends it too.
    openThroughMenu(*m_program, path);
    QVERIFY(line->isVisible());
    form.Reset1->trigger();
    QVERIFY(!line->isVisible());
    QCOMPARE(form.window.size(), closed);
}

void SetupCommandsTest::rejectedFileChangesNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("notSetupFile");
    QTest::addColumn<QString>("errorPart");

    // Differs from the design already open, which has 3 variables, 2 levels and mean 61. Any part
    // of a rejected file that got through would therefore change the snapshot.
    Fixture other;
    other.vars = 2;
    other.levels = 3;
    other.mean = "12";
    const QByteArray valid = setupText(other);
    QByteArray word = valid;
    word.replace("  1.0000  0.0000\r\n", "  1.0000  zero\r\n");
    // The signature "VORN Input File" is 15 bytes and its line end 2, so mid(17) keeps everything
    // after the first line.
    QTest::newRow("lower-case signature") << QByteArray("vorn Input File\r\n") + valid.mid(17) << true << QString();
    QTest::newRow("empty first line") << QByteArray("\r\n") + valid << true << QString();
    QTest::newRow("word for a correlation") << word << false << QStringLiteral("Invalid numeric input");
    QTest::newRow("cut before the seed") << valid.left(valid.indexOf("===================Seed")) << false
                                         << QStringLiteral("other.TXT");
    // Three levels make 4 rows in the valid text; 999 contradicts the number of cells.
    QByteArray rows = valid;
    rows.replace("Total Rows\r\n4\r\n", "Total Rows\r\n999\r\n");
    QTest::newRow("oversized Total Rows") << rows << false << QStringLiteral("other.TXT");
    // Empty bytes tell the test to write no file and open a path that does not exist.
    QTest::newRow("missing file") << QByteArray() << false << QStringLiteral("Cannot open file");
}

// Takes a snapshot at step 4, opens a file that must be refused, and expects the same snapshot
// afterwards. The refusal must appear either as a message or as an error, and not as both.
void SetupCommandsTest::rejectedFileChangesNothing() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, notSetupFile);
    QFETCH(QString, errorPart);
    reachStepFour(Fixture{});
    if (QTest::currentTestFailed())
        return;
    // Both fixtures carry the seed 77, so a different one is typed in; otherwise a seed taken over
    // from the rejected file would look unchanged.
    typeInto(m_program->form.txtseed, QStringLiteral("5"));
    const QStringList before = snapshot();

    const QString path = bytes.isEmpty() ? m_folder->filePath(QStringLiteral("absent.TXT"))
                                         : writeFile(*m_folder, QStringLiteral("other.TXT"), bytes);
    openThroughMenu(*m_program, path);

    if (notSetupFile) {
        QCOMPARE(m_program->dialogs.messages, QStringList{QString::fromUtf8(vorn::kNotSetupFileMessage)});
        QVERIFY(m_program->dialogs.errors.isEmpty());
    } else {
        QVERIFY(m_program->dialogs.messages.isEmpty());
        QCOMPARE(m_program->dialogs.errors.size(), 1);
        QVERIFY2(m_program->dialogs.errors[0].contains(errorPart), qPrintable(m_program->dialogs.errors[0]));
    }
    QCOMPARE(snapshot(), before);
}

void SetupCommandsTest::saveReportsFileErrorInErrorBox() {
    reachStepFour(Fixture{});
    if (QTest::currentTestFailed())
        return;
    // The folder "absent" is not created, so the file inside it cannot be either.
    m_program->dialogs.fileAnswers = QStringList{m_folder->filePath(QStringLiteral("absent/saved.TXT"))};
    m_program->form.SaveVORNFile1->trigger();
    QCOMPARE(m_program->dialogs.errors.size(), 1);
    QVERIFY2(m_program->dialogs.errors[0].startsWith(QStringLiteral("Cannot create file")),
             qPrintable(m_program->dialogs.errors[0]));

    m_program->dialogs.fileAnswers.clear();  // the dialog cancelled: nothing written
    m_program->form.SaveVORNFile1->trigger();
    // Still the one error from the first attempt: a cancelled dialog adds none.
    QCOMPARE(m_program->dialogs.errors.size(), 1);
}

// Within factors kept from before step 1 changed the variables would be saved into a
// file that does not open again: Save refuses them before asking for a file name.
void SetupCommandsTest::saveRefusesWithinFactorsThatNoLongerFit() {
    reachStepFour(Fixture{});
    if (QTest::currentTestFailed())
        return;
    // Set directly in the design. Levels of 2 and 4 need 2 x 4 = 8 variables, while the fixture
    // has 3.
    m_program->design.Extensions.within.factors = {{"", 2, {}}, {"", 4, {}}};
    QVERIFY(m_program->design.NumVars != 8);
    const QString path = m_folder->filePath(QStringLiteral("saved.TXT"));
    m_program->dialogs.fileAnswers = QStringList{path};
    m_program->dialogs.fileRequests.clear();
    m_program->form.SaveVORNFile1->trigger();
    // Either kind of box is accepted, as long as exactly one is shown.
    const QStringList shown = m_program->dialogs.errors + m_program->dialogs.messages;
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(QStringLiteral("2 x 4 levels need 8 variables")), qPrintable(shown[0]));
    QVERIFY(m_program->dialogs.fileRequests.isEmpty());
    QVERIFY(!QFileInfo::exists(path));
}

// Step 2's Exact samples box: clicked, the saved file carries the setting; an Open sets
// the box as the file has it.
void SetupCommandsTest::exactSamplesBoxIsSavedAndFollowsTheFileOpened() {
    reachStepFour(Fixture{});
    if (QTest::currentTestFailed())
        return;
    auto* box = m_program->form.window.findChild<QCheckBox*>(QStringLiteral("chkExact"));
    QVERIFY(box && !box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    const QString saved = m_folder->filePath(QStringLiteral("exact.TXT"));
    m_program->dialogs.fileAnswers = QStringList{saved};
    m_program->form.SaveVORNFile1->trigger();
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The setting is appended as a section after the seed, and everything before it equals the
    // fixture's own text.
    QCOMPARE(file.readAll(), setupText(Fixture{}) + "[VORN extensions 1]\r\nexact samples = yes\r\n");

    // start.TXT has no extension section, so opening it must clear the box rather than leave the
    // last state. The saved file then sets it again.
    openThroughMenu(*m_program, m_folder->filePath(QStringLiteral("start.TXT")));
    QVERIFY(!box->isChecked());
    openThroughMenu(*m_program, saved);
    QVERIFY(m_program->dialogs.errors.isEmpty());
    QVERIFY(box->isChecked());
}

// A title too long for a box shows only its beginning, so that the box's layout costs
// little whatever the file holds, and the Save command and a run write it whole; one
// of normal length is shown whole.
void SetupCommandsTest::longTitleIsShownInPartAndWrittenWhole_data() {
    // The limit counts bytes of the title, as the last row shows: its limit - 1 letters are
    // followed by a two-byte character that would straddle the cut, so the box shows the letters
    // and the ellipsis.
    constexpr auto limit = static_cast<qsizetype>(WindowTexts::kLongestShownBoxText);
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QString>("shown");
    const QByteArray full(limit, 'a');
    QTest::newRow("at the limit") << full << QString::fromLatin1(full);
    QTest::newRow("a megabyte beyond it")
        << full + QByteArray(1 << 20, 'b') << QString::fromLatin1(full) + QChar(0x2026);
    // "é" is two bytes: cut before it, not inside it.
    QTest::newRow("a character across the cut") << QByteArray(limit - 1, 'a') + QByteArray("\xc3\xa9").repeated(8)
                                                << QString::fromLatin1(QByteArray(limit - 1, 'a')) + QChar(0x2026);
}

void SetupCommandsTest::longTitleIsShownInPartAndWrittenWhole() {
    QFETCH(QByteArray, title);
    QFETCH(QString, shown);
    Fixture fixture;
    fixture.title = title;
    reachStepFour(fixture);
    if (QTest::currentTestFailed())
        return;
    const MainWindowControls& form = m_program->form;
    QCOMPARE(form.txtTitle->text(), shown);

    const QString saved = m_folder->filePath(QStringLiteral("saved.TXT"));
    m_program->dialogs.fileAnswers = QStringList{saved};
    form.SaveVORNFile1->trigger();
    QVERIFY2(m_program->dialogs.errors.isEmpty(), qPrintable(m_program->dialogs.errors.join('\n')));
    // The title is the third line, after the signature and the heading. Splitting at the line feed
    // leaves the carriage return on the end of it.
    QCOMPARE(fileBytes(saved).split('\n').at(2), title + "\r");

    runInFolder(form, m_folder->path());
    QVERIFY2(m_program->dialogs.errors.isEmpty(), qPrintable(m_program->dialogs.errors.join('\n')));
    QVERIFY(fileBytes(m_folder->filePath(QStringLiteral("VORN_INFO.TXT"))).startsWith(title + "\r\n"));
}

// Supplies main() with a QApplication, which the widgets need. The class is declared in a source
// file rather than a header, so its moc output is included below; without it the class would not
// link.
QTEST_MAIN(SetupCommandsTest)
#include "setup_commands_test.moc"
