#include <memory>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "results_window.h"
#include "window_test_support.h"
#include "wizard/cell_setup_logic.h"
#include "wizard/corr_logic.h"
#include "wizard/var_info_logic.h"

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
    WindowTexts& texts = program->windows.texts;
    program->windows.showMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    typeInto(form.txt_fac, QStringLiteral("1"));
    typeInto(form.txt_var, QStringLiteral("2"));
    QTest::mouseClick(form.ok_step1, Qt::LeftButton);
    QVERIFY(form.btnCorrs->isEnabled());

    // The editors' windows get their buttons later; their work is done here through
    // the same core calls, and the windows are closed as their OK would close them.
    onNextModal([&](QWidget* modal) {
        const char* rows[2][6] = {{"50", "10", "1", "2", "", ""}, {"100", "15", "0.8", "1", "", ""}};
        for (int v = 1; v <= 2; ++v)
            for (int column = 1; column <= 6; ++column)
                texts.SetCellText(vorn::Grid::VarInfo, column, v, rows[v - 1][column - 1]);
        const vorn::VarInfoOkResult result = vorn::VarInfoOk(design, texts);
        QVERIFY(result.conversion.Ok());
        QVERIFY(result.info_lines.empty());
        static_cast<QDialog*>(modal)->accept();
    });
    QTest::mouseClick(form.btnVarInfo, Qt::LeftButton);
    QVERIFY(!form.ok_step2->isEnabled());  // the correlations are not accepted yet

    onNextModal([&](QWidget* modal) {
        texts.SetCellText(vorn::Grid::Correlations, 1, 2, "0.5");
        const vorn::CorrOkResult result = vorn::CorrOk(design, texts);
        QVERIFY(result.conversion.Ok());
        if (result.enable_step2) {
            form.ok_step2->setEnabled(true);
            form.lbl_step2->setEnabled(true);
        }
        static_cast<QDialog*>(modal)->accept();
    });
    QTest::mouseClick(form.btnCorrs, Qt::LeftButton);
    QVERIFY(form.ok_step2->isEnabled());
    QTest::mouseClick(form.ok_step2, Qt::LeftButton);

    typeInto(form.txt_l1, QStringLiteral("1"));
    onNextModal([&](QWidget* modal) {
        texts.SetCellText(vorn::Grid::CellSetup, 1, 1, "3");
        const vorn::CellSetupOkResult result = vorn::CellSetupOk(design, texts);
        QVERIFY(result.conversion.Ok());
        if (result.enable_step3) {
            form.ok_step3->setEnabled(true);
            form.lbl_step3->setEnabled(true);
        }
        static_cast<QDialog*>(modal)->accept();
    });
    QTest::mouseClick(form.btnCellMeans, Qt::LeftButton);
    QCOMPARE(design.TotalCases, 3);
    QVERIFY(form.box_step4->isEnabled());
    QTest::mouseClick(form.ok_step3, Qt::LeftButton);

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
    // expected is requested (SD 15 / sqrt(0.8)), observed the sample's figures.
    QVERIFY(showResults->isEnabled());
    auto* results = form.window.findChild<ResultsWindow*>();
    QVERIFY(results && results->isVisible());
    QCOMPARE(results->windowTitle(), QStringLiteral("Results - walk.TXT"));
    QCOMPARE(keyTableLines(*results),
             (QStringList{"1  n 3 3 3", "1 score1 mean 50.0000 50.0000 44.5833", "1 score1 sd 10.0000 10.0000 6.5750",
                          "1 score2 mean 100.0000 100.0000 90.1333", "1 score2 sd 16.7705 16.7705 14.5332"}));
    results->close();
    showResults->trigger();
    QVERIFY(results->isVisible());

    program.reset();
    QDir::setCurrent(m_startDir);
}

QTEST_MAIN(GenerateWalkTest)
#include "generate_walk_test.moc"
