/*
 * Runs three example setup files through the windows in three forms each, nine rows in all, and
 * checks the opened design and the data file it generates. A row sets the default locale, builds a
 * program, opens the file through the menu, accepts the design and runs it in a temporary folder.
 * The default locale and the working directory belong to the whole process, so both are put back
 * for the next row.
 */
#include <memory>
#include <set>
#include <string>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "setup_walk.h"

// Each example setup file opens in the windows without a message, its editors accept
// their texts as they stand, and a run writes its data: in a locale that writes a
// decimal point and in one that writes a comma, and also when the file was saved with
// commas.
class ExamplesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void exampleOpensAndGenerates_data();
    void exampleOpensAndGenerates();

private:
    // The directory the tests started in, noted once before any run can move the process
    // elsewhere.
    QString m_startDir;
};

void ExamplesTest::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    m_startDir = QDir::currentPath();
}

void ExamplesTest::exampleOpensAndGenerates_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("factors");
    QTest::addColumn<int>("variables");
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("cases");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("commas");  // the file's decimal points turned into commas

    // The counts are what the windows must arrive at after reading the file: for "two by three", 2
    // x 3 levels make 6 cells.
    struct Example {
        const char* name;
        const char* file;
        int factors;
        int variables;
        int cells;
        int cases;
        const char* header;
    };
    const Example examples[] = {
        {"univariate", "univariate.TXT", 1, 1, 1, 100, "factor1,score1"},
        {"regression", "regression.TXT", 1, 5, 1, 200, "factor1,score1,score2,score3,score4,score5"},
        {"two by three", "two_by_three.TXT", 2, 3, 6, 120, "factor1,factor2,score1,score2,score3"},
    };
    struct Form {
        const char* name;
        const char* locale;
        bool commas;
    };
    const Form forms[] = {{"", "C", false}, {", German locale", "de_DE", false}, {", saved with commas", "C", true}};
    for (const Example& e : examples)
        for (const Form& f : forms)
            QTest::newRow((std::string(e.name) + f.name).c_str())
                << QString::fromLatin1(e.file) << e.factors << e.variables << e.cells << e.cases << QByteArray(e.header)
                << QString::fromLatin1(f.locale) << f.commas;
}

void ExamplesTest::exampleOpensAndGenerates() {
    QFETCH(QString, file);
    QFETCH(int, factors);
    QFETCH(int, variables);
    QFETCH(int, cells);
    QFETCH(int, cases);
    QFETCH(QByteArray, header);
    QFETCH(QString, locale);
    QFETCH(bool, commas);

    QLocale::setDefault(QLocale(locale));
    // A guard and not a plain call at the end, because every failing check returns early and the
    // next row must not inherit this locale.
    const auto restoreLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    auto program = std::make_unique<Program>();
    program->windows.showMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&program->form.window));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    QString path = QStringLiteral(VORN_EXAMPLES_DIR "/") + file;
    if (commas) {
        // Below the title every point is a decimal point.
        QList<QByteArray> lines = fileBytes(path).split('\n');
        // The first three lines stay as they are, since a point in the title is ordinary text. The
        // changed copy goes to the temporary folder and leaves the example itself untouched.
        for (qsizetype i = 3; i < lines.size(); ++i)
            lines[i].replace('.', ',');
        path = folder.filePath(QStringLiteral("commas.TXT"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(lines.join('\n'));
    }
    openThroughMenu(*program, path);
    QVERIFY2(program->dialogs.errors.isEmpty(), qPrintable(program->dialogs.errors.join('\n')));
    QVERIFY2(program->dialogs.messages.isEmpty(), qPrintable(program->dialogs.messages.join('\n')));
    acceptOpenedDesign(program->form);
    // A failed check inside a helper only returns from the helper, so the test has to ask before
    // it goes on with a half-accepted design.
    if (QTest::currentTestFailed())
        return;
    const vorn::DesignState& design = program->design;
    QCOMPARE(design.NumFactors, factors);
    QCOMPARE(design.NumVars, variables);
    QCOMPARE(design.NumCells(), cells);
    QCOMPARE(design.TotalCases, cases);
    QVERIFY(!program->form.txtseed->text().isEmpty());

    // A factorial example is worth opening only when its cells differ: every cell has
    // its own mean on each variable.
    if (cells > 1) {
        for (int v = 1; v <= variables; ++v) {
            std::set<std::string> means;
            // The means follow the columns for the factors and the cell size: with two factors,
            // variable 1 is in column 3 and variable 3 in column 5. Row 0 holds headings, so cells
            // count from 1. The set drops equal texts, and its size reaches `cells` only if no two
            // are alike.
            for (int cell = 1; cell <= cells; ++cell)
                means.insert(program->windows.texts.CellText(vorn::Grid::CellSetup, factors + v, cell));
            QCOMPARE(static_cast<int>(means.size()), cells);
        }
    }

    runInFolder(program->form, folder.path());
    QVERIFY2(program->dialogs.errors.isEmpty(), qPrintable(program->dialogs.errors.join('\n')));
    const QByteArray data = fileBytes(folder.filePath(QStringLiteral("VORN.TXT")));
    QVERIFY(data.startsWith(header + "\r\n"));
    // One line for the header and one per case, each ended by CR LF: 120 cases give 121.
    QCOMPARE(static_cast<int>(data.count("\r\n")), 1 + cases);
    program.reset();
    // Leaves the temporary folder before its destructor removes it; Windows does not delete a
    // directory that is still a process's current one.
    QDir::setCurrent(m_startDir);
}

QTEST_MAIN(ExamplesTest)
#include "examples_test.moc"
