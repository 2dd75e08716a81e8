/*
 * Turns the dialog's fields into one batch run. accept() drives it: readOptions checks the fields
 * and builds the options, the two folders are created, replaceEarlierSet asks about old files and
 * clears them, and makeSets runs the batch. The batch works on a worker thread while a progress
 * dialog keeps an event loop going on the calling thread. The two meet in ClassSetSink, which
 * queues progress across and locks the error text, and in a status read after the worker has
 * ended. The field contents outlive the dialog in a function-local static that done() writes and
 * the constructor reads.
 */
#include "class_set_dialog.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <mutex>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "batch/class_set.h"
#include "dialogs.h"
#include "platform/write_stop.h"
#include "window_parts.h"

namespace {

// Collects what RunBatch reports on the worker thread and moves the progress over to
// the dialog's thread.
class ClassSetSink final : public vorn::BatchSink {
public:
    // The progress dialog is borrowed, not owned, and must outlive the run that reports here.
    // makeSets sees to that by waiting for the worker before its locals go away.
    explicit ClassSetSink(QProgressDialog* progress) : m_progress(progress) {}

    void Report(const std::string&) override {}
    void Error(const std::string& message) override {
        const std::lock_guard lock(m_mutex);
        m_errors += message;
    }
    void Warning(const std::string&) override {}
    void Progress(long long done, long long total) override {
        m_done = done;
        // Widgets may be touched on their own thread alone, so the label and value are set by a
        // call queued to the progress dialog's thread. The numbers are captured by value because
        // the worker may have moved on when the call runs. With the dialog as context, a call
        // still waiting when it is destroyed is dropped.
        QMetaObject::invokeMethod(
            m_progress,
            [progress = m_progress, done, total] {
                progress->setLabelText(QObject::tr("Data set %1 of %2 written").arg(done).arg(total));
                // The narrowing to int loses nothing for options from readOptions, where the count
                // is at most 9999.
                progress->setValue(static_cast<int>(done));
            },
            Qt::QueuedConnection);
    }

    [[nodiscard]] long long done() const { return m_done; }
    [[nodiscard]] std::string errors() const {
        const std::lock_guard lock(m_mutex);
        return m_errors;
    }

private:
    QProgressDialog* m_progress;
    std::atomic<long long> m_done{0};
    mutable std::mutex m_mutex;
    std::string m_errors;
};

// A whole number in decimal digits from `low` to `high`, or nothing. Digits beyond
// what a long long holds are nothing too, so that no caller does arithmetic with a
// number it has not bounded.
std::optional<long long> wholeNumber(const QString& text, long long low, long long high) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    // The digit test turns away signs and inner spaces, so "+5" and "1 000" give nothing. Blank
    // text passes the loop but fails the conversion below, which leaves `ok` false.
    for (const QChar c : trimmed)
        if (!c.isDigit())
            return std::nullopt;
    const long long value = trimmed.toLongLong(&ok);
    return ok && value >= low && value <= high ? std::optional(value) : std::nullopt;
}

// What the fields held when the last dialog closed: kept while the program runs, as
// a user making several sets expects, and never saved (the program keeps no settings).
struct Fields {
    QString count = QStringLiteral("30");
    QString seed = QStringLiteral("1001");
    QString dataFolder;  // empty: class_data in the working directory
    QString keyFolder;   // empty: class_keys there
    bool writeKeys = true;
    bool longData = false;
    bool levelLabels = false;
};

Fields& lastFields() {
    static Fields fields;
    return fields;
}

