#pragma once

#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "design/design_state.h"
#include "dialogs.h"
#include "string_grid.h"
#include "vorn_windows.h"

// Test doubles and helpers shared by the window tests.

// Records the message and error boxes and answers the file dialogs from a queue.
class FakeDialogs final : public UiDialogs {
public:
    QStringList messages;
    QStringList errors;
    QStringList fileAnswers;  // taken in turn; an empty text or none left cancels
    struct FileRequest {
        QString filter;
        QString initialName;
        QString defaultSuffix;
    };
    QList<FileRequest> fileRequests;
    QStringList discardQuestions;
    QList<bool> discardAnswers;  // taken in turn; none left discards

    void message(QWidget*, const QString& text) override { messages.append(text); }
    void error(QWidget*, const QString& text) override { errors.append(text); }
    bool confirmDiscard(QWidget*, const QString& text) override {
        discardQuestions.append(text);
        return discardAnswers.isEmpty() || discardAnswers.takeFirst();
    }

protected:
    QString askSaveFileName(QWidget*, const QString& filter, const QString& initialName,
                            const QString& defaultSuffix) override {
        fileRequests.append({filter, initialName, defaultSuffix});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    QString askOpenFileName(QWidget*, const QString& filter, const QString& defaultSuffix) override {
        fileRequests.append({filter, QString(), defaultSuffix});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
};

// The main window's controls, found once by their object names, as a user's tool
// would find them; the window keeps its widgets to itself.
struct MainWindowControls {
    explicit MainWindowControls(TForm1& form) : window(form) {}

    TForm1& window;

private:
    template <typename T>
    T* control(const char* name) const {
        T* found = window.findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("the main window has no %s", name);
        return found;
    }

public:
    QAction* const OpenVORNFile1 = control<QAction>("OpenVORNFile1");
    QAction* const SaveVORNFile1 = control<QAction>("SaveVORNFile1");
    QAction* const Exit1 = control<QAction>("Exit1");
    QAction* const Reset1 = control<QAction>("Reset1");
    QAction* const About1 = control<QAction>("About1");
    QGroupBox* const GroupBox1 = control<QGroupBox>("GroupBox1");
    QGroupBox* const box_step1 = control<QGroupBox>("box_step1");
    QGroupBox* const box_step2 = control<QGroupBox>("box_step2");
    QGroupBox* const box_step3 = control<QGroupBox>("box_step3");
    QGroupBox* const box_step4 = control<QGroupBox>("box_step4");
    QGroupBox* const GroupBox3 = control<QGroupBox>("GroupBox3");
    QLabel* const lbl_step1 = control<QLabel>("lbl_step1");
    QLabel* const lbl_step2 = control<QLabel>("lbl_step2");
    QLabel* const lbl_l1 = control<QLabel>("lbl_l1");
    QLabel* const lbl_l2 = control<QLabel>("lbl_l2");
    QLabel* const lbl_l3 = control<QLabel>("lbl_l3");
    QLabel* const lbl_step3 = control<QLabel>("lbl_step3");
    QLabel* const lbl_step4 = control<QLabel>("lbl_step4");
    QLineEdit* const txtTitle = control<QLineEdit>("txtTitle");
    QLineEdit* const txt_fac = control<QLineEdit>("txt_fac");
    QLineEdit* const txt_var = control<QLineEdit>("txt_var");
    QLineEdit* const txt_l1 = control<QLineEdit>("txt_l1");
    QLineEdit* const txt_l2 = control<QLineEdit>("txt_l2");
    QLineEdit* const txt_l3 = control<QLineEdit>("txt_l3");
    QLineEdit* const txtseed = control<QLineEdit>("txtseed");
    QPushButton* const ok_step1 = control<QPushButton>("ok_step1");
    QPushButton* const btnVarInfo = control<QPushButton>("btnVarInfo");
    QPushButton* const btnCorrs = control<QPushButton>("btnCorrs");
    QPushButton* const ok_step2 = control<QPushButton>("ok_step2");
    QPushButton* const btnCellMeans = control<QPushButton>("btnCellMeans");
    QPushButton* const ok_step3 = control<QPushButton>("ok_step3");
    QPushButton* const btn_random = control<QPushButton>("btn_random");
    QPushButton* const btnSaveData = control<QPushButton>("btnSaveData");
    QPushButton* const ok_step4 = control<QPushButton>("ok_step4");
    QCheckBox* const chkLongData = control<QCheckBox>("chkLongData");
};

// A design record, fake dialogs and the six windows, as the program builds them.
struct Program {
    vorn::DesignState design;
    FakeDialogs dialogs;
    VornWindows windows{design, dialogs};
    MainWindowControls form{windows.form1};
};

// Answers a modal window from inside its event loop, in the manner of qtbase's
// ExecCloseHelper: a timer polls until the window named `name` (any modal window when
// `name` is empty) is shown and active, so that keys reach it, then runs `action` on it
// once. The action must close that window (or arrange for it to be closed); a window
// that opens from within the action needs its own answer first. Polling also waits for
// a window that a handler opens only after some work. Deleting the returned timer
// withdraws the answer of a window that never came.
inline QPointer<QTimer> whenShown(const QString& name, std::function<void(QDialog*)> action) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, action = std::move(action)] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible() || (!name.isEmpty() && modal->objectName() != name) ||
            QApplication::activeWindow() != modal)
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
    return timer;
}

// Answers the next modal window, whichever it is.
inline void onNextModal(std::function<void(QWidget*)> action) {
    whenShown(QString(), [action = std::move(action)](QDialog* modal) { action(modal); });
}

// Opens the main window's editor `name` with Alt+`key` and runs `action` on it, which
// must close it; returns once no modal window is left.
inline void withAltEditor(Program& program, const QString& name, Qt::Key key, std::function<void(QDialog*)> action) {
    bool shown = false;
    whenShown(name, [&](QDialog* dialog) {
        shown = true;
        action(dialog);
    });
    program.form.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&program.form.window));
    QTest::keyClick(&program.form.window, key, Qt::AltModifier);
    QTRY_VERIFY(shown);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
}

// A widget's own enabled flag, whatever its parents' state: what the wizard's tables
// set. (QWidget::isEnabled() is false inside a disabled group box.)
inline bool ownEnabled(const QWidget* widget) { return !widget->testAttribute(Qt::WA_ForceDisabled); }

// Replaces a box's text as a user would: select all, then type.
inline void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text);
}

// The text a grid shows in cell (column, row); empty outside the grid.
inline QString shown(const StringGrid* grid, int column, int row) {
    return grid->model()->index(row, column).data().toString();
}

// Whether the user can type into cell (column, row).
inline bool cellEditable(const StringGrid* grid, int column, int row) {
    return grid->model()->index(row, column).flags().testFlag(Qt::ItemIsEditable);
}

// The Results window's key table, a line per row: its first six columns joined by blanks.
inline QStringList keyTableLines(const QWidget& results) {
    auto* table = results.findChild<QTableView*>(QStringLiteral("KeyTable"));
    QStringList rows;
    for (int r = 0; r < table->model()->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < 6; ++c)
            row << table->model()->index(r, c).data().toString();
        rows << row.join(QLatin1Char(' '));
    }
    return rows;
}
