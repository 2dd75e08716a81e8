/*
 * Walks the wizard with real clicks and key presses up to a generated data file, and compares that
 * file byte for byte with one made by calling the step functions directly. A Walk holds the typed
 * texts for both routes, and coreDataFile replays them in the wizard's order. Editors are modal,
 * so their input is a callback queued before the click that opens them. Further tests cover the
 * limit of 3000 cases, the editors' size and position, and whether their texts fit. Each test has
 * its own Program and temporary folder.
 */
#include <functional>
#include <memory>
#include <string>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include "cell_setup_editor.h"
#include "corr_editor.h"
#include "design/about_texts.h"
#include "design/design_texts.h"
#include "editor_test_support.h"
#include "var_info_editor.h"
#include "wizard/cell_setup_logic.h"
#include "wizard/corr_logic.h"
#include "wizard/run.h"
#include "wizard/var_info_logic.h"
#include "wizard/wizard_logic.h"

namespace {

// A cell text typed into an editor: column, row, text.
struct CellText {
    // Row 0 and column 0 hold headings, so typed cells start at 1.
    int column;
    int row;
    QString text;
};

// A design as the user enters it, in the order of the wizard.
struct Walk {
    QString factors;
    QString variables;
    QList<CellText> varInfo;
    QList<CellText> correlations;
    // One text per factor, at most three: coreDataFile maps them by index onto the three level
    // boxes.
    QStringList levels;
    QList<CellText> cells;
    QString seed;
};

// Collects the errors of a run made without windows, so that coreDataFile can put them into its
// result; progress messages are dropped.
class RecordingHost final : public vorn::RunHost {
public:
    void ShowRunMessage(const std::string&) override {}
    void ShowError(const std::string& text) override { errors.append(QString::fromStdString(text)); }
    QStringList errors;
};

// Opened without text mode, so the "\r\n" line ends stay as written and the tests can check them.
// A file that cannot be opened reads as empty.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every caption of `editor` and every heading of its grid shows whole.
void checkTextsFit(const QDialog* editor) {
    // A wrapped label's height depends on its width, so it is measured at the width it has now; a
    // label on one line must also fit in width. A failed check returns from this function alone,
    // and the calling callback goes on to close its editor.
    for (const QLabel* label : editor->findChildren<QLabel*>()) {
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        QVERIFY2(needed <= label->height(),
                 qPrintable(QStringLiteral("%1 needs %2").arg(label->objectName()).arg(needed)));
        if (!label->wordWrap())
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->objectName()));
    }
    for (const QPushButton* button : editor->findChildren<QPushButton*>()) {
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        // The '&' marks the shortcut letter and is not drawn, so it must not count towards the
        // width.
        const int text = button->fontMetrics().horizontalAdvance(QString(button->text()).remove('&'));
        // The icon and the text share one line. With a 16 pixel icon and 60 pixels of text the
        // button must be at least 16 + 4 + 60 + 8 = 88 wide.
        QVERIFY2(icon + text + 8 <= button->width(), qPrintable(button->objectName()));
        QVERIFY2(button->fontMetrics().height() + 6 <= button->height(), qPrintable(button->objectName()));
    }
    for (const QGroupBox* box : editor->findChildren<QGroupBox*>())
        QVERIFY(box->fontMetrics().horizontalAdvance(box->title()) + 16 <= box->width());

    const auto* grid = editor->findChild<StringGrid*>(QStringLiteral("StringGrid1"));
    // Qt's item delegate keeps the focus frame margin plus one pixel free on both sides of a
    // cell's text, hence twice that sum.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    for (int column = 0; column < grid->columnCount(); ++column) {
        // Column 0 is read row by row, the other columns in row 0 alone. With 7 rows, column 0
        // gives rows 0 to 6, while column 1 steps from 0 to 7 and the loop ends.
        for (int row = 0; row < grid->rowCount(); row += (column == 0 ? 1 : grid->rowCount())) {
            const QString text = shown(grid, column, row);
            QVERIFY2(grid->fontMetrics().horizontalAdvance(text) + margins <= grid->columnWidth(column),
                     qPrintable(text));
        }
    }
}

}  // namespace