// `paths` (sorted) as a list the user can read: each folder once, then the first
// `shown` file names in it, so that no line holds a whole path to be wrapped.
QString listed(const std::vector<std::string>& paths, qsizetype shown) {
    QStringList lines;
    QString folder;
    qsizetype inFolder = 0;
    // Ends a folder's listing by telling how many names were held back. Five files with `shown` at
    // 3 give three names and then "and 2 more". Before the first folder the count is 0, so no line
    // is added.
    const auto closeFolder = [&] {
        if (inFolder > shown)
            lines.append(QObject::tr("    and %1 more").arg(inFolder - shown));
    };
    for (const std::string& path : paths) {
        const QFileInfo file(QString::fromStdString(path));
        // A heading is written when the folder differs from the previous path's, which is why the
        // order of the paths matters: files of one folder that were not neighbours would get a
        // second heading and a count starting over.
        if (file.path() != folder) {
            closeFolder();
            folder = file.path();
            inFolder = 0;
            lines.append(QObject::tr("In %1:").arg(QDir::toNativeSeparators(folder)));
        }
        if (++inFolder <= shown)
            lines.append(QStringLiteral("    ") + file.fileName());
    }
    // The last folder has no successor to close it, so its remainder is added here.
    closeFolder();
    return lines.join(QLatin1Char('\n'));
}

// Resolves against the working directory and folds "." and ".." parts, so that two spellings of a
// folder can be compared as text: "x/../class_data" and "class_data" come out the same.
QString absoluteFolder(const QString& folder) { return QDir::cleanPath(QDir::current().absoluteFilePath(folder)); }

}  // namespace

ClassSetDialog::ClassSetDialog(UiDialogs& dialogs, std::string setupPath, std::string dataFileName, QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs), m_setupPath(std::move(setupPath)), m_dataFileName(std::move(dataFileName)) {
    setObjectName(QStringLiteral("ClassSetDialog"));
    setWindowTitle(tr("Make Class Set"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrappedLabel(tr("Writes the current design once per student, each data set from "
                                      "the next seed. The students' folder gets the data files alone, so "
                                      "that it can be handed out as it is; the answer keys, reports and "
                                      "setup files, which show the design and the seeds, go to yours."),
                                   this, "ClassSetIntro"));
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const Fields& last = lastFields();
    countBox = named(new QLineEdit(last.count, this), "ClassSetCount");
    seedBox = named(new QLineEdit(last.seed, this), "ClassSetSeed");
    auto* countLabel = new QLabel(tr("&Number of data sets:"), this);
    countLabel->setBuddy(countBox);
    auto* seedLabel = new QLabel(tr("&First seed:"), this);
    seedLabel->setBuddy(seedBox);
    grid->addWidget(countLabel, 0, 0);
    grid->addWidget(countBox, 0, 1, 1, 2);
    grid->addWidget(seedLabel, 1, 0);
    grid->addWidget(seedBox, 1, 1, 1, 2);
    dataFolderBox = folderRow(grid, 2, tr("&Students' data folder:"), "ClassSetDataFolder");
    keyFolderBox = folderRow(grid, 3, tr("&Teacher's folder:"), "ClassSetKeyFolder");
    // The default is worked out from the working directory when the dialog opens. After that the
    // remembered text is used as it was, and the default comes back if the field was left empty.
    dataFolderBox->setText(last.dataFolder.isEmpty() ? QDir::current().filePath(QStringLiteral("class_data"))
                                                     : last.dataFolder);
    keyFolderBox->setText(last.keyFolder.isEmpty() ? QDir::current().filePath(QStringLiteral("class_keys"))
                                                   : last.keyFolder);
    writeKeysBox = named(new QCheckBox(tr("Write answer &keys"), this), "ClassSetWriteKeys");
    writeKeysBox->setChecked(last.writeKeys);
    grid->addWidget(writeKeysBox, 4, 1, 1, 2);
    longDataBox =
        named(new QCheckBox(tr("Write the data files &long: a line per case and variable"), this), "ClassSetLongData");
    longDataBox->setChecked(last.longData);
    grid->addWidget(longDataBox, 5, 1, 1, 2);
    levelLabelsBox = named(new QCheckBox(tr("Write level &labels instead of numbers"), this), "ClassSetLevelLabels");
    levelLabelsBox->setToolTip(
        tr("The data files' factor columns hold the levels' labels (Change Names) instead of "
           "their numbers; a level without a label keeps its number."));
    levelLabelsBox->setChecked(last.levelLabels);
    grid->addWidget(levelLabelsBox, 6, 1, 1, 2);
    grid->setColumnMinimumWidth(1, 320);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&Make"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ClassSetMake"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ClassSetDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    confirm = [this](const QString& question) {
        return QMessageBox::question(this, windowTitle(), question) == QMessageBox::Yes;
    };
}

// QDialog's accept and reject both end here, so the fields are remembered after Cancel as well as
// after Make.
void ClassSetDialog::done(int result) {
    // The values are matched to the members of Fields by position. Reordering either list would
    // swap texts or check marks without a compile error.
    lastFields() = {countBox->text(),           seedBox->text(),           dataFolderBox->text(),
                    keyFolderBox->text(),       writeKeysBox->isChecked(), longDataBox->isChecked(),
                    levelLabelsBox->isChecked()};
    QDialog::done(result);
}

QLineEdit* ClassSetDialog::folderRow(QGridLayout* grid, int row, const QString& label, const char* name) {
    auto* box = named(new QLineEdit(this), name);
    auto* caption = new QLabel(label, this);
    caption->setBuddy(box);
    auto* browse = new QPushButton(tr("Browse..."), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a field could
    // then open the folder chooser instead of pressing Make.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, [this, box] {
        const QString folder = QFileDialog::getExistingDirectory(this, tr("Choose a Folder"), box->text());
        // An empty result means the chooser was cancelled, and the typed folder stays.
        if (!folder.isEmpty())
            box->setText(folder);
    });
    grid->addWidget(caption, row, 0);
    grid->addWidget(box, row, 1);
    grid->addWidget(browse, row, 2);
    return box;
}

