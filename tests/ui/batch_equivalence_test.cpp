#include <memory>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "setup_walk.h"

// vorn-batch and the windows make the same files, byte for byte, from one setup file
// and seed: the windows by Open, OK in the editors as the file left them, the cell
// setup button and its editor, the seed and step 4's OK; vorn-batch as a program.
class BatchEquivalenceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsAndBatchWriteSameBytes_data();
    void windowsAndBatchWriteSameBytes();

private:
    QString m_startDir;
};

void BatchEquivalenceTest::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    m_startDir = QDir::currentPath();
}

void BatchEquivalenceTest::windowsAndBatchWriteSameBytes_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("seed");  // empty: the file's own seed text

    QTest::newRow("univariate") << QStringLiteral("univariate.TXT") << QStringLiteral("123456");
    QTest::newRow("regression, file's seed") << QStringLiteral("regression.TXT") << QString();
    QTest::newRow("two by three") << QStringLiteral("two_by_three.TXT") << QStringLiteral("31");
    QTest::newRow("two by three, large seed")
        << QStringLiteral("two_by_three.TXT") << QStringLiteral("9999999");
}

void BatchEquivalenceTest::windowsAndBatchWriteSameBytes() {
    QFETCH(QString, file);
    QFETCH(QString, seed);
    const QString setupPath = QStringLiteral(VORN_EXAMPLES_DIR "/") + file;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir root(folder.path());
    QVERIFY(root.mkpath(QStringLiteral("windows")));
    QVERIFY(root.mkpath(QStringLiteral("batch")));

    auto program = std::make_unique<Program>();
    program->windows.showMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&program->form.window));
    openThroughMenu(*program, setupPath);
    QVERIFY2(program->dialogs.errors.isEmpty(), qPrintable(program->dialogs.errors.join('\n')));
    acceptOpenedDesign(program->form);
    if (QTest::currentTestFailed())
        return;
    if (!seed.isEmpty())
        typeInto(program->form.txtseed, seed);
    runInFolder(program->form, root.filePath(QStringLiteral("windows")));
    QVERIFY2(program->dialogs.errors.isEmpty(), qPrintable(program->dialogs.errors.join('\n')));
    program.reset();
    QDir::setCurrent(m_startDir);

    QProcess batch;
    batch.setWorkingDirectory(root.filePath(QStringLiteral("batch")));
    QStringList arguments{setupPath, QStringLiteral("-q")};
    if (!seed.isEmpty())
        arguments << QStringLiteral("-s") << seed;
    batch.start(QStringLiteral(VORN_BATCH_PROGRAM), arguments);
    QVERIFY(batch.waitForFinished(60000));
    QVERIFY2(batch.exitStatus() == QProcess::NormalExit && batch.exitCode() == 0,
             batch.readAllStandardError().constData());

    for (const QString& name : runFileNames()) {
        const QByteArray windowsBytes = fileBytes(root.filePath(QStringLiteral("windows/") + name));
        QVERIFY2(windowsBytes.size() > 100, qPrintable(name));
        QCOMPARE(fileBytes(root.filePath(QStringLiteral("batch/") + name)), windowsBytes);
    }
}

QTEST_MAIN(BatchEquivalenceTest)
#include "batch_equivalence_test.moc"