// Whole walks through the main window and its three editors to a generated data set,
// each checked against the same design run through the core alone, and the editors'
// common frame.
class WizardWalkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void twoByThreeWalkWithCellMeansMatchesTheCore();
    void stepTwoEditorsFillButtonsWalkMatchesTheCore();
    void runNeverUsesSizesOfAnotherLayoutOrAbove3000();
    void editorsOpenAtTheirSizeCentredOverTheMainWindow_data();
    void editorsOpenAtTheirSizeCentredOverTheMainWindow();
    void editorsShowEveryCaptionAndHeadingWhole();

private:
    void passStepOne(const QString& factors, const QString& variables);
    // Opens the editor behind `opener`, runs `body` in it, and makes sure it closes.
    void inEditor(QPushButton* opener, const QString& name, const std::function<void(QDialog*)>& body);
    void typeCells(StringGrid* grid, const QList<CellText>& cells);
    // Step 4: seed, file name in the temporary folder, OK. Returns the data file's path.
    QString generate(const QString& seed, const QString& fileName);
    // The data file of `walk` run through the core alone, with `fill` standing in for
    // the fill buttons the window walk used (applied after the typed texts).
    QByteArray coreDataFile(const Walk& walk,
                            const std::function<void(vorn::DesignState&, vorn::DesignTexts&, vorn::Grid)>& fill = {});

    std::unique_ptr<Program> m_program;
    std::unique_ptr<QTemporaryDir> m_folder;
    // The working directory as it was before the first test; cleanup() goes back to it.
    QString m_startDir;
};

void WizardWalkTest::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    m_startDir = QDir::currentPath();
}

void WizardWalkTest::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_program = std::make_unique<Program>();
    m_program->windows.showMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_program->form.window));
}

// The order matters: the program goes first, then the process leaves whatever directory the test
// ended in, and the folder is deleted last. Some systems refuse to delete a directory that is
// still the current one.
void WizardWalkTest::cleanup() {
    m_program.reset();
    QDir::setCurrent(m_startDir);
    m_folder.reset();
}

void WizardWalkTest::passStepOne(const QString& factors, const QString& variables) {
    typeInto(m_program->form.txt_fac, factors);
    typeInto(m_program->form.txt_var, variables);
    QTest::mouseClick(m_program->form.ok_step1, Qt::LeftButton);
}

// The click returns once the editor has closed, so `body` has to be queued before it.
void WizardWalkTest::inEditor(QPushButton* opener, const QString& name, const std::function<void(QDialog*)>& body) {
    vorn::DesignState& design = m_program->design;
    whenShown(name, [body, &design](QDialog* editor) {
        body(editor);
        // A check that fails in `body` returns early and leaves the editor open, and the opening
        // click would then wait for good. The two fields are reset before reject() because, as
        // runNeverUsesSizesOfAnotherLayoutOrAbove3000 shows, the cell editor stays open on
        // unreadable text and comes back when the total is too large.
        if (editor->isVisible()) {
            QWARN("the editor was left open");
            design.InputInvalid = false;
            design.TotalCases = 0;
            editor->reject();
        }
    });
    QTest::mouseClick(opener, Qt::LeftButton);
}

// On return the last text may still be in its open cell; the caller's next Enter or button click
// ends that edit.
void WizardWalkTest::typeCells(StringGrid* grid, const QList<CellText>& cells) {
    for (const CellText& cell : cells)
        typeInCell(grid, cell.column, cell.row, cell.text);
}

QString WizardWalkTest::generate(const QString& seed, const QString& fileName) {
    const MainWindowControls& form = m_program->form;
    typeInto(form.txtseed, seed);
    const QString path = m_folder->filePath(fileName);
    // The answer must be in place before btnSaveData is clicked, since the fake takes it during
    // the click and cancels when there is none. Assigning the list also drops answers left from
    // before.
    m_program->dialogs.fileAnswers = QStringList{path};
    QTest::mouseClick(form.btnSaveData, Qt::LeftButton);
    QTest::mouseClick(form.ok_step4, Qt::LeftButton);
    // The path comes back whether or not the run succeeded; callers look at the recorded errors or
    // at the file's content.
    return path;
}

