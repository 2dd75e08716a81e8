#pragma once

#include <functional>
#include <string>

#include <QDialog>

#include "batch/batch.h"

class QCheckBox;
class QLineEdit;
class QProgressDialog;
class UiDialogs;

// File > Make Class Set...: the current design written as many times as there are
// students, each data set from the next seed, the data files alone in one folder and
// the answer keys, reports and setup files in another, exactly as vorn-batch writes
// them with -n COUNT -s SEED -o DATA/NAME --summary --key-dir KEYS (and --format long
// and --level-labels when chosen). An earlier set in the folders is replaced only when
// the user agrees, and its files that the new set does not write are then removed. The
// sets are written on a worker thread behind a progress dialog whose Cancel keeps the
// finished sets and removes the one in progress. The fields keep what they held when the
// last dialog closed, for as long as the program runs.
class ClassSetDialog final : public QDialog {
    Q_OBJECT

public:
    // `setupPath`: the design as a setup file; `dataFileName`: the name the data files
    // are numbered from (VORN.TXT gives VORN_0001.TXT, ...).
    ClassSetDialog(UiDialogs& dialogs, std::string setupPath, std::string dataFileName, QWidget* parent = nullptr);

    // The options the fields give, or an empty optional after telling the user what is
    // wrong with them.
    [[nodiscard]] std::optional<vorn::BatchOptions> readOptions();

    // Writes the sets of `options` behind a progress dialog; tells the user how it
    // ended. Returns the data sets finished.
    long long makeSets(const vorn::BatchOptions& options);

    QLineEdit* countBox = nullptr;
    QLineEdit* seedBox = nullptr;
    QLineEdit* dataFolderBox = nullptr;
    QLineEdit* keyFolderBox = nullptr;
    QCheckBox* writeKeysBox = nullptr;
    QCheckBox* longDataBox = nullptr;     // --format long
    QCheckBox* levelLabelsBox = nullptr;  // --level-labels

    // Asks a yes-or-no question (replace an earlier set?); true for yes. A message box
    // unless replaced.
    std::function<bool(const QString& question)> confirm;

    void accept() override;
    void done(int result) override;

private:
    // Whether the run may go ahead over what the folders hold of an earlier set: asks
    // when they hold any, then removes the files of it that the run would leave.
    [[nodiscard]] bool replaceEarlierSet(const vorn::BatchOptions& options);

    QLineEdit* folderRow(class QGridLayout* grid, int row, const QString& label, const char* name);

    UiDialogs& m_dialogs;
    std::string m_setupPath;
    std::string m_dataFileName;
};