// Checks the fields in turn and stops at the first bad one, moving the focus to it. The count has
// to be read before the seed, because the seed's upper limit depends on it.
std::optional<vorn::BatchOptions> ClassSetDialog::readOptions() {
    const std::optional<long long> count = wholeNumber(countBox->text(), 1, 9999);
    if (!count) {
        m_dialogs.message(this, tr("The number of data sets must be a whole number from 1 to 9999."));
        countBox->setFocus();
        return std::nullopt;
    }
    // The last seed bounded by subtracting from the maximum: adding the count to a seed
    // near the top of a long long would overflow.
    const std::optional<long long> seed =
        wholeNumber(seedBox->text(), vorn::kMinBatchSeed, vorn::kMaxBatchSeed - *count + 1);
    // With 30 data sets the seeds run from the first to the first plus 29, so the highest first
    // seed is kMaxBatchSeed - 29 and the last one then lands exactly on the maximum.
    if (!seed) {
        m_dialogs.message(this, tr("The first seed must be a whole number from %1 to %2 (less the number "
                                   "of data sets).")
                                    .arg(vorn::kMinBatchSeed)
                                    .arg(vorn::kMaxBatchSeed - *count + 1));
        seedBox->setFocus();
        return std::nullopt;
    }
    const QString dataFolder = dataFolderBox->text().trimmed();
    const QString keyFolder = keyFolderBox->text().trimmed();
    if (dataFolder.isEmpty() || keyFolder.isEmpty()) {
        m_dialogs.message(this, tr("Choose both folders."));
        (dataFolder.isEmpty() ? dataFolderBox : keyFolderBox)->setFocus();
        return std::nullopt;
    }
    // The students are given their folder whole, so the keys may lie neither in it nor
    // below it.
    const QString students = absoluteFolder(dataFolder);
    const QString teacher = absoluteFolder(keyFolder);
    // The added slash keeps the test to whole folder names: with students in /a/data, /a/data/keys
    // is refused but /a/data2 is accepted. The reverse nesting, students' folder inside the
    // teacher's, is allowed.
    if (teacher == students || teacher.startsWith(students + QLatin1Char('/'))) {
        m_dialogs.message(this, tr("Choose a folder for your keys that is not the students' folder or inside "
                                   "it: the students get their folder whole."));
        keyFolderBox->setFocus();
        return std::nullopt;
    }
    vorn::BatchOptions options;
    options.setup_path = m_setupPath;
    // The folder goes in as typed, without being made absolute. accept() and makeSets get it back
    // from this path with parent_path().
    options.output_path = QDir(dataFolder).filePath(QString::fromStdString(m_dataFileName)).toStdString();
    options.seed_text = std::to_string(*seed);
    options.count = *count;
    options.summary = writeKeysBox->isChecked();
    options.format = longDataBox->isChecked() ? vorn::DataFormat::Long : vorn::DataFormat::Wide;
    options.level_labels = levelLabelsBox->isChecked();
    options.key_dir = keyFolder.toStdString();
    options.quiet = false;  // the progress comes only when not quiet; the seed line is dropped
    options.decimal_separator = vorn::LocaleDecimalSeparator();
    return options;
}