// Follows the wizard's order: step 1, variables, correlations, cells, run. A refusal at any step
// is returned as a short text in place of the file, so the caller's QCOMPARE fails and prints
// which step it was.
QByteArray WizardWalkTest::coreDataFile(
    const Walk& walk, const std::function<void(vorn::DesignState&, vorn::DesignTexts&, vorn::Grid)>& fill) {
    auto design = std::make_unique<vorn::DesignState>();
    vorn::MemoryDesignTexts texts;
    const auto setCells = [&texts](vorn::Grid grid, const QList<CellText>& cells) {
        for (const CellText& cell : cells)
            texts.SetCellText(grid, cell.column, cell.row, cell.text.toStdString());
    };
    texts.SetBoxText(vorn::Box::Factors, walk.factors.toStdString());
    texts.SetBoxText(vorn::Box::Variables, walk.variables.toStdString());
    const vorn::Box levelBoxes[] = {vorn::Box::Level1, vorn::Box::Level2, vorn::Box::Level3};
    for (int f = 0; f < walk.levels.size(); ++f)
        texts.SetBoxText(levelBoxes[f], walk.levels[f].toStdString());
    texts.SetBoxText(vorn::Box::Seed, walk.seed.toStdString());

    if (!vorn::ApplyStep1(*design, texts).Passed())
        return "step 1 failed";
    // Each grid is prepared before the walk's texts are set, just as the user types into an editor
    // that has already opened.
    vorn::PrepareVarInfoGrid(*design, texts);
    setCells(vorn::Grid::VarInfo, walk.varInfo);
    // `fill` comes after the typed texts because it may build on them: VarInfoCopyAllRow1 needs
    // row 1 to be complete.
    if (fill)
        fill(*design, texts, vorn::Grid::VarInfo);
    // Two kinds of refusal count: lines meant for an information box, and a text that could not be
    // converted.
    if (const auto ok = vorn::VarInfoOk(*design, texts); !ok.info_lines.empty() || !ok.conversion.Ok())
        return "variables rejected";
    // A single variable has nothing to correlate with, so this editor is left out, as in the
    // window walk with one variable.
    if (design->NumVars > 1) {
        vorn::PrepareCorrGrid(*design, texts);
        setCells(vorn::Grid::Correlations, walk.correlations);
        if (fill)
            fill(*design, texts, vorn::Grid::Correlations);
        if (const auto ok = vorn::CorrOk(*design, texts); !ok.conversion.Ok())
            return "correlations rejected";
    }
    // This step takes in the level texts set above; `open` is false when they do not allow the
    // cell editor.
    if (!vorn::CellSetupOpen(*design, texts).open)
        return "levels rejected";
    setCells(vorn::Grid::CellSetup, walk.cells);
    if (fill)
        fill(*design, texts, vorn::Grid::CellSetup);
    if (const auto ok = vorn::CellSetupOk(*design, texts); !ok.info_lines.empty() || !ok.conversion.Ok())
        return "cells rejected";

    // A subfolder of its own keeps these files apart from those the window walk has written to the
    // same temporary folder.
    const QString folder = m_folder->filePath(QStringLiteral("core"));
    QDir().mkpath(folder);
    design->DataFileName = (folder + QStringLiteral("/DATA.TXT")).toStdString();
    design->InfoFileName = (folder + QStringLiteral("/INFO.TXT")).toStdString();
    design->SetupFileName = (folder + QStringLiteral("/SETUP.TXT")).toStdString();
    RecordingHost host;
    const vorn::AboutCaptions about{vorn::kAboutProductLine, vorn::kAboutNoticeLine, vorn::kAboutContactLine};
    if (!vorn::RunGeneration(*design, texts, about, host))
        return "run failed: " + host.errors.join(' ').toUtf8();
    return readFile(folder + QStringLiteral("/DATA.TXT"));
}

