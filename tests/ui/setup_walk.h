#pragma once

#include <functional>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "window_test_support.h"

// Walks through the windows around an opened setup file, shared by the tests of the
// Open and Save commands, the example files and vorn-batch's equality with the windows.
// Helpers that check use QVERIFY: callers follow them with
// `if (QTest::currentTestFailed()) return;`.

// Runs `fill` inside the next editor window that opens (as the user's typing would),
// then presses its OK button.
inline void pressOkInNextEditor(std::function<void()> fill = {}) {
    onNextModal([fill = std::move(fill)](QWidget* modal) {
        if (fill)
            fill();
        auto* ok = modal->findChild<QPushButton*>(QStringLiteral("BitBtnOK"));
        if (!ok) {
            qWarning("modal window %s has no OK button", qPrintable(modal->objectName()));
            static_cast<QDialog*>(modal)->reject();
            return;
        }
        QTest::mouseClick(ok, Qt::LeftButton);
    });
}

// Clicks `button`, which must be usable, and accepts the editor it opens.
inline void acceptEditorOf(QPushButton* button, std::function<void()> fill = {}) {
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    pressOkInNextEditor(std::move(fill));
    QTest::mouseClick(button, Qt::LeftButton);
}

// File > Open VORN File, the dialog answering `path`.
inline void openThroughMenu(Program& program, const QString& path) {
    program.dialogs.fileAnswers = QStringList{path};
    program.form.OpenVORNFile1->trigger();
}

// After an Open: OK in the variable editor and, with two or more variables, in the
// correlation editor, each on the texts as the file left them; step 2's OK; the cell
// setup button with OK in its editor; step 3's OK. Step 4 is then usable.
inline void acceptOpenedDesign(const MainWindowControls& form) {
    acceptEditorOf(form.btnVarInfo);
    if (QTest::currentTestFailed())
        return;
    if (form.btnCorrs->isEnabled()) {
        acceptEditorOf(form.btnCorrs);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(form.ok_step2->isEnabled());
    QTest::mouseClick(form.ok_step2, Qt::LeftButton);
    acceptEditorOf(form.btnCellMeans);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(form.ok_step3->isEnabled());
    QTest::mouseClick(form.ok_step3, Qt::LeftButton);
    QVERIFY(form.ok_step4->isEnabled());
}

// Step 4's OK with `folder` as the working directory, so that the three files land
// there under their default names.
inline void runInFolder(const MainWindowControls& form, const QString& folder) {
    QVERIFY(QDir::setCurrent(folder));
    QVERIFY(form.ok_step4->isEnabled());
    QTest::mouseClick(form.ok_step4, Qt::LeftButton);
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<cannot open ") + path.toUtf8() + ">";
    return file.readAll();
}

// The three files of a run under their default names.
inline const QStringList& runFileNames() {
    static const QStringList names{QStringLiteral("VORN.TXT"), QStringLiteral("VORN_INFO.TXT"),
                                   QStringLiteral("VORN_SETUP.TXT")};
    return names;
}
