/*
 * Runs the class set dialog without a user: a test fills its boxes through Fill, calls accept or
 * readOptions, and then looks at the texts FakeDialogs collected and at the files on disk. The
 * expected names come from DataNames and KeyNames, and one set is also compared byte for byte with
 * what vorn::RunBatch writes. The dialog's values outlive it and pass to the next one built, so
 * the tests share that state: those that tick or untick a box put it back before they end. Refused
 * input must leave the dialog open and the folders uncreated.
 */
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "batch/batch.h"
#include "class_set_dialog.h"
#include "platform/write_stop.h"
#include "window_test_support.h"

// File > Make Class Set's dialog: its files against vorn-batch's core run with the
// same options, its Cancel, and the counts and seeds it refuses.
class ClassSetTest : public QObject {
    Q_OBJECT

private slots:
    void writesWhatTheBatchRunWrites();
    void writesLevelLabelsWhenAsked();
    void cancelKeepsTheFinishedSets();
    void replacingASetAsksThenRemovesItsExtraFiles();
    // Qt Test calls a slot once for each row that the slot of the same name ending in _data adds,
    // so the two names must stay paired.
    void refusesKeysAmongTheStudentsFiles_data();
    void refusesKeysAmongTheStudentsFiles();
    void keepsItsValuesForTheNextDialog();
    void refusesABadCountOrSeed_data();
    void refusesABadCountOrSeed();
    void takesTheCountsAndSeedsAtTheLimits_data();
    void takesTheCountsAndSeedsAtTheLimits();
};

namespace {

// The folder macro must expand to a string literal, because the file name is joined to it at
// compile time.
const std::string kSetup = VORN_EXAMPLES_DIR "/two_by_three.TXT";

// Lets RunBatch run without output. Error messages are joined into one string with nothing between
// them.
class QuietSink final : public vorn::BatchSink {
public:
    void Report(const std::string&) override {}
    void Error(const std::string& message) override { errors += message; }
    void Progress(long long, long long) override {}
    std::string errors;
};

// Every file under `root`, by its path below it, with its bytes.
QMap<QString, QByteArray> Tree(const QString& root) {
    // QMap keeps its keys sorted, so the key lists of two trees can be compared directly, whatever
    // order the iterator walked the folders in.
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened is left out, so it shows up as a missing name when two
        // trees are compared.
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(root).relativeFilePath(path), file.readAll());
    }
    return files;
}

// The file names in `folder`.
QStringList Names(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// The files of data sets `first`..`last` of "study": in the students' folder the data
// files alone, in the teacher's the report, setup file and keys.
QStringList DataNames(int first, int last) {
    // Numbers are padded with zeros to four digits, so 3 gives study_0003.TXT. Both ends are
    // included, and a first above last gives an empty list.
    QStringList names;
    for (int i = first; i <= last; ++i)
        names.append(QStringLiteral("study_%1.TXT").arg(i, 4, 10, QLatin1Char('0')));
    return names;
}
// A finished set's files in the key folder; a cancelled set writes no grading sheet.
QStringList KeyNames(int first, int last, bool finished = true) {
    QStringList names;
    for (int i = first; i <= last; ++i)
        for (const char* end : {"_INFO.TXT", "_SETUP.TXT", "_SUMMARY.TXT", "_SUMMARY.csv"})
            names.append(QStringLiteral("study_%1%2").arg(i, 4, 10, QLatin1Char('0')).arg(QLatin1String(end)));
    if (finished)
        names.append(QStringLiteral("study_GRADES.csv"));
    // Names returns its list sorted by name and QCOMPARE looks at the order too, so this list
    // needs the same order. Digits sort before letters, which puts study_GRADES.csv after the
    // numbered files, and the capitals of .TXT sort before .csv.
    names.sort();
    return names;
}

// Sets the four text boxes and leaves the check boxes alone, so those keep what the previous
// dialog passed on. Overwriting all four texts is what keeps a test independent of the values
// typed in an earlier one.
void Fill(ClassSetDialog& dialog, const QString& count, const QString& seed, const QString& data, const QString& keys) {
    dialog.countBox->setText(count);
    dialog.seedBox->setText(seed);
    dialog.dataFolderBox->setText(data);
    dialog.keyFolderBox->setText(keys);
}

}  // namespace