void WizardWalkTest::twoByThreeWalkWithCellMeansMatchesTheCore() {
    Walk walk;
    walk.factors = QStringLiteral("2");
    walk.variables = QStringLiteral("2");
    // Row 2 puts 70 and 130 in columns 5 and 6, the bounds that score2 is held to at the end of
    // this test.
    walk.varInfo = {{1, 1, "35"},  {2, 1, "1"}, {4, 1, "1"},  {1, 2, "100"}, {2, 2, "15"},
                    {3, 2, "0.8"}, {4, 2, "0"}, {5, 2, "70"}, {6, 2, "130"}};
    walk.correlations = {{1, 2, "0.3"}};
    walk.levels = {"2", "3"};
    // Six cells for 2 x 3 levels, with 4 + 5 + 6 + 3 + 2 + 7 = 27 cases. The unequal sizes would
    // expose cells taken in the wrong order.
    const int sizes[] = {4, 5, 6, 3, 2, 7};
    const int means[] = {10, 20, 30, 40, 50, 60};
    for (int r = 1; r <= 6; ++r) {
        // The size column follows the factor columns: column 2 with two factors, column 1 with
        // one. The means of the two variables come after it; variable 2's run from 94 in row 1 to
        // 114 in row 6.
        walk.cells.append({2, r, QString::number(sizes[r - 1])});
        walk.cells.append({3, r, QString::number(means[r - 1])});
        walk.cells.append({4, r, QString::number(90 + 4 * r)});
    }
    walk.seed = QStringLiteral("12345");

    const MainWindowControls& form = m_program->form;
    passStepOne(walk.factors, walk.variables);
    inEditor(form.btnVarInfo, QStringLiteral("formVarInfo"), [&](QDialog*) {
        typeCells(m_program->windows.formVarInfo.StringGrid1, walk.varInfo);
        // The first Enter stores the cell being edited, the second presses OK.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    inEditor(form.btnCorrs, QStringLiteral("formCorrelations"), [&](QDialog*) {
        typeCells(m_program->windows.formCorrelations.StringGrid1, walk.correlations);
        QTest::mouseClick(m_program->windows.formCorrelations.BitBtnOK, Qt::LeftButton);
    });
    QTest::mouseClick(form.ok_step2, Qt::LeftButton);
    typeInto(form.txt_l1, walk.levels[0]);
    typeInto(form.txt_l2, walk.levels[1]);
    inEditor(form.btnCellMeans, QStringLiteral("formCellSetup"), [&](QDialog*) {
        typeCells(m_program->windows.formCellSetup.StringGrid1, walk.cells);
        QTest::mouseClick(m_program->windows.formCellSetup.BitBtnOK, Qt::LeftButton);
    });
    QTest::mouseClick(form.ok_step3, Qt::LeftButton);
    const QString path = generate(walk.seed, QStringLiteral("walk.TXT"));

    // Checked before the data, so that a refused run reports its own message and not just a
    // difference between files.
    QVERIFY2(m_program->dialogs.errors.isEmpty(), qPrintable(m_program->dialogs.errors.join('\n')));
    const QByteArray data = readFile(path);
    // Equal bytes need the same texts, the same seed and the same order of random draws on both
    // routes.
    QCOMPARE(data, coreDataFile(walk));

    // The cases come cell by cell in the cell order, as many as each cell's size, with
    // variable 1 (SD 1, reliability 1) close to its cell's mean.
    const QList<QByteArray> lines = data.split('\n');
    // Splitting at '\n' leaves the '\r' on the heading line; the case lines below are trimmed
    // instead.
    QCOMPARE(lines.first(), QByteArray("factor1,factor2,score1,score2\r"));
    int line = 1;
    for (int r = 1; r <= 6; ++r) {
        for (int i = 0; i < sizes[r - 1]; ++i, ++line) {
            const QList<QByteArray> fields = lines[line].trimmed().split(',');
            QCOMPARE(fields.size(), 4);
            // The second factor runs fastest. Row r = 5 gives 4 / 3 + 1 = 2 and 4 % 3 + 1 = 2, so
            // level 2 of both factors.
            QCOMPARE(fields[0].toInt(), (r - 1) / 3 + 1);
            QCOMPARE(fields[1].toInt(), (r - 1) % 3 + 1);
            // The means lie 10 apart, so a score less than 5 from its own cell's mean cannot pass
            // for one from a neighbouring cell.
            QVERIFY2(qAbs(fields[2].toDouble() - means[r - 1]) < 5.0, lines[line].constData());
            QVERIFY(fields[3].toDouble() >= 70 && fields[3].toDouble() <= 130);
        }
    }
    // The heading line plus the 27 cases; `line` has moved on once per case.
    QCOMPARE(line, 1 + 27);
}

