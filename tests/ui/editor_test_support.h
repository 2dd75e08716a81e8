#pragma once

#include <functional>
#include <memory>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "string_grid.h"
#include "window_test_support.h"

// Helpers for the editor windows' tests: acting on grids and menus as a user does, and
// answering modal windows by name.

// Closes the information box with its OK button, first recording its text.
inline void answerInfoBox(QString* text) {
    whenShown(QStringLiteral("RunBox"), [text](QDialog* box) {
        auto* runBox = static_cast<TRunBox*>(box);
        if (text)
            *text = runBox->memoText();
        QTest::mouseClick(runBox->BitBtn1, Qt::LeftButton);
    });
}

// Opens the in-place editor of cell (column, row) with a double click, replaces its
// text by typing `text`, and leaves the editor open: the next click elsewhere, or the
// command that follows, stores it.
inline void typeInCell(StringGrid* grid, int column, int row, const QString& text) {
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, column)));
    QVERIFY2(editor, "the cell opened no editor");
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        QTest::keyClicks(editor, text);
}

// Clicks a top-level item of a window's menu bar.
inline void clickMenuItem(QMenuBar* bar, QAction* item) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(item).center());
}