// A failed check, a folder that cannot be made or a refused replacement returns early and leaves
// the dialog open with its fields intact. Nothing is written or removed before the options are
// complete and both folders exist.
void ClassSetDialog::accept() {
    guardedAction(m_dialogs, this, [this] {
        const std::optional<vorn::BatchOptions> options = readOptions();
        if (!options)
            return;
        for (const std::string& folder :
             {*options->key_dir, std::filesystem::path(options->output_path).parent_path().string()}) {
            // mkpath also succeeds when the folder is already there, so repeated runs into the
            // same folders pass.
            if (!QDir().mkpath(QString::fromStdString(folder))) {
                m_dialogs.error(this, tr("Cannot create the folder %1").arg(QString::fromStdString(folder)));
                return;
            }
        }
        if (!replaceEarlierSet(*options))
            return;
        // The count returned is not needed: makeSets has told the user how the run ended, and the
        // dialog closes even after a cancelled or failed run.
        makeSets(*options);
        QDialog::accept();
    });
}

// Files the new run will overwrite are merely counted in the question; those it would leave behind
// are listed and then deleted here, before the run starts. A false return means that the user
// declined or a file could not be removed, and the caller must not go on.
bool ClassSetDialog::replaceEarlierSet(const vorn::BatchOptions& options) {
    const vorn::EarlierSetFiles earlier = vorn::FindEarlierSetFiles(options);
    if (earlier.Empty())
        return true;
    constexpr qsizetype kShown = 3;  // in each folder
    QString question = tr("The folders hold a class set of this name already.");
    if (!earlier.replaced.empty())
        question += QLatin1Char(' ') + tr("%1 of its files will be replaced.").arg(earlier.replaced.size());
    if (!earlier.left.empty())
        question += QLatin1Char(' ') +
                    tr("These %1, which the new set does not write, will be removed:").arg(earlier.left.size()) +
                    QLatin1Char('\n') + listed(earlier.left, kShown);
    question += QStringLiteral("\n\n") + tr("Replace the earlier set?");
    if (!confirm(question))
        return false;
    for (const std::string& path : earlier.left) {
        std::error_code error;
        // remove() returns false without an error when the file is already gone, which is as good
        // as removed. A real error stops the loop, and files deleted before it stay deleted.
        if (!std::filesystem::remove(path, error) && error) {
            m_dialogs.error(this, tr("Cannot remove %1: %2")
                                      .arg(QDir::toNativeSeparators(QString::fromStdString(path)),
                                           QString::fromLocal8Bit(error.message().c_str())));
            return false;
        }
    }
    return true;
}