void WizardWalkTest::stepTwoEditorsFillButtonsWalkMatchesTheCore() {
    Walk walk;
    walk.factors = QStringLiteral("1");
    walk.variables = QStringLiteral("3");
    // Row 1 alone is typed; rows 2 and 3 get their values from the copy button, or from `fill` on
    // the core route.
    walk.varInfo = {{1, 1, "20"}, {2, 1, "4"}};
    walk.levels = {"1"};
    walk.seed = QStringLiteral("777");
    // The window walk: "Set ALL Columns to Defaults", row 1 typed, "Set ALL Columns to
    // the Values in ROW 1"; "Set all to 0.5"; "N = 20".
    const auto fill = [](vorn::DesignState& design, vorn::DesignTexts& texts, vorn::Grid grid) {
        if (grid == vorn::Grid::VarInfo)
            vorn::VarInfoCopyAllRow1(design, texts);
        else if (grid == vorn::Grid::Correlations)
            vorn::CorrSetAll(design, texts, 0.5);
        else
            vorn::CellSetupSetAllSizes(design, texts, 20);
    };

    const MainWindowControls& form = m_program->form;
    passStepOne(walk.factors, walk.variables);
    TformVarInfo& varInfo = m_program->windows.formVarInfo;
    inEditor(form.btnVarInfo, QStringLiteral("formVarInfo"), [&](QDialog*) {
        // Defaults first, then the typed cells, then the copy: the copy has to find the typed
        // values in row 1. The core route has no call for the defaults button, so the match also
        // relies on PrepareVarInfoGrid giving row 1's untyped cells the same values.
        QTest::mouseClick(varInfo.Button1, Qt::LeftButton);
        typeCells(varInfo.StringGrid1, walk.varInfo);
        QTest::mouseClick(varInfo.Button2, Qt::LeftButton);
        QTest::mouseClick(varInfo.BitBtnOK, Qt::LeftButton);
    });
    TformCorrelations& correlations = m_program->windows.formCorrelations;
    inEditor(form.btnCorrs, QStringLiteral("formCorrelations"), [&](QDialog*) {
        QTest::mouseClick(correlations.Button1, Qt::LeftButton);
        // No cell is being edited here, so one Enter is enough to press OK.
        QTest::keyClick(correlations.StringGrid1, Qt::Key_Return);
    });
    // Both editors have been accepted by now, and step 2 must let the user go on.
    QVERIFY(form.ok_step2->isEnabled());
    QTest::mouseClick(form.ok_step2, Qt::LeftButton);
    typeInto(form.txt_l1, walk.levels[0]);
    TformCellSetup& cells = m_program->windows.formCellSetup;
    inEditor(form.btnCellMeans, QStringLiteral("formCellSetup"), [&](QDialog*) {
        QTest::mouseClick(cells.Button4, Qt::LeftButton);
        QTest::mouseClick(cells.BitBtnOK, Qt::LeftButton);
    });
    QTest::mouseClick(form.ok_step3, Qt::LeftButton);
    const QString path = generate(walk.seed, QStringLiteral("fills.TXT"));

    QVERIFY2(m_program->dialogs.errors.isEmpty(), qPrintable(m_program->dialogs.errors.join('\n')));
    const QByteArray data = readFile(path);
    QCOMPARE(data, coreDataFile(walk, fill));
    // One heading line and one cell of 20 cases, each ending in a newline.
    QCOMPARE(data.count('\n'), 21);
    QVERIFY(data.startsWith("factor1,score1,score2,score3\r\n1,"));
}

