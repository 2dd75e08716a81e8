/*
 * Drives the wizard's main window through its four steps with simulated clicks and keys, and
 * checks which controls each action enables, disables, shows or hides. A fresh Program is built
 * before each test and destroyed after it, so tests share nothing but the process: its working
 * directory and its default locale must be put back. The step helpers have to run in step order,
 * since each clicks buttons that the step before enabled. Messages and file questions go to the
 * program's dialogs object, which records them and gives prepared answers. A modal editor is
 * answered by a callback queued before the click that opens it, because that click returns after
 * the editor has closed.
 */
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "setup_walk.h"
#include "string_grid.h"
#include "window_parts.h"
#include "window_test_support.h"

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once for each row, with init and cleanup around every
// row.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsWithOnlyStepOneUsable();
    void stepOneRejectsBadCounts_data();
    void stepOneRejectsBadCounts();
    void oneVariableLeavesCorrelationsDisabled();
    void typingCountsAfterStepTwoSendsWizardBack();
    void stepTwoShowsLevelRowsOfExistingFactors();
    void levelChangeAfterStepThreeDisablesStepFourOnly();
    void resetClearsCountsAndSteps_data();
    void resetClearsCountsAndSteps();
    void setRandomlyWritesSeedInRange();
    void changeFileNameDerivesCompanionNames_data();
    void changeFileNameDerivesCompanionNames();
    void textChangedFiresOnlyOnRealChange();
    void ctrlXCutsInBoxesAndExitsElsewhere();
    void editorButtonsSendWizardBackAndShowAgain_data();
    void editorButtonsSendWizardBackAndShowAgain();
    void cellSetupButtonChecksLevelsThenEnablesStepFour();
    void gridKeepsTextsByPosition();
    void decimalSeparatorFollowsLocale();
    void slotGuardShowsAnyFailure();

private:
    // Looks a child up by object name at any depth. A missing name ends the whole run through
    // qFatal, so callers use the result without a null check. The type must be given for a
    // QAction, which is no QWidget, and where a subclass's own methods are needed.
    template <typename T = QWidget>
    T* find(const char* name) const {
        T* found = m_program->form.window.findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no child named %s", name);
        return found;
    }
    void passStepOne(const QString& factors, const QString& variables);
    void backFromEditor();
    void acceptStepTwoEditors();
    void clickStepTwoOk();
    void acceptCellEditor(const QStringList& levels);
    void passStepThree(const QStringList& levels);

    // Owns the windows, the design and the recording dialogs of the current test; null between
    // cleanup and the next init.
    std::unique_ptr<Program> m_program;
    // The working directory at the start of the run, to which cleanup returns.
    QString m_startDir;
};

void MainWindowTest::initTestCase() {
    // Qt quits the application by default when its last visible window closes. One test here
    // closes the main window and others follow it in the same process.
    QApplication::setQuitOnLastWindowClosed(false);
    m_startDir = QDir::currentPath();
}

void MainWindowTest::init() {
    m_program = std::make_unique<Program>();
    m_program->windows.showMainWindow();
    // The tests compare the focus widget, and a window has to be active before its children can
    // take the focus.
    QVERIFY(QTest::qWaitForWindowActive(&m_program->form.window));
}

void MainWindowTest::cleanup() {
    m_program.reset();
    // The working directory belongs to the process and moves when a data file is chosen. The row
    // that cancels the file dialog expects to find the start directory unchanged.
    QDir::setCurrent(m_startDir);
}

// Makes no check of its own that step 1 passed, so the tests of rejected counts can use it as
// well.
void MainWindowTest::passStepOne(const QString& factors, const QString& variables) {
    typeInto(find<QLineEdit>("txt_fac"), factors);
    typeInto(find<QLineEdit>("txt_var"), variables);
    QTest::mouseClick(find("ok_step1"), Qt::LeftButton);
}

// The main window active again once an editor has closed, so that it takes the keys
// and the focus (the offscreen platform activates no window by itself).
void MainWindowTest::backFromEditor() {
    m_program->form.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_program->form.window));
}