// Makes three sets through the dialog, moves them aside, makes them again through RunBatch with
// the same options, and compares the two trees.
void ClassSetTest::writesWhatTheBatchRunWrites() {
    QTemporaryDir folder;
    FakeDialogs dialogs;
    ClassSetDialog dialog(dialogs, kSetup, "study.TXT");
    // Folders that do not exist yet, one of them nested. The reports name the files by
    // their paths, so both runs write to the same ones, the dialog's set moved aside.
    const QString root = folder.filePath(QStringLiteral("set"));
    Fill(dialog, QStringLiteral("3"), QStringLiteral("41"), root + QStringLiteral("/data"),
         root + QStringLiteral("/keys/deep"));
    // The run is over when accept returns, so the messages and files can be checked straight away.
    dialog.accept();
    QCOMPARE(dialogs.messages,
             QStringList{QStringLiteral("3 data sets were made.\n"
                                        "The students' data files are in:\n%1/data\n"
                                        "The answer keys, reports and setup files are in:\n%1/keys/deep")
                             .arg(root)});
    // Nothing in the students' folder names the design or a seed.
    QCOMPARE(Names(root + QStringLiteral("/data")), DataNames(1, 3));
    QCOMPARE(Names(root + QStringLiteral("/keys/deep")), KeyNames(1, 3));
    // Moving the whole root frees the original paths for the second run. Had that run used other
    // folders, the paths inside the reports would differ and the byte comparison would fail.
    QVERIFY(QDir().rename(root, folder.filePath(QStringLiteral("mine"))));

    vorn::BatchOptions options;
    options.setup_path = kSetup;
    options.output_path = (root + QStringLiteral("/data/study.TXT")).toStdString();
    // The seed and count must repeat what Fill typed above, 41 and 3, or the generated data would
    // differ.
    options.seed_text = "41";
    options.count = 3;
    options.summary = true;
    options.key_dir = (root + QStringLiteral("/keys/deep")).toStdString();
    options.quiet = true;
    // The separator ends up in the written numbers, so the batch run is given the locale's one to
    // match the dialog's files.
    options.decimal_separator = vorn::LocaleDecimalSeparator();
    // The dialog had to create its folders itself; for the batch run the test creates them
    // beforehand.
    QVERIFY(QDir().mkpath(root + QStringLiteral("/data")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/keys/deep")));
    QuietSink sink;
    QCOMPARE(vorn::RunBatch(options, sink), vorn::BatchStatus::Success);

    const QMap<QString, QByteArray> mine = Tree(folder.filePath(QStringLiteral("mine")));
    const QMap<QString, QByteArray> batch = Tree(root);
    // Names are compared before contents, so a missing or extra file fails here with both lists,
    // and the lookups in the loop below find an entry on both sides.
    QCOMPARE(mine.keys(), batch.keys());
    for (const QString& name : mine.keys())
        QVERIFY2(mine[name] == batch[name], qPrintable(name));
}

// A design with labelled levels: the data files hold the labels only when the box is
// ticked, as with --level-labels.
void ClassSetTest::writesLevelLabelsWhenAsked() {
    // The example setup file is copied with an extension section added that names the two levels
    // of factor 1. Two dialogs then make one set from the copy with the same seed, differing in
    // the labels box alone.
    QTemporaryDir folder;
    QFile example(QString::fromStdString(kSetup));
    QVERIFY(example.open(QIODevice::ReadOnly));
    const QString setup = folder.filePath(QStringLiteral("labelled.TXT"));
    QFile labelled(setup);
    QVERIFY(labelled.open(QIODevice::WriteOnly));
    labelled.write(example.readAll() +
                   "[VORN extensions 1]\r\nfactor 1 level 1 label = lecture\r\n"
                   "factor 1 level 2 label = seminar\r\n");
    labelled.close();
    FakeDialogs dialogs;
    for (const bool labels : {false, true}) {
        ClassSetDialog dialog(dialogs, setup.toStdString(), "study.TXT");
        const QString root = folder.filePath(labels ? QStringLiteral("labels") : QStringLiteral("codes"));
        Fill(dialog, QStringLiteral("1"), QStringLiteral("5"), root + QStringLiteral("/data"),
             root + QStringLiteral("/keys"));
        // Set in both rounds and not just when ticked, because the dialog starts with the box as
        // the previous one left it.
        dialog.levelLabelsBox->setChecked(labels);
        dialog.accept();
        QFile data(root + QStringLiteral("/data/study_0001.TXT"));
        QVERIFY(data.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = data.readAll().split('\n');
        QVERIFY(lines.size() > 2);
        // The text before the first comma of the second line is the level of factor 1: the code 1
        // without labels, lecture with them.
        QCOMPARE(lines[1].left(lines[1].indexOf(',')), labels ? QByteArray("lecture") : QByteArray("1"));
    }
    ClassSetDialog next(dialogs, setup.toStdString(), "study.TXT");
    next.levelLabelsBox->setChecked(false);  // the next tests' dialogs begin without it
    // Cancelling passes the values on as well, so no set has to be made just to store the unticked
    // box.
    next.reject();
}

// Starts a run far too long to finish, cancels it through the progress window, and checks that
// what remains is an unbroken series of complete sets from number 1.
void ClassSetTest::cancelKeepsTheFinishedSets() {
    QTemporaryDir folder;
    FakeDialogs dialogs;
    ClassSetDialog dialog(dialogs, kSetup, "study.TXT");
    const QString data = folder.filePath(QStringLiteral("data"));
    const QString keys = folder.filePath(QStringLiteral("keys"));
    Fill(dialog, QStringLiteral("2000"), QStringLiteral("1"), data, keys);
    // Cancel once the first sets are written.
    QTimer poll;
    // accept does not return until the run ends, so the click has to come from a timer that fires
    // while the run lets events through. The progress window may not exist yet at a tick, hence
    // the null check, and waiting for a value of 2 makes sure that some sets are finished.
    connect(&poll, &QTimer::timeout, &dialog, [&] {
        auto* progress = dialog.findChild<QProgressDialog*>(QStringLiteral("ClassSetProgress"));
        if (progress && progress->value() >= 2)
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    poll.start(5);
    dialog.accept();
    poll.stop();

    QCOMPARE(dialogs.messages.size(), 1);
    // The four question marks match exactly four characters, so study_0001.TXT is counted and a
    // longer name such as study_0001_SETUP.TXT is not. The number of matches is what the message
    // must report.
    const QStringList dataFiles = QDir(data).entryList({QStringLiteral("study_????.TXT")}, QDir::Files);
    const qsizetype made = dataFiles.size();
    QVERIFY2(made >= 2 && made < 2000, qPrintable(QString::number(made) + dialogs.messages.join(' ')));
    // The count fills %1 first; the call with two arguments then fills %2 and %3 in one pass, so a
    // percent sign in a folder name is not taken for another place marker.
    QCOMPARE(dialogs.messages[0], QStringLiteral("Cancelled: %1 of 2000 data sets were made.\n"
                                                 "The students' data files are in:\n%2\n"
                                                 "The answer keys, reports and setup files are in:\n%3")
                                      .arg(made)
                                      .arg(data, keys));
    // Exactly the first sets, each with all its files, and nothing of the next.
    for (qsizetype i = 1; i <= made; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        QVERIFY(dataFiles.contains(QStringLiteral("study_%1.TXT").arg(number)));
        QVERIFY(QFile::exists(QDir(keys).filePath(QStringLiteral("study_%1_SUMMARY.TXT").arg(number))));
    }
    // The full listings rule out leftovers of the set that was being written when the cancel came.
    // The key folder is expected without the grading sheet.
    QCOMPARE(Names(data), DataNames(1, static_cast<int>(made)));
    QCOMPARE(Names(keys), KeyNames(1, static_cast<int>(made), false));
    // Writes work again after the stop.
    QVERIFY(vorn::WriteStopSignal() == 0);
}

// Makes a set of 4, then tries a set of 2 in the same folders, first answering No and then Yes to
// the question about replacing.
void ClassSetTest::replacingASetAsksThenRemovesItsExtraFiles() {
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("data"));
    const QString keys = folder.filePath(QStringLiteral("keys"));
    QStringList questions;
    // The confirm callback holds this by reference, so changing it between calls of make changes
    // the answer of the next dialog.
    bool answer = false;
    // Runs one dialog and returns true if it closed after exactly one message or error. A No at
    // the question gives no message and leaves the dialog visible, so the result is then false.
    const auto make = [&](const QString& count) {
        FakeDialogs dialogs;
        ClassSetDialog dialog(dialogs, kSetup, "study.TXT");
        dialog.confirm = [&](const QString& question) {
            questions.append(question);
            return answer;
        };
        Fill(dialog, count, QStringLiteral("7"), data, keys);
        // The dialog must be shown first, or isVisible would be false afterwards whether or not
        // accept closed it.
        dialog.show();
        dialog.accept();
        return dialogs.messages.size() + dialogs.errors.size() == 1 && !dialog.isVisible();
    };

    // Empty folders: no question.
    QVERIFY(make(QStringLiteral("4")));
    QVERIFY(questions.isEmpty());
    // A setup file beside the data files, as an older version left it, holds the answers.
    QVERIFY(QFile::copy(QDir(keys).filePath(QStringLiteral("study_0001_SETUP.TXT")),
                        QDir(data).filePath(QStringLiteral("study_0001_SETUP.TXT"))));
    // Kept for the comparison at the end: with seed 7 both times, the first data set must have the
    // same bytes in a set of 2 as in a set of 4.
    const QByteArray firstOfFour = Tree(data).value(QStringLiteral("study_0001.TXT"));

    // A set of 2 over it: asked, and No leaves everything as it was, the dialog open.
    QVERIFY(!make(QStringLiteral("2")));
    QCOMPARE(questions.size(), 1);
    // The 11 files to remove are 3 in the data folder (the copied setup file and data sets 3 and
    // 4) and 8 in the key folder (four for each of those two sets). The key folder's list names
    // three and sums up the other 5.
    QCOMPARE(questions[0], QStringLiteral("The folders hold a class set of this name already. 10 of its files will be "
                                          "replaced. These 11, which the new set does not write, will be removed:\n"
                                          "In %1:\n    study_0001_SETUP.TXT\n    study_0003.TXT\n    study_0004.TXT\n"
                                          "In %2:\n    study_0003_INFO.TXT\n    study_0003_SETUP.TXT\n"
                                          "    study_0003_SUMMARY.TXT\n    and 5 more\n\n"
                                          "Replace the earlier set?")
                               .arg(QDir::toNativeSeparators(data), QDir::toNativeSeparators(keys)));
    // The added name has to be sorted into place: a dot sorts before an underscore, so
    // study_0001_SETUP.TXT comes right after study_0001.TXT.
    QStringList withSetup = DataNames(1, 4) << QStringLiteral("study_0001_SETUP.TXT");
    withSetup.sort();
    QCOMPARE(Names(data), withSetup);
    QCOMPARE(Names(keys), KeyNames(1, 4));

    // Yes: the folders hold the new set alone, each file written anew.
    answer = true;
    QVERIFY(make(QStringLiteral("2")));
    // The listing also shows that the copied setup file is gone from the students' folder.
    QCOMPARE(Names(data), DataNames(1, 2));
    QCOMPARE(Names(keys), KeyNames(1, 2));
    QCOMPARE(Tree(data).value(QStringLiteral("study_0001.TXT")), firstOfFour);  // the same seed
}

void ClassSetTest::refusesKeysAmongTheStudentsFiles_data() {
    QTest::addColumn<QString>("keys");  // below the temporary folder
    QTest::newRow("the same folder") << "data";
    // The text differs from the data folder's path although it leads to the same place, so
    // comparing the two as typed would let it through.
    QTest::newRow("the same folder spelt otherwise") << "data/../data/";
    QTest::newRow("a folder inside it") << "data/keys";
}

void ClassSetTest::refusesKeysAmongTheStudentsFiles() {
    QFETCH(QString, keys);
    QTemporaryDir folder;
    FakeDialogs dialogs;
    ClassSetDialog dialog(dialogs, kSetup, "study.TXT");
    Fill(dialog, QStringLiteral("2"), QStringLiteral("1"), folder.filePath(QStringLiteral("data")),
         folder.filePath(keys));
    dialog.show();
    dialog.accept();
    QCOMPARE(dialogs.messages,
             QStringList{QStringLiteral("Choose a folder for your keys that is not the students' "
                                        "folder or inside it: the students get their folder whole.")});
    QVERIFY(dialog.isVisible());
    // The refusal comes before any folder is created. The check must therefore work on paths that
    // do not exist yet.
    QVERIFY(!QDir(folder.filePath(QStringLiteral("data"))).exists());

    // Beside it, with a name that begins the same, is another folder.
    Fill(dialog, QStringLiteral("2"), QStringLiteral("1"), folder.filePath(QStringLiteral("data")),
         folder.filePath(QStringLiteral("data_keys")));
    // readOptions checks the boxes and returns the options without making a set. A plain test of
    // whether the key path begins with the data path would wrongly refuse data_keys.
    QVERIFY(dialog.readOptions());
    QVERIFY(dialog.readOptions()->format == vorn::DataFormat::Wide);
    dialog.longDataBox->setChecked(true);
    QVERIFY(dialog.readOptions()->format == vorn::DataFormat::Long);
    // Unticked again because the next row expects Wide from a new dialog, which takes over the
    // boxes of this one.
    dialog.longDataBox->setChecked(false);
}

// The first dialog goes out of scope before the second is built, so the values must be held
// outside the dialog object. The folders are never created, since both dialogs are rejected.
void ClassSetTest::keepsItsValuesForTheNextDialog() {
    FakeDialogs dialogs;
    const QStringList typed{QStringLiteral("12"), QStringLiteral("99"), QStringLiteral("/somewhere/students"),
                            QStringLiteral("/somewhere/teacher")};
    {
        ClassSetDialog dialog(dialogs, kSetup, "study.TXT");
        Fill(dialog, typed[0], typed[1], typed[2], typed[3]);
        dialog.writeKeysBox->setChecked(false);
        dialog.longDataBox->setChecked(true);
        dialog.levelLabelsBox->setChecked(true);
        dialog.reject();  // kept when cancelled too
    }
    ClassSetDialog next(dialogs, kSetup, "study.TXT");
    QCOMPARE((QStringList{next.countBox->text(), next.seedBox->text(), next.dataFolderBox->text(),
                          next.keyFolderBox->text()}),
             typed);
    QVERIFY(!next.writeKeysBox->isChecked());
    QVERIFY(next.longDataBox->isChecked());
    QVERIFY(next.levelLabelsBox->isChecked());
    // Puts the three boxes back for the tests that follow. The four texts can stay, because Fill
    // overwrites them.
    next.writeKeysBox->setChecked(true);
    next.longDataBox->setChecked(false);
    next.levelLabelsBox->setChecked(false);
    next.reject();
}

// Sets take consecutive seeds, so the highest first seed is 2147483647 - count + 1. That gives
// 2147483647 for one set, 2147483646 for two and 2147473649 for 9999, which is why the expected
// message varies with the count.
void ClassSetTest::refusesABadCountOrSeed_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("message");
    const QString badCount = QStringLiteral("The number of data sets must be a whole number from 1 to 9999.");
    QTest::newRow("count 0") << "0"
                             << "1" << badCount;
    QTest::newRow("count text") << "ten"
                                << "1" << badCount;
    QTest::newRow("count negative") << "-3"
                                    << "1" << badCount;
    QTest::newRow("count too many") << "10000"
                                    << "1" << badCount;
    QTest::newRow("seed 0")
        << "2"
        << "0"
        << "The first seed must be a whole number from 1 to 2147483646 (less the number of data sets).";
    QTest::newRow("seed decimal")
        << "1"
        << "1.5"
        << "The first seed must be a whole number from 1 to 2147483647 (less the number of data sets).";
    // The first of the two seeds is still in range, but the second would be 2147483648.
    QTest::newRow("last seed beyond")
        << "2"
        << "2147483647"
        << "The first seed must be a whole number from 1 to 2147483646 (less the number of data sets).";
    // Texts at and beyond the top of a long long, where adding the count overflows.
    QTest::newRow("count largest long long") << "9223372036854775807"
                                             << "1" << badCount;
    QTest::newRow("count beyond long long") << "99999999999999999999"
                                            << "1" << badCount;
    const QString badSeedOf1 =
        QStringLiteral("The first seed must be a whole number from 1 to 2147483647 (less the number of data sets).");
    const QString badSeedOf9999 =
        QStringLiteral("The first seed must be a whole number from 1 to 2147473649 (less the number of data sets).");
    QTest::newRow("seed largest long long") << "1"
                                            << "9223372036854775807" << badSeedOf1;
    QTest::newRow("seed largest long long, many sets") << "9999"
                                                       << "9223372036854775807" << badSeedOf9999;
    // This is 2 to the power 64, plus 1. A conversion that wrapped round at 64 bits would read it
    // as the valid seed 1.
    QTest::newRow("seed beyond long long") << "1"
                                           << "18446744073709551617" << badSeedOf1;
    QTest::newRow("seed negative") << "1"
                                   << "-1" << badSeedOf1;
    QTest::newRow("seed smallest long long") << "1"
                                             << "-9223372036854775808" << badSeedOf1;
    QTest::newRow("seed just beyond 32 bits") << "1"
                                              << "2147483648" << badSeedOf1;
    // The last of the 9999 seeds would be 2147473650 + 9998 = 2147483648, one too high.
    QTest::newRow("seed one past the last, many sets") << "9999"
                                                       << "2147473650" << badSeedOf9999;
    QTest::newRow("seed empty") << "1"
                                << "" << badSeedOf1;
    QTest::newRow("seed in words") << "1"
                                   << "one" << badSeedOf1;
}

// Feeds one bad pair to a visible dialog and expects exactly one message, with neither folder
// created.
void ClassSetTest::refusesABadCountOrSeed() {
    QFETCH(QString, count);
    QFETCH(QString, seed);
    QFETCH(QString, message);
    QTemporaryDir folder;
    FakeDialogs dialogs;
    ClassSetDialog dialog(dialogs, kSetup, "study.TXT");
    Fill(dialog, count, seed, folder.filePath(QStringLiteral("data")), folder.filePath(QStringLiteral("keys")));
    dialog.show();
    dialog.accept();
    QCOMPARE(dialogs.messages, QStringList{message});
    QVERIFY(dialog.isVisible());  // open for a correction
    QVERIFY(!QDir(folder.filePath(QStringLiteral("data"))).exists());
    QVERIFY(!QDir(folder.filePath(QStringLiteral("keys"))).exists());
}

void ClassSetTest::takesTheCountsAndSeedsAtTheLimits_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("seed");
    QTest::newRow("one set, the last seed") << "1"
                                            << "2147483647";
    QTest::newRow("most sets, the first seed") << "9999"
                                               << "1";
    // The last seed is 2147473649 + 9998 = 2147483647, exactly the highest one allowed.
    QTest::newRow("most sets ending at the last seed") << "9999"
                                                       << "2147473649";
    QTest::newRow("spaces around") << " 2 "
                                   << " 2147483646 ";
}

// Stops at readOptions and does not call accept, so the rows with 9999 sets check the limits
// without writing any files.
void ClassSetTest::takesTheCountsAndSeedsAtTheLimits() {
    QFETCH(QString, count);
    QFETCH(QString, seed);
    QTemporaryDir folder;
    FakeDialogs dialogs;
    ClassSetDialog dialog(dialogs, kSetup, "study.TXT");
    Fill(dialog, count, seed, folder.filePath(QStringLiteral("data")), folder.filePath(QStringLiteral("keys")));
    const std::optional<vorn::BatchOptions> options = dialog.readOptions();
    // The options are dereferenced below, so an empty result must end the test here; the dialog's
    // own message then tells why.
    QVERIFY2(options, qPrintable(dialogs.messages.join(' ')));
    QCOMPARE(options->count.value_or(0), count.trimmed().toLongLong());
    QCOMPARE(QString::fromStdString(options->seed_text.value_or("")), seed.trimmed());
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(ClassSetTest)
#include "class_set_test.moc"