void WizardWalkTest::runNeverUsesSizesOfAnotherLayoutOrAbove3000() {
    const MainWindowControls& form = m_program->form;
    vorn::DesignState& design = m_program->design;
    passStepOne(QStringLiteral("1"), QStringLiteral("1"));
    // Enter straight away accepts the values the editor opens with. With one variable there are no
    // correlations to enter.
    inEditor(form.btnVarInfo, QStringLiteral("formVarInfo"),
             [](QDialog* editor) { QTest::keyClick(editor, Qt::Key_Return); });
    QTest::mouseClick(form.ok_step2, Qt::LeftButton);

    // Two cells of 1500 make exactly 3000 cases, which step 3 accepts.
    TformCellSetup& editor = m_program->windows.formCellSetup;
    typeInto(form.txt_l1, QStringLiteral("2"));
    inEditor(form.btnCellMeans, QStringLiteral("formCellSetup"), [&](QDialog*) {
        typeCells(editor.StringGrid1, {{1, 1, "1500"}, {1, 2, "1500"}});
        QTest::mouseClick(editor.BitBtnOK, Qt::LeftButton);
    });
    QCOMPARE(design.TotalCases, 3000);
    QTest::mouseClick(form.ok_step3, Qt::LeftButton);

    // Eight levels now: the two old sizes and six new cells would make 3006. Every way
    // out of the editor is tried; none leaves it with those sizes in force.
    typeInto(form.txt_l1, QStringLiteral("8"));
    // Changing the level box is enough to lock step 4 again, before any click. The box's own flag
    // is read because isEnabled() would also reflect its parents.
    QVERIFY(!ownEnabled(form.box_step4));
    QList<bool> openAfter;
    int totalAfterOk = 0;
    int showings = 0;
    QString info;
    // The editor appears twice from a single click, and each showing needs its own answer, so
    // whenShown is used directly in place of inEditor.
    whenShown(QStringLiteral("formCellSetup"), [&](QDialog*) {
        ++showings;
        // Row 8 cannot be read as a number. OK is then tried by button and by menu; both must
        // leave the editor open, and each raises one error box, the two counted at the end.
        typeCells(editor.StringGrid1, {{1, 8, "abc"}});
        QTest::mouseClick(editor.BitBtnOK, Qt::LeftButton);  // interrupted: stays open
        openAfter.append(editor.isVisible());
        clickMenuItem(editor.findChild<QMenuBar*>(), editor.OK1);
        openAfter.append(editor.isVisible());
        typeCells(editor.StringGrid1, {{1, 8, "1"}});
        // Queued before the click on OK, because the information box opens during that click.
        answerInfoBox(&info);
        QTest::mouseClick(editor.BitBtnOK, Qt::LeftButton);  // 3006: message, shown again
        // Read at once, as the cancel in the second showing changes the total. It is 1500 + 1500 +
        // 6 x 1 = 3006.
        totalAfterOk = design.TotalCases;
        // Registered before this callback returns, so that it is already waiting when the editor
        // comes back after the message.
        whenShown(QStringLiteral("formCellSetup"), [&](QDialog*) {
            ++showings;
            QTest::keyClick(editor.StringGrid1, Qt::Key_Escape);
        });
    });
    QTest::mouseClick(form.btnCellMeans, Qt::LeftButton);

    QCOMPARE(openAfter, (QList<bool>{true, true}));
    QCOMPARE(totalAfterOk, 3006);
    QVERIFY(info.startsWith(QStringLiteral("TOTAL SAMPLE SIZE (3006) is too large.")));
    QCOMPARE(showings, 2);
    QCOMPARE(design.TotalCases, 8);  // Cancel's sizes of 1

    QTest::mouseClick(form.ok_step3, Qt::LeftButton);
    const QString path = generate(QStringLiteral("5"), QStringLiteral("limit.TXT"));
    QCOMPARE(m_program->dialogs.errors.size(), 2);  // the two 'abc' boxes, no refused run
    // The heading plus eight cells of one case each: the file follows the sizes left by the
    // cancel, not the refused ones.
    QCOMPARE(readFile(path).count('\n'), 1 + 8);
}