// OK pressed in the variable editor and, with two or more variables, in the correlation
// editor, on their grids as step 1 left them (every value its default): together the
// two OKs open step 2's OK and its prompt.
void MainWindowTest::acceptStepTwoEditors() {
    for (const char* opener : {"btnVarInfo", "btnCorrs"}) {
        auto* button = find<QPushButton>(opener);
        // With one variable step 1 leaves btnCorrs disabled. It is skipped before an answer is
        // queued, since no editor would open to use that answer up.
        if (!button->isEnabled())
            continue;
        // Has to come before the click, which does not return while the editor is open.
        pressOkInNextEditor();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    backFromEditor();
    QVERIFY(find("ok_step2")->isEnabled());
    QVERIFY(find("lbl_step2")->isEnabled());
}

// Needs step 1 passed. The editors come first because step 2's OK stays disabled until their
// values have been accepted.
void MainWindowTest::clickStepTwoOk() {
    acceptStepTwoEditors();
    QTest::mouseClick(find("ok_step2"), Qt::LeftButton);
}

// The level boxes of the design's factors typed, then OK in the cell editor on its
// empty grid (sizes of 1, the variables' means): it opens step 3's OK and its prompt.
void MainWindowTest::acceptCellEditor(const QStringList& levels) {
    // Indexed by factor, so `levels` holds one text per factor of the design, in order, and at
    // most three.
    const char* const boxes[] = {"txt_l1", "txt_l2", "txt_l3"};
    for (int f = 0; f < levels.size(); ++f)
        typeInto(find<QLineEdit>(boxes[f]), levels[f]);
    pressOkInNextEditor();
    QTest::mouseClick(find("btnCellMeans"), Qt::LeftButton);
    backFromEditor();
    QVERIFY(find("ok_step3")->isEnabled());
    QVERIFY(find("lbl_step3")->isEnabled());
}

// Needs step 2's OK already clicked, which shows the level boxes. Afterwards step 4's buttons and
// the Save item are enabled.
void MainWindowTest::passStepThree(const QStringList& levels) {
    acceptCellEditor(levels);
    QTest::mouseClick(find("ok_step3"), Qt::LeftButton);
}

void MainWindowTest::startsWithOnlyStepOneUsable() {
    const MainWindowControls& form = m_program->form;
    QCOMPARE(form.window.windowTitle(), QStringLiteral("Ostrelyn (Univariate too!) v.18.9.8"));
    QCOMPARE(form.window.centralWidget()->size(), QSize(778, 487));
    // Equal minimum and maximum sizes keep the user from resizing the window, which is why it has
    // no maximize button either.
    QCOMPARE(form.window.minimumSize(), form.window.maximumSize());
    QVERIFY(!(form.window.windowFlags() & Qt::WindowMaximizeButtonHint));

    // The title and the seed can be typed before any step has passed, while btn_random, which
    // writes a seed by itself, waits for step 3.
    for (const char* name :
         {"box_step1", "txt_fac", "txt_var", "lbl_step1", "ok_step1", "GroupBox1", "txtTitle", "GroupBox3", "txtseed"})
        QVERIFY2(ownEnabled(find(name)), name);
    for (const char* name :
         {"box_step2", "btnVarInfo", "btnCorrs", "lbl_step2", "ok_step2", "box_step3", "btnCellMeans", "lbl_step3",
          "ok_step3", "box_step4", "btn_random", "btnSaveData", "lbl_step4", "ok_step4"})
        QVERIFY2(!ownEnabled(find(name)), name);
    // The level rows are hidden rather than greyed, because the number of factors that decides how
    // many appear is not known yet.
    for (const char* name : {"lbl_l1", "txt_l1", "lbl_l2", "txt_l2", "lbl_l3", "txt_l3"})
        QVERIFY2(find(name)->isHidden(), name);

    QVERIFY(find<QAction>("OpenVORNFile1")->isEnabled());
    QVERIFY(!find<QAction>("SaveVORNFile1")->isEnabled());
    // The same keys cut text in an edit box; ctrlXCutsInBoxesAndExitsElsewhere checks which of the
    // two wins.
    QCOMPARE(find<QAction>("Exit1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    QCOMPARE(find<QAction>("Reset1")->shortcut(), QKeySequence(Qt::Key_F2));
    QCOMPARE(find<QGroupBox>("box_step4")->title(), QStringLiteral(" STEP 4:  GENERATE DATA and SAVE FILES "));
}

void MainWindowTest::stepOneRejectsBadCounts_data() {
    QTest::addColumn<QString>("factors");
    QTest::addColumn<QString>("variables");
    QTest::addColumn<QString>("message");  // empty: step 1 passes
    // Object name of the widget expected to have the focus after the click: the box at fault, or
    // the OK button when step 1 passes.
    QTest::addColumn<QString>("focus");

    const QString factorsMessage = QStringLiteral(
        "You must enter an appropriate integer value for the NUMBER OF FACTORS; that is, the "
        "number of FACTORS must be 1-3.");
    const QString variablesMessage = QStringLiteral(
        "You must enter an appropriate integer value for the NUMBER OF VARIABLES; that is, the "
        "number of VARIABLES must be 1-36.");
    // The rows for a bad number of factors keep a valid 2 for the variables, so that the factors
    // alone can cause the message.
    QTest::newRow("factors 0") << "0"
                               << "2" << factorsMessage << "txt_fac";
    QTest::newRow("factors 4") << "4"
                               << "2" << factorsMessage << "txt_fac";
    QTest::newRow("factors -1") << "-1"
                                << "2" << factorsMessage << "txt_fac";
    QTest::newRow("factors 2.5") << "2.5"
                                 << "2" << factorsMessage << "txt_fac";
    QTest::newRow("factors word") << "two"
                                  << "2" << factorsMessage << "txt_fac";
    QTest::newRow("factors empty") << ""
                                   << "2" << factorsMessage << "txt_fac";
    // Here the factors are a valid 2, so the check gets as far as the variables.
    QTest::newRow("variables 0") << "2"
                                 << "0" << variablesMessage << "txt_var";
    QTest::newRow("variables 37") << "2"
                                  << "37" << variablesMessage << "txt_var";
    QTest::newRow("variables word") << "2"
                                    << "many" << variablesMessage << "txt_var";
    // Both counts at their upper limits, next to the rows with 4 factors and 37 variables that lie
    // one above them.
    QTest::newRow("3 and 36 pass") << "3"
                                   << "36" << QString() << "ok_step1";
}

void MainWindowTest::stepOneRejectsBadCounts() {
    QFETCH(QString, factors);
    QFETCH(QString, variables);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    passStepOne(factors, variables);

    if (message.isEmpty()) {
        QVERIFY(m_program->dialogs.messages.isEmpty());
        // These numbers belong to the single passing row of the table; another passing row with
        // other counts would need expected values of its own.
        QCOMPARE(m_program->design.NumFactors, 3);
        QCOMPARE(m_program->design.NumVars, 36);
    } else {
        // Comparing the whole list also proves that one rejected click shows exactly one message.
        QCOMPARE(m_program->dialogs.messages, QStringList{message});
    }
    QCOMPARE(ownEnabled(find("box_step2")), message.isEmpty());
    QCOMPARE(ownEnabled(find("btnVarInfo")), message.isEmpty());
    QCOMPARE(ownEnabled(find("btnCorrs")), message.isEmpty());
    // The temporary byte array behind the name lives until the end of the full expression, long
    // enough for the lookup.
    QCOMPARE(QApplication::focusWidget(), find(focus.toLatin1().constData()));
}

void MainWindowTest::oneVariableLeavesCorrelationsDisabled() {
    passStepOne(QStringLiteral("1"), QStringLiteral("1"));

    QVERIFY(find("btnVarInfo")->isEnabled());
    QVERIFY(!find("btnCorrs")->isEnabled());
    QVERIFY(!ownEnabled(find("ok_step2")));  // the editors enable it, not step 1
    // Step 1 itself sets the diagonal to 1, so a design whose correlation editor cannot be opened
    // still has a filled matrix. Variables are indexed from 1.
    QCOMPARE(m_program->design.CorrMatrix[1][1], 1.0);
    QCOMPARE(m_program->design.GenCorrMatrix[1][1], 1.0);
    // One heading row and one row for the variable; three variables would give 4 rows.
    QCOMPARE(m_program->windows.formVarInfo.StringGrid1->rowCount(), 2);
    QCOMPARE(m_program->windows.formCorrelations.StringGrid1->columnCount(), 2);
}

void MainWindowTest::typingCountsAfterStepTwoSendsWizardBack() {
    // Three factors, so that all three level rows are on show before the typed key has to hide
    // them.
    passStepOne(QStringLiteral("3"), QStringLiteral("2"));
    clickStepTwoOk();
    QVERIFY(find("box_step3")->isEnabled());
    QVERIFY(find("txt_l3")->isVisible());

    // A single key is enough: the box's text changes, and that alone undoes the later steps
    // without a click on OK.
    QTest::keyClick(find("txt_var"), Qt::Key_3);

    for (const char* name :
         {"box_step2", "ok_step2", "lbl_step2", "box_step3", "ok_step3", "lbl_step3", "box_step4", "ok_step4",
          "lbl_step4", "btnVarInfo", "btnCorrs", "btnCellMeans", "btn_random", "btnSaveData"})
        QVERIFY2(!ownEnabled(find(name)), name);
    for (const char* name : {"lbl_l1", "txt_l1", "lbl_l2", "txt_l2", "lbl_l3", "txt_l3"})
        QVERIFY2(find(name)->isHidden(), name);
    QCOMPARE(m_program->design.NumVars, 2);  // nothing changes until step 1 passes again
}

void MainWindowTest::stepTwoShowsLevelRowsOfExistingFactors() {
    // Filled while the box is still hidden. The design then gets two factors, so the third row
    // must stay hidden and its text must survive both steps.
    find<QLineEdit>("txt_l3")->setText(QStringLiteral("2"));
    passStepOne(QStringLiteral("2"), QStringLiteral("4"));
    clickStepTwoOk();

    QVERIFY(find("box_step3")->isEnabled());
    QVERIFY(find("btnCellMeans")->isEnabled());
    for (const char* name : {"lbl_l1", "txt_l1", "lbl_l2", "txt_l2"})
        QVERIFY2(find(name)->isVisible(), name);
    QVERIFY(find("lbl_l3")->isHidden());
    QVERIFY(find("txt_l3")->isHidden());
    QCOMPARE(find<QLineEdit>("txt_l3")->text(), QStringLiteral("2"));
    // Step 2's OK moves the focus on, so the user can type the first factor's levels at once.
    QCOMPARE(QApplication::focusWidget(), find("txt_l1"));
}

void MainWindowTest::levelChangeAfterStepThreeDisablesStepFourOnly() {
    passStepOne(QStringLiteral("1"), QStringLiteral("2"));
    clickStepTwoOk();
    passStepThree({QStringLiteral("2")});
    for (const char* name : {"box_step4", "btn_random", "btnSaveData", "ok_step4"})
        QVERIFY2(find(name)->isEnabled(), name);
    QVERIFY(find<QAction>("SaveVORNFile1")->isEnabled());
    QVERIFY(!find("lbl_step4")->isEnabled());  // greyed for good

    // Changes the number of levels after the cell editor had accepted the old one.
    QTest::keyClick(find("txt_l1"), Qt::Key_3);

    for (const char* name : {"box_step4", "ok_step4", "lbl_step4", "btn_random", "btnSaveData"})
        QVERIFY2(!ownEnabled(find(name)), name);
    // Step 3 stays open, unlike after a change of the counts in step 1, which closes steps 2 to 4.
    QVERIFY(find("ok_step3")->isEnabled());
    QVERIFY(find("lbl_step3")->isEnabled());

    // Step 3's OK alone brings step 4 back, without the cell editor being opened again.
    QTest::mouseClick(find("ok_step3"), Qt::LeftButton);
    for (const char* name : {"box_step4", "btn_random", "btnSaveData", "ok_step4"})
        QVERIFY2(find(name)->isEnabled(), name);
    QVERIFY(!find("lbl_step4")->isEnabled());
}

// Each row joins a state of the boxes with a way to call Reset: menu with empty boxes, F2 with
// filled ones. The state of the boxes decides whether their text-changed handlers run.
void MainWindowTest::resetClearsCountsAndSteps_data() {
    QTest::addColumn<bool>("boxesFilled");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("boxes empty, menu") << false << false;
    QTest::newRow("boxes filled, F2") << true << true;
}

void MainWindowTest::resetClearsCountsAndSteps() {
    QFETCH(bool, boxesFilled);
    QFETCH(bool, byKey);
    const MainWindowControls& form = m_program->form;
    vorn::DesignState& design = m_program->design;

    // Reset does not touch these four directly. With filled boxes the clearing fires the handlers,
    // which disable them; with empty boxes no handler runs and they stay enabled. The last loop of
    // the test therefore expects each one's state to be the opposite of boxesFilled.
    const std::initializer_list<QWidget*> untouchedByReset{form.lbl_step2, form.lbl_step3, form.btn_random,
                                                           form.btnSaveData};
    passStepOne(QStringLiteral("2"), QStringLiteral("3"));
    clickStepTwoOk();
    QVERIFY(design.VarParamsAccepted && design.CorrAccepted);
    passStepThree({QStringLiteral("4"), QStringLiteral("3")});
    form.txtTitle->setText(QStringLiteral("pilot"));
    if (!boxesFilled) {
        // Emptying the boxes fires their handlers; give the later steps back their
        // state so that Reset alone is seen.
        form.txt_fac->clear();
        form.txt_var->clear();
        form.txt_l1->clear();
        for (QWidget* widget : untouchedByReset)
            widget->setEnabled(true);
    }
    // The spies start after the boxes were emptied above, so they count the changes made by Reset
    // and no earlier ones.
    QSignalSpy facChanged(form.txt_fac, &QLineEdit::textChanged);
    QSignalSpy l1Changed(form.txt_l1, &QLineEdit::textChanged);

    if (byKey)
        QTest::keyClick(&form.window, Qt::Key_F2);
    else
        find<QAction>("Reset1")->trigger();

    // A line edit emits textChanged when its text really differs: clearing "2" gives one signal,
    // clearing an empty box gives none.
    QCOMPARE(facChanged.count(), boxesFilled ? 1 : 0);
    QCOMPARE(l1Changed.count(), boxesFilled ? 1 : 0);
    QCOMPARE(design.NumFactors, 0);
    QCOMPARE(design.NumVars, 0);
    QVERIFY(!design.VarParamsAccepted);
    QVERIFY(!design.CorrAccepted);
    QVERIFY(form.txt_fac->text().isEmpty());
    QVERIFY(form.txt_var->text().isEmpty());
    QVERIFY(form.txt_l1->text().isEmpty());
    // Reset empties the first level box but leaves the second factor's 3, and the title, as typed.
    QCOMPARE(form.txt_l2->text(), QStringLiteral("3"));
    QCOMPARE(form.txtTitle->text(), QStringLiteral("pilot"));
    QVERIFY(!find<QAction>("SaveVORNFile1")->isEnabled());
    QVERIFY(ownEnabled(form.ok_step1));
    for (QWidget* widget :
         std::initializer_list<QWidget*>{form.box_step2, form.ok_step2, form.box_step3, form.ok_step3, form.box_step4,
                                         form.ok_step4, form.btnVarInfo, form.btnCorrs, form.btnCellMeans})
        QVERIFY2(!ownEnabled(widget), qPrintable(widget->objectName()));
    // Only the text-changed handlers touch the step prompts, Set Randomly and Change
    // File Name.
    for (QWidget* widget : untouchedByReset)
        QVERIFY2(ownEnabled(widget) != boxesFilled, qPrintable(widget->objectName()));
    QVERIFY(form.lbl_l1->isHidden());
}

void MainWindowTest::setRandomlyWritesSeedInRange() {
    const MainWindowControls& form = m_program->form;
    // Set Randomly is disabled until step 3's OK, so the smallest design, one factor with one
    // level and one variable, is taken that far first.
    passStepOne(QStringLiteral("1"), QStringLiteral("1"));
    clickStepTwoOk();
    passStepThree({QStringLiteral("1")});

    // The seed is random, so the range is tried on 20 draws rather than on one.
    for (int i = 0; i < 20; ++i) {
        QTest::mouseClick(form.btn_random, Qt::LeftButton);
        bool ok = false;
        const int seed = form.txtseed->text().toInt(&ok);
        QVERIFY(ok);
        QVERIFY(seed >= 0 && seed <= 9999999);
        // The number in the box and the one stored in the design must agree after each click.
        QCOMPARE(m_program->design.Seed, seed);
    }
}

void MainWindowTest::changeFileNameDerivesCompanionNames_data() {
    QTest::addColumn<QString>("fileName");  // empty: the dialog is cancelled
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("setup");
    QTest::newRow("study.txt") << "study.txt"
                               << "study_INFO.TXT"
                               << "study_SETUP.TXT";
    // Only the last suffix is dropped: "my.study.txt" gives the stem "my.study", to which
    // "_INFO.TXT" and "_SETUP.TXT" are added.
    QTest::newRow("my.study.txt") << "my.study.txt"
                                  << "my.study_INFO.TXT"
                                  << "my.study_SETUP.TXT";
    // A name without a suffix is its own stem.
    QTest::newRow("study") << "study"
                           << "study_INFO.TXT"
                           << "study_SETUP.TXT";
    // After a cancel the three default names stay in force.
    QTest::newRow("cancelled") << ""
                               << "VORN_INFO.TXT"
                               << "VORN_SETUP.TXT";
}

void MainWindowTest::changeFileNameDerivesCompanionNames() {
    QFETCH(QString, fileName);
    QFETCH(QString, info);
    QFETCH(QString, setup);
    const MainWindowControls& form = m_program->form;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // An empty path is how the prepared answer says that the user cancelled.
    const QString path = fileName.isEmpty() ? QString() : folder.filePath(fileName);
    m_program->dialogs.fileAnswers = QStringList{path};

    passStepOne(QStringLiteral("1"), QStringLiteral("1"));
    clickStepTwoOk();
    passStepThree({QStringLiteral("1")});
    QTest::mouseClick(form.btnSaveData, Qt::LeftButton);

    QCOMPARE(m_program->dialogs.fileRequests.size(), 1);
    QCOMPARE(m_program->dialogs.fileRequests[0].initialName, QStringLiteral("VORN"));
    QCOMPARE(m_program->dialogs.fileRequests[0].defaultSuffix, QStringLiteral("TXT"));
    QCOMPARE(m_program->dialogs.fileRequests[0].filter, QStringLiteral("Text files (*.TXT)"));
    const vorn::DesignState& design = m_program->design;
    // The data file keeps the full path the dialog gave, while the two companions below are
    // compared as bare names.
    QCOMPARE(QString::fromStdString(design.DataFileName), path.isEmpty() ? QStringLiteral("VORN.TXT") : path);
    QCOMPARE(QString::fromStdString(design.InfoFileName), info);
    QCOMPARE(QString::fromStdString(design.SetupFileName), setup);
    // The companions are bare names: accepting the dialog moved the working directory
    // to the data file's folder so that they land beside it.
    QCOMPARE(QDir::current().canonicalPath(),
             path.isEmpty() ? QDir(m_startDir).canonicalPath() : QDir(folder.path()).canonicalPath());
}

void MainWindowTest::textChangedFiresOnlyOnRealChange() {
    const MainWindowControls& form = m_program->form;
    passStepOne(QStringLiteral("2"), QStringLiteral("3"));
    QVERIFY(ownEnabled(form.box_step2));
    QSignalSpy changed(form.txt_fac, &QLineEdit::textChanged);

    // The box already holds "2", so neither this call nor the core's own way of writing a box may
    // fire the handler and send the wizard back.
    form.txt_fac->setText(QStringLiteral("2"));
    m_program->windows.texts.SetBoxText(vorn::Box::Factors, "2");
    QCOMPARE(changed.count(), 0);
    QVERIFY(ownEnabled(form.box_step2));

    // A real change made by the core counts like typing: the handler runs and step 2 closes.
    m_program->windows.texts.SetBoxText(vorn::Box::Factors, "1");
    QCOMPARE(changed.count(), 1);
    QVERIFY(!ownEnabled(form.box_step2));
    QCOMPARE(m_program->windows.texts.BoxText(vorn::Box::Factors), std::string("1"));
}

void MainWindowTest::ctrlXCutsInBoxesAndExitsElsewhere() {
    const MainWindowControls& form = m_program->form;
    form.txtTitle->setText(QStringLiteral("pilot study"));
    form.txtTitle->setFocus();
    // Six characters from position 5 are " study" with its leading blank, so the cut leaves
    // "pilot".
    form.txtTitle->setSelection(5, 6);

    // The focused line edit takes the key as its cut command before the Exit item's shortcut can
    // see it, which the still visible window proves.
    QTest::keyClick(form.txtTitle, Qt::Key_X, Qt::ControlModifier);

    QCOMPARE(form.txtTitle->text(), QStringLiteral("pilot"));
    QVERIFY(form.window.isVisible());

    // A push button has no use for Ctrl+X, so the key reaches the Exit shortcut and the window
    // closes.
    form.ok_step1->setFocus();
    QTest::keyClick(form.ok_step1, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!form.window.isVisible());
}

void MainWindowTest::editorButtonsSendWizardBackAndShowAgain_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("columnWidth");
    QTest::newRow("variables") << "btnVarInfo"
                               << "formVarInfo" << 75;
    QTest::newRow("correlations") << "btnCorrs"
                                  << "formCorrelations" << 60;
}

void MainWindowTest::editorButtonsSendWizardBackAndShowAgain() {
    QFETCH(QString, button);
    QFETCH(QString, editor);
    QFETCH(int, columnWidth);
    const MainWindowControls& form = m_program->form;
    vorn::DesignState& design = m_program->design;
    passStepOne(QStringLiteral("2"), QStringLiteral("3"));
    clickStepTwoOk();
    // All steps are passed first, so that the editor button has later steps to undo.
    passStepThree({QStringLiteral("2"), QStringLiteral("2")});

    // The editor reports an invalid value on its first showing and is then put right.
    int shown = 0;
    // Recorded inside the callback, because it tells whether step 3 was closed before the editor
    // appeared and not just after it had gone.
    bool stepThreeOffWhileShown = false;
    // A named std::function, so that the callback can queue itself for the second showing. It and
    // the locals it captures outlive the click below, within which both showings take place.
    std::function<void(QWidget*)> answer = [&](QWidget* modal) {
        ++shown;
        QCOMPARE(modal->objectName(), editor);
        stepThreeOffWhileShown =
            !ownEnabled(form.box_step3) && !ownEnabled(form.btnCellMeans) && form.txt_l1->isHidden();
        auto* grid = modal->findChild<StringGrid*>(QStringLiteral("StringGrid1"));
        QVERIFY(grid);
        QCOMPARE(grid->columnWidth(1), columnWidth);
        // The heading row and one row for each of the three variables, in either editor.
        QCOMPARE(grid->rowCount(), 4);
        // True on the first showing, which makes the main window open the editor again, and false
        // on the second, which ends the loop. The next answer is queued before reject() closes
        // this showing; otherwise the second one would wait with nobody to close it.
        design.InputInvalid = shown == 1;
        if (design.InputInvalid)
            onNextModal(answer);
        static_cast<QDialog*>(modal)->reject();
    };
    onNextModal(answer);

    QTest::mouseClick(find(button.toLatin1().constData()), Qt::LeftButton);

    QCOMPARE(shown, 2);
    QVERIFY(stepThreeOffWhileShown);
    // Closing the editor does not bring the later steps back; the user has to pass step 2's OK
    // again.
    for (const char* name : {"box_step3", "ok_step3", "lbl_step3", "box_step4", "ok_step4", "lbl_step4", "btnCellMeans",
                             "btn_random", "btnSaveData"})
        QVERIFY2(!ownEnabled(find(name)), name);
    QVERIFY(ownEnabled(form.ok_step2));  // keeps its state
}

void MainWindowTest::cellSetupButtonChecksLevelsThenEnablesStepFour() {
    const MainWindowControls& form = m_program->form;
    vorn::DesignState& design = m_program->design;
    passStepOne(QStringLiteral("2"), QStringLiteral("1"));
    clickStepTwoOk();

    // One above the first factor's limit of 8. The second box is still empty, but the message
    // names factor 1, so the levels are checked in factor order.
    typeInto(form.txt_l1, QStringLiteral("9"));
    QTest::mouseClick(form.btnCellMeans, Qt::LeftButton);
    QCOMPARE(m_program->dialogs.messages.size(), 1);
    QVERIFY(m_program->dialogs.messages[0].endsWith(QStringLiteral("Factor 1 must be 1-8.")));
    QCOMPARE(QApplication::focusWidget(), form.txt_l1);

    typeInto(form.txt_l1, QStringLiteral("2"));
    // One above the second factor's limit of 4. The value would be allowed for factor 1, as the
    // limits differ by factor.
    typeInto(form.txt_l2, QStringLiteral("5"));
    QTest::mouseClick(form.btnCellMeans, Qt::LeftButton);
    // The recorded messages add up over the test, so the second rejection is entry 1.
    QCOMPARE(m_program->dialogs.messages.size(), 2);
    QVERIFY(m_program->dialogs.messages[1].endsWith(QStringLiteral("Factor 2 must be 1-4.")));
    QCOMPARE(QApplication::focusWidget(), form.txt_l2);
    QVERIFY(!ownEnabled(form.box_step4));

    typeInto(form.txt_l2, QStringLiteral("3"));
    // The editor is shown again while the total is above 3000.
    int shown = 0;
    std::function<void(QWidget*)> answer = [&](QWidget* modal) {
        ++shown;
        QCOMPARE(modal->objectName(), QStringLiteral("formCellSetup"));
        auto* grid = modal->findChild<StringGrid*>(QStringLiteral("StringGrid1"));
        // 2 x 3 levels make 6 cells, and the heading row makes 7.
        QCOMPARE(grid->rowCount(), 7);
        QCOMPARE(grid->columnCount(), 4);
        QCOMPARE(grid->columnWidth(2), 60);
        // 3001 is one above the limit, so the first closing brings the editor back; 6, one case
        // for each cell, lets the second closing stand.
        design.TotalCases = shown == 1 ? 3001 : 6;
        if (shown == 1)
            onNextModal(answer);
        static_cast<QDialog*>(modal)->reject();
    };
    onNextModal(answer);
    QTest::mouseClick(form.btnCellMeans, Qt::LeftButton);

    QCOMPARE(shown, 2);
    // The row count kept in the design includes the heading row as well.
    QCOMPARE(design.TotalRows, 7);
    QVERIFY(ownEnabled(form.box_step4));
    QVERIFY(!ownEnabled(form.ok_step4));  // its own buttons keep their states
}

void MainWindowTest::gridKeepsTextsByPosition() {
    WindowTexts& texts = m_program->windows.texts;
    StringGrid* grid = m_program->windows.formVarInfo.StringGrid1;
    // Sizes are given as columns, rows, and cells as column, row, both counted from 0; the grid
    // has rows 0 to 5 here.
    texts.SetGridSize(vorn::Grid::VarInfo, 7, 6);
    texts.SetCellText(vorn::Grid::VarInfo, 3, 5, "0.8");
    // Row 9 lies outside the six rows. The text is kept all the same and appears once the grid has
    // grown to 10 rows.
    texts.SetCellText(vorn::Grid::VarInfo, 2, 9, "beyond");

    // Shrinking to three rows takes row 5 off the screen but not out of the store, so its text can
    // still be read.
    texts.SetGridSize(vorn::Grid::VarInfo, 7, 3);
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(texts.CellText(vorn::Grid::VarInfo, 3, 5), std::string("0.8"));
    texts.SetGridSize(vorn::Grid::VarInfo, 7, 10);
    QCOMPARE(shown(grid, 3, 5), QStringLiteral("0.8"));
    QCOMPARE(shown(grid, 2, 9), QStringLiteral("beyond"));
    QCOMPARE(texts.GridSize(vorn::Grid::VarInfo), std::make_pair(7, 10));

    // A text typed into a cell is what the core reads.
    onNextModal([&](QWidget* modal) {
        grid->setFocus();
        // The grid takes row, column here, the reverse of CellText: this is the cell read back
        // below as column 1, row 2.
        grid->setCurrentCell(2, 1);
        QTest::keyClick(grid, Qt::Key_F2);
        auto* cellEditor = grid->viewport()->findChild<QLineEdit*>();
        // When no cell editor opened, the window is still closed below and the comparison after
        // exec() fails, instead of the test crashing or hanging.
        if (cellEditor) {
            QTest::keyClicks(cellEditor, QStringLiteral("12.5"));
            QTest::keyClick(cellEditor, Qt::Key_Return);
        }
        static_cast<QDialog*>(modal)->accept();
    });
    // Blocks until the callback queued above accepts the window.
    m_program->windows.formVarInfo.exec();
    QCOMPARE(texts.CellText(vorn::Grid::VarInfo, 1, 2), std::string("12.5"));
    // Heading cells take no typing.
    QVERIFY(!cellEditable(grid, 1, 0));
    QVERIFY(!cellEditable(grid, 0, 1));
}

void MainWindowTest::decimalSeparatorFollowsLocale() {
    // A default-constructed QLocale copies the current default, so this must come before the first
    // setDefault.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The separator is read from the default locale at each call: the same object answers
    // differently after the next setDefault.
    const char german = m_program->windows.texts.DecimalSeparator();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const char english = m_program->windows.texts.DecimalSeparator();
    // Restored before the comparisons, because a failed QCOMPARE returns at once and would leave
    // the later tests with another locale.
    QLocale::setDefault(saved);
    QCOMPARE(german, ',');
    QCOMPARE(english, '.');
}

// Whatever a slot's core work throws ends in the error box, never out of the slot.
void MainWindowTest::slotGuardShowsAnyFailure() {
    FakeDialogs& dialogs = m_program->dialogs;
    // For a standard exception the error box shows the text of what().
    guardedAction(dialogs, nullptr, [] { throw std::runtime_error("disk full"); });
    // A thrown int carries no text, so a fixed one is shown.
    guardedAction(dialogs, nullptr, [] { throw 42; });
    bool ran = false;
    // An action that throws nothing runs to its end and adds no third entry to the errors.
    guardedAction(dialogs, nullptr, [&ran] { ran = true; });
    QVERIFY(ran);
    QCOMPARE(dialogs.errors, (QStringList{QStringLiteral("disk full"), QStringLiteral("Unexpected error")}));
}

// Supplies main() with the application object that widgets need. The .moc file included after it
// is required because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
