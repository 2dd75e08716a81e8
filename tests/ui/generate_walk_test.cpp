#include <memory>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "editor_test_support.h"
#include "results_window.h"
#include "window_test_support.h"

namespace {

// A cell text typed into an editor: column, row, text.
struct CellText {
    int column;
    int row;
    QString text;
};

// Opens the editor behind `opener`, types `cells` into its grid and presses its OK
// button, both found by object name as a user finds them by sight. Returns whether the
// editor closed for good: one that shows again, or stays open, after its OK refused the
// texts is cancelled instead, so that the walk fails rather than waits.
bool acceptEditor(QPushButton* opener, const QString& editorName, const QList<CellText>& cells,
                  vorn::DesignState& design) {
    bool refused = false;
    QPointer<QTimer> shownAgain;
    whenShown(editorName, [&](QDialog* editor) {
        auto* grid = editor->findChild<StringGrid*>(QStringLiteral("StringGrid1"));
        for (const CellText& cell : cells)
            typeInCell(grid, cell.column, cell.row, cell.text);
        shownAgain = whenShown(editorName, [&](QDialog* again) {
            refused = true;
            design.InputInvalid = false;
            design.TotalCases = 0;
            again->reject();
        });
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("BitBtnOK")), Qt::LeftButton);
    });
    QTest::mouseClick(opener, Qt::LeftButton);
    delete shownAgain;
    return !refused && !QApplication::activeModalWidget();
}

}  // namespace

// One walk through the four steps to a generated data set, as a user would go: the
// counts, the two editors of step 2, the levels and the cell editor, the seed, the
// file name and step 4's OK.
class GenerateWalkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void walkFromStepOneToTheDataFile();

private:
    QString m_startDir;
};

void GenerateWalkTest::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    m_startDir = QDir::currentPath();
}

void GenerateWalkTest::walkFromStepOneToTheDataFile() {
    auto program = std::make_unique<Program>();
    const MainWindowControls& form = program->form;
    vorn::DesignState& design = program->design;
    program->windows.showMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    typeInto(form.txt_fac, QStringLiteral("1"));
    typeInto(form.txt_var, QStringLiteral("2"));
    QTest::mouseClick(form.ok_step1, Qt::LeftButton);
    QVERIFY(form.btnCorrs->isEnabled());

    // Step 2 as the user passes it: each editor's grid typed into and its OK pressed.
    // The variables' OK alone cannot open step 2's OK while the correlations wait.
    QVERIFY(acceptEditor(
        form.btnVarInfo, QStringLiteral("formVarInfo"),
        {{1, 1, "50"}, {2, 1, "10"}, {3, 1, "1"}, {4, 1, "2"}, {1, 2, "100"}, {2, 2, "15"}, {3, 2, "0.8"}, {4, 2, "1"}},
        design));
    QVERIFY(design.VarParamsAccepted);
    QVERIFY(!form.ok_step2->isEnabled());
    QVERIFY(!form.lbl_step2->isEnabled());
    QVERIFY(!form.box_step3->isEnabled());

    QVERIFY(acceptEditor(form.btnCorrs, QStringLiteral("formCorrelations"), {{1, 2, "0.5"}}, design));
    QVERIFY(design.CorrAccepted);
    QCOMPARE(design.CorrMatrix[2][1], 0.5);
    QVERIFY(form.ok_step2->isEnabled());
    QVERIFY(form.lbl_step2->isEnabled());
    QVERIFY(!form.box_step3->isEnabled());  // until step 2's OK
    QTest::mouseClick(form.ok_step2, Qt::LeftButton);
    QVERIFY(form.box_step3->isEnabled());
    QVERIFY(form.txt_l1->isVisible());

    typeInto(form.txt_l1, QStringLiteral("1"));
    QVERIFY(acceptEditor(form.btnCellMeans, QStringLiteral("formCellSetup"), {{1, 1, "3"}}, design));
    QCOMPARE(design.TotalCases, 3);
    QVERIFY(form.ok_step3->isEnabled());
    QVERIFY(form.lbl_step3->isEnabled());
    QVERIFY(form.box_step4->isEnabled());
    QVERIFY(!form.ok_step4->isEnabled());  // until step 3's OK
    QVERIFY(!form.SaveVORNFile1->isEnabled());
    QTest::mouseClick(form.ok_step3, Qt::LeftButton);
    QVERIFY(form.ok_step4->isEnabled());
    QVERIFY(form.btn_random->isEnabled());
    QVERIFY(form.SaveVORNFile1->isEnabled());

    auto* showResults = form.window.findChild<QAction*>(QStringLiteral("ShowResults1"));
    QVERIFY(showResults && !showResults->isEnabled());
    typeInto(form.txtseed, QStringLiteral("1"));
    program->dialogs.fileAnswers = QStringList{folder.filePath(QStringLiteral("walk.TXT"))};
    QTest::mouseClick(form.btnSaveData, Qt::LeftButton);
    QTest::mouseClick(form.ok_step4, Qt::LeftButton);

    QVERIFY2(program->dialogs.errors.isEmpty(), qPrintable(program->dialogs.errors.join('\n')));
    QFile data(folder.filePath(QStringLiteral("walk.TXT")));
    QVERIFY(data.open(QIODevice::ReadOnly));
    QCOMPARE(data.readAll(), QByteArray("factor1,score1,score2\r\n"
                                        "1,40.17,74.6\r\n"
                                        "1,41.44,103.4\r\n"
                                        "1,52.14,92.4\r\n"));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("walk_INFO.TXT"))));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("walk_SETUP.TXT"))));
    QCOMPARE(program->dialogs.messages.size(), 1);
    QVERIFY(program->dialogs.messages[0].startsWith(QStringLiteral("JUST A REMINDER...")));
    QVERIFY(program->dialogs.messages[0].contains(QStringLiteral("walk_SETUP.TXT")));

    // The results window opens once the message is closed, titled by the data file, its
    // key built from the scores above: no limits and reliability 0.8 on score2, so
    // expected is requested (SD 15 / sqrt(0.8), r 0.5 sqrt(0.8)), observed the sample's
    // figures (R: cor(c(40.17, 41.44, 52.14), c(74.6, 103.4, 92.4)) is 0.2301).
    QVERIFY(showResults->isEnabled());
    auto* results = form.window.findChild<ResultsWindow*>();
    QVERIFY(results && results->isVisible());
    QCOMPARE(results->windowTitle(), QStringLiteral("Results - walk.TXT"));
    QCOMPARE(
        keyTableLines(*results),
        (QStringList{"F1=1  n 3 3 3", "F1=1 score1 mean 50.0000 50.0000 44.5833",
                     "F1=1 score1 sd 10.0000 10.0000 6.5750", "F1=1 score2 mean 100.0000 100.0000 90.1333",
                     "F1=1 score2 sd 16.7705 16.7705 14.5332", "pooled score1 with score2 r 0.4472 0.4472 0.2301"}));
    results->close();
    showResults->trigger();
    QVERIFY(results->isVisible());

    program.reset();
    QDir::setCurrent(m_startDir);
}

QTEST_MAIN(GenerateWalkTest)
#include "generate_walk_test.moc"