void WizardWalkTest::editorsOpenAtTheirSizeCentredOverTheMainWindow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // The size inside the frame and below the menu bar, compared with the editor's "client"
    // widget.
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QStringList>("menu");

    QTest::newRow("variables") << "formVarInfo"
                               << "Variable Information" << QSize(767, 449) << QStringList{"Cancel", "OK"};
    QTest::newRow("correlations") << "formCorrelations"
                                  << "Correlations Among Variables" << QSize(764, 449)
                                  << QStringList{"File", "Cancel", "OK"};
    QTest::newRow("cells") << "formCellSetup"
                           << "Cell Setup" << QSize(762, 449) << QStringList{"Cancel", "OK"};
}

void WizardWalkTest::editorsOpenAtTheirSizeCentredOverTheMainWindow() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QSize, client);
    QFETCH(QStringList, menu);
    // The editors are direct children of the main window, so a widget of the same name deeper down
    // would not be taken.
    auto* editor = m_program->form.window.findChild<QDialog*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(editor);

    QCOMPARE(editor->windowTitle(), caption);
    // Without a close button or a system menu, the window frame offers no way out that goes round
    // OK and Cancel.
    QVERIFY(!(editor->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(editor->windowFlags() & Qt::WindowSystemMenuHint));
    // Shown without a modal loop, so the checks can run right here and no answer has to be queued;
    // in return the test hides the editor itself.
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QCOMPARE(editor->findChild<QWidget*>(QStringLiteral("client"))->size(), client);
    // A large design may have more room.
    QVERIFY(editor->maximumWidth() > editor->width() && editor->maximumHeight() > editor->height());
    QStringList items;
    for (const QAction* item : editor->findChild<QMenuBar*>()->actions())
        items.append(item->text());
    QCOMPARE(items, menu);
    // The window sits centred over the main window (up to the toolkit's estimate of the
    // title bar's height).
    QVERIFY((editor->frameGeometry().center() - m_program->form.window.frameGeometry().center()).manhattanLength() <=
            24);

    editor->hide();
}

void WizardWalkTest::editorsShowEveryCaptionAndHeadingWhole() {
    // The largest design: the longest row and column headings.
    const MainWindowControls& form = m_program->form;
    passStepOne(QStringLiteral("3"), QStringLiteral("36"));
    // Enter accepts the opening values, which the later steps need. It is sent after the check and
    // also when a text did not fit, so the editor still closes.
    inEditor(form.btnVarInfo, QStringLiteral("formVarInfo"), [](QDialog* editor) {
        checkTextsFit(editor);
        QTest::keyClick(editor, Qt::Key_Return);
    });
    inEditor(form.btnCorrs, QStringLiteral("formCorrelations"), [](QDialog* editor) {
        checkTextsFit(editor);
        QTest::keyClick(editor, Qt::Key_Return);
    });
    QTest::mouseClick(form.ok_step2, Qt::LeftButton);
    // 8 x 4 x 2 = 64 cells, one row of headings for each.
    typeInto(form.txt_l1, QStringLiteral("8"));
    typeInto(form.txt_l2, QStringLiteral("4"));
    typeInto(form.txt_l3, QStringLiteral("2"));
    inEditor(form.btnCellMeans, QStringLiteral("formCellSetup"), [](QDialog* editor) {
        checkTextsFit(editor);
        // Nothing after this needs the cell sizes, so the last editor may simply be cancelled.
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    // Even the largest design must get through the steps without a message box.
    QVERIFY(m_program->dialogs.messages.isEmpty());
}

// Supplies main() with the application object the widgets need. The include after it brings in the
// meta-object code, required because a class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(WizardWalkTest)
#include "wizard_walk_test.moc"
