#include <memory>

#include <QCheckBox>
#include <QDir>
#include <QFile>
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
    QTest::addColumn<QString>("seed");      // empty: the file's own seed text
    QTest::addColumn<QByteArray>("title");  // empty: the file's own title line
    QTest::addColumn<bool>("longData");     // step 4's long data file, --format long

    QTest::newRow("univariate") << QStringLiteral("univariate.TXT") << QStringLiteral("123456") << QByteArray()
                                << false;
    QTest::newRow("regression, file's seed") << QStringLiteral("regression.TXT") << QString() << QByteArray() << false;
    QTest::newRow("two by three") << QStringLiteral("two_by_three.TXT") << QStringLiteral("31") << QByteArray()
                                  << false;
    QTest::newRow("two by three, large seed")
        << QStringLiteral("two_by_three.TXT") << QStringLiteral("9999999") << QByteArray() << false;
    // The largest design, whose files the run writes on two threads: the setup file on
    // the windows' thread, which it reads the texts of.
    QTest::newRow("full capacity, two threads")
        << QStringLiteral("../bench/full_capacity.TXT") << QStringLiteral("77") << QByteArray() << false;
    // Any title the reader takes: longer than the toolkit's default box, bytes of another
    // code page that are no UTF-8, a lone CR and a NUL.
    QTest::newRow("title of 40000 bytes, not UTF-8")
        << QStringLiteral("univariate.TXT") << QStringLiteral("5")
        << (QByteArray(40000, 'T') + QByteArray("caf\xE9 \xFF\r|\0|end", 13)) << false;
    QTest::newRow("two by three, long") << QStringLiteral("two_by_three.TXT") << QStringLiteral("31") << QByteArray()
                                        << true;
    QTest::newRow("full capacity, long") << QStringLiteral("../bench/full_capacity.TXT") << QStringLiteral("77")
                                         << QByteArray() << true;
}

void BatchEquivalenceTest::windowsAndBatchWriteSameBytes() {
    QFETCH(QString, file);
    QFETCH(QString, seed);
    QFETCH(QByteArray, title);
    QFETCH(bool, longData);
    QString setupPath = QStringLiteral(VORN_EXAMPLES_DIR "/") + file;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir root(folder.path());
    if (!title.isEmpty()) {
        // The example with its title line (line 3) replaced.
        QByteArray bytes = fileBytes(setupPath);
        const qsizetype begin = bytes.indexOf("\r\n", bytes.indexOf("\r\n") + 2) + 2;
        bytes.replace(begin, bytes.indexOf("\r\n", begin) - begin, title);
        setupPath = root.filePath(QStringLiteral("titled.TXT"));
        QFile out(setupPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), bytes.size());
        out.close();
    }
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
    program->form.chkLongData->setChecked(longData);
    runInFolder(program->form, root.filePath(QStringLiteral("windows")));
    QVERIFY2(program->dialogs.errors.isEmpty(), qPrintable(program->dialogs.errors.join('\n')));
    program.reset();
    QDir::setCurrent(m_startDir);

    QProcess batch;
    batch.setWorkingDirectory(root.filePath(QStringLiteral("batch")));
    QStringList arguments{setupPath, QStringLiteral("-q")};
    if (!seed.isEmpty())
        arguments << QStringLiteral("-s") << seed;
    if (longData)
        arguments << QStringLiteral("--format") << QStringLiteral("long");
    batch.start(QStringLiteral(VORN_BATCH_PROGRAM), arguments);
    QVERIFY(batch.waitForFinished(60000));
    QVERIFY2(batch.exitStatus() == QProcess::NormalExit && batch.exitCode() == 0,
             batch.readAllStandardError().constData());

    for (const QString& name : runFileNames()) {
        const QByteArray windowsBytes = fileBytes(root.filePath(QStringLiteral("windows/") + name));
        QVERIFY2(windowsBytes.size() > 100, qPrintable(name));
        QCOMPARE(fileBytes(root.filePath(QStringLiteral("batch/") + name)), windowsBytes);
    }
    if (!title.isEmpty())
        QVERIFY(fileBytes(root.filePath(QStringLiteral("batch/VORN_SETUP.TXT"))).contains("\r\n" + title + "\r\n"));
    QCOMPARE(fileBytes(root.filePath(QStringLiteral("batch/VORN.TXT"))).startsWith("case,"), longData);
}

QTEST_MAIN(BatchEquivalenceTest)
#include "batch_equivalence_test.moc"