long long ClassSetDialog::makeSets(const vorn::BatchOptions& options) {
    const long long total = options.count.value_or(1);
    QProgressDialog progress(tr("Writing the data sets..."), tr("Cancel"), 0, static_cast<int>(total), this);
    progress.setObjectName(QStringLiteral("ClassSetProgress"));
    progress.setWindowTitle(tr("Make Class Set"));
    // The label alone would make the window narrower than its title bar needs for the
    // title beside its buttons.
    progress.setMinimumWidth(
        std::max(progress.sizeHint().width(), 3 * fontMetrics().horizontalAdvance(progress.windowTitle())));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Left on, these two would reset and hide the dialog as soon as the value reached the total,
    // ending exec() before the worker had finished.
    progress.setAutoClose(false);
    progress.setAutoReset(false);

    ClassSetSink sink(&progress);
    // Written by the worker and read after wait(), which orders the two accesses, so it needs no
    // atomic.
    vorn::BatchStatus status = vorn::BatchStatus::Success;
    std::atomic<bool> cancelled{false};
    // RunBatch stops between and inside file writes once a write stop is requested;
    // the flag is the process's, so it is cleared again when the worker is done.
    connect(&progress, &QProgressDialog::canceled, &progress, [&cancelled] {
        cancelled = true;
        vorn::RequestWriteStop(SIGINT);
    });
    // The lambda refers to locals and to the caller's options, which is sound because this method
    // waits for the thread before it returns.
    QThread* worker = QThread::create([&] { status = vorn::RunBatch(options, sink); });
    // The signal comes from the worker thread, and with the dialog as context the call is queued
    // to the dialog's thread. Should the worker finish before exec() starts, the call waits for
    // its event loop and still closes the dialog.
    connect(worker, &QThread::finished, &progress, [&progress] { progress.done(0); });
    worker->start();
    progress.exec();
    // Cancel closes the dialog at once while the worker may still be inside a write. The status,
    // the sink and the files on disk are settled once this returns, and the stop flag must not be
    // cleared earlier or the worker could miss it.
    worker->wait();
    delete worker;
    vorn::ClearWriteStop();

    const long long done = sink.done();
    const auto shownFolder = [](const std::string& folder) {
        return QDir::toNativeSeparators(absoluteFolder(QString::fromStdString(folder)));
    };
    // Each folder on a line of its own, so that a long path is not broken at its slashes.
    const QString keysIn = options.summary ? tr("The answer keys, reports and setup files are in:\n%1")
                                           : tr("The reports and setup files are in:\n%1");
    const QString where = tr("The students' data files are in:\n%1")
                              .arg(shownFolder(std::filesystem::path(options.output_path).parent_path().string())) +
                          QLatin1Char('\n') + keysIn.arg(shownFolder(options.key_dir.value_or(std::string())));
    // A Cancel that arrives after the last set was written leaves the status at Success and is
    // reported as a completed run.
    if (cancelled && status != vorn::BatchStatus::Success) {
        // The set in progress may have some of its files; none of them is kept.
        if (done < total) {
            const vorn::BatchFileNames names =
                vorn::FilesBeside(vorn::NumberedDataPath(options.output_path, done + 1, total), options.key_dir);
            for (const std::string& file : {names.data, names.info, names.setup, names.summary, names.summary_csv}) {
                // Some of these files may not have been written yet, so a failure to remove one is
                // passed over.
                std::error_code ignored;
                std::filesystem::remove(file, ignored);
            }
        }
        m_dialogs.message(
            this, tr("Cancelled: %1 of %2 data sets were made.").arg(done).arg(total) + QLatin1Char('\n') + where);
    } else if (status != vorn::BatchStatus::Success) {
        m_dialogs.error(
            this,
            tr("%1\n%2 of %3 data sets were made.").arg(QString::fromStdString(sink.errors())).arg(done).arg(total));
    } else {
        m_dialogs.message(this, tr("%1 data sets were made.").arg(done) + QLatin1Char('\n') + where);
    }
    return done;
}
