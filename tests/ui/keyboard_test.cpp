#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "cell_setup_editor.h"
#include "corr_editor.h"
#include "var_info_editor.h"
#include "window_test_support.h"

// The windows without a mouse: Enter on a focused button, Alt with a button's mnemonic
// (each letter once a window), Tab out of the grids, and the whole teacher's task from
// step 1 to the data file by keys alone.
class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mnemonicsAreUniqueInEachWindow();
    void enterPressesTheFocusedButton();
    void teacherTaskWithoutAMouse();

private:
    std::unique_ptr<Program> m_program;
    QString m_startDir;
};

namespace {

// The widget with the focus. A window system gives the focus back to the main window
// when a modal window closes; the offscreen platform does not, so that is done here.
QWidget* focused() {
    if (!QApplication::activeWindow() && !QApplication::activeModalWidget()) {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->objectName() == QLatin1String("Form1"))
                window->activateWindow();
    }
    if (!QTest::qWaitFor([] { return QApplication::focusWidget() && QApplication::activeWindow(); }, 2000))
        qFatal("no widget has the focus");
    return QApplication::focusWidget();
}

// Keys go where a user's go: to the widget with the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(focused(), key, modifiers);
}

// Alt and a button's mnemonic or shortcut, which clicks the button a moment later (a
// shortcut animates the click).
void pressAlt(Qt::Key key) {
    press(key, Qt::AltModifier);
    QTest::qWait(250);
}

void typeKeys(const QString& text) {
    for (const QChar key : text)
        QTest::keyClick(focused(), key.toLatin1());
}

// Presses Tab until `target` has the focus; false when it never gets it.
bool tabTo(const QWidget* target) {
    for (int presses = 0; presses < 60 && focused() != target; ++presses)
        press(Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

// The letter after the single '&' of `text`, upper case; a null character for none.
QChar mnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toUpper();
        ++i;  // "&&" is a plain ampersand
    }
    return {};
}

}  // namespace

void KeyboardTest::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    m_startDir = QDir::currentPath();
}

void KeyboardTest::init() {
    m_program = std::make_unique<Program>();
    m_program->windows.showMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_program->form.window));
}

void KeyboardTest::cleanup() {
    m_program.reset();
    QDir::setCurrent(m_startDir);
}

void KeyboardTest::mnemonicsAreUniqueInEachWindow() {
    VornWindows& windows = m_program->windows;
    for (QWidget* window : std::initializer_list<QWidget*>{&windows.form1, &windows.formVarInfo,
                                                           &windows.formCorrelations, &windows.formCellSetup}) {
        // What Alt reaches in the window: its buttons and its menu bar's top items.
        QStringList texts;
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
            if (button->window() == window)
                texts.append(button->text());
        for (const QMenuBar* bar : window->findChildren<QMenuBar*>())
            for (const QAction* item : bar->actions())
                texts.append(item->text());
        QSet<QChar> letters;
        for (const QString& text : texts) {
            const QChar letter = mnemonic(text);
            if (letter.isNull())
                continue;
            QVERIFY2(!letters.contains(letter),
                     qPrintable(QStringLiteral("%1: Alt+%2 twice").arg(window->objectName(), letter)));
            letters.insert(letter);
        }
    }

    // Every button of the wizard answers Alt: its mnemonic, or the OK buttons' step
    // number, which their shared caption cannot give.
    const MainWindowControls& form = m_program->form;
    for (const QPushButton* button : form.window.findChildren<QPushButton*>())
        if (button->window() == &form.window)
            QVERIFY2(!mnemonic(button->text()).isNull() || !button->shortcut().isEmpty(),
                     qPrintable(button->objectName()));
    QCOMPARE(form.ok_step3->shortcut(), QKeySequence(Qt::ALT | Qt::Key_3));
    QCOMPARE(form.ok_step1->text(), QStringLiteral("OK"));
}

void KeyboardTest::enterPressesTheFocusedButton() {
    const MainWindowControls& form = m_program->form;
    typeInto(form.txt_fac, QStringLiteral("1"));
    typeInto(form.txt_var, QStringLiteral("2"));
    QVERIFY(tabTo(form.ok_step1));
    press(Qt::Key_Return);
    QVERIFY(ownEnabled(form.box_step2));

    // In an editor the focused button takes Enter, not the window's OK.
    TformVarInfo& editor = m_program->windows.formVarInfo;
    bool filled = false;
    bool openAfterEnter = false;
    whenShown(QStringLiteral("formVarInfo"), [&](QDialog*) {
        const bool reached = tabTo(editor.btnstddevdefault);
        press(Qt::Key_Enter);  // the keypad's
        filled = reached && shown(editor.StringGrid1, 2, 2) == QLatin1String("1");
        openAfterEnter = editor.isVisible();
        editor.StringGrid1->setFocus();
        press(Qt::Key_Return);
    });
    QVERIFY(tabTo(form.btnVarInfo));
    press(Qt::Key_Return);
    QVERIFY(filled);
    QVERIFY(openAfterEnter);
    QVERIFY(m_program->design.VarParamsAccepted);
}

void KeyboardTest::teacherTaskWithoutAMouse() {
    // A 2 x 3 design with unequal cells and four measures, the fourth with a floor of 0
    // and whole numbers, r = .40 between the first two.
    const MainWindowControls& form = m_program->form;
    vorn::DesignState& design = m_program->design;
    VornWindows& windows = m_program->windows;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    QVERIFY(tabTo(form.txtTitle));
    typeKeys(QStringLiteral("exercise"));
    press(Qt::Key_Tab);
    typeKeys(QStringLiteral("2"));
    press(Qt::Key_Tab);
    typeKeys(QStringLiteral("4"));
    press(Qt::Key_Tab);
    QCOMPARE(focused(), static_cast<QWidget*>(form.ok_step1));
    press(Qt::Key_Return);

    // Row 1 typed, cell by cell, then copied to every row by the fill button reached
    // with Tab: the grid lets Tab go at its last cell.
    bool varReached = false;
    whenShown(QStringLiteral("formVarInfo"), [&](QDialog*) {
        typeKeys(QStringLiteral("50"));
        press(Qt::Key_Tab);
        typeKeys(QStringLiteral("10"));
        press(Qt::Key_Tab);
        typeKeys(QStringLiteral(".8"));
        press(Qt::Key_Tab);
        typeKeys(QStringLiteral("0"));
        press(Qt::Key_Tab);
        typeKeys(QStringLiteral("0"));
        press(Qt::Key_Return);
        varReached = tabTo(windows.formVarInfo.Button2);
        press(Qt::Key_Return);
        varReached = varReached && tabTo(windows.formVarInfo.BitBtnOK);
        press(Qt::Key_Return);
    });
    QVERIFY(tabTo(form.btnVarInfo));
    press(Qt::Key_Return);
    QVERIFY(varReached);

    // The grid opens at its first body cell; Down goes to (1, 2).
    whenShown(QStringLiteral("formCorrelations"), [&](QDialog*) {
        press(Qt::Key_Down);
        typeKeys(QStringLiteral(".40"));
        press(Qt::Key_Return);  // stored
        press(Qt::Key_Return);  // OK
    });
    press(Qt::Key_Tab);
    QCOMPARE(focused(), static_cast<QWidget*>(form.btnCorrs));
    press(Qt::Key_Return);
    QVERIFY(form.ok_step2->isEnabled());
    QCOMPARE(design.CorrMatrix[2][1], 0.4);
    pressAlt(Qt::Key_2);  // step 2's OK, which puts the focus on the levels
    QCOMPARE(focused(), static_cast<QWidget*>(form.txt_l1));
    typeKeys(QStringLiteral("2"));
    press(Qt::Key_Tab);
    typeKeys(QStringLiteral("3"));

    // The cell sizes down the size column, each Enter moving to the next cell.
    whenShown(QStringLiteral("formCellSetup"), [&](QDialog*) {
        for (const char* size : {"5", "6", "5", "6", "5", "6"}) {
            typeKeys(QLatin1String(size));
            press(Qt::Key_Return);
        }
        pressAlt(Qt::Key_O);
    });
    pressAlt(Qt::Key_S);
    QVERIFY(tabTo(form.ok_step3));
    press(Qt::Key_Return);

    QVERIFY(tabTo(form.txtseed));
    typeKeys(QStringLiteral("2024"));
    const QString path = folder.filePath(QStringLiteral("EXERCISE.TXT"));
    m_program->dialogs.fileAnswers = QStringList{path};
    pressAlt(Qt::Key_N);
    pressAlt(Qt::Key_4);

    QVERIFY2(m_program->dialogs.errors.isEmpty(), qPrintable(m_program->dialogs.errors.join('\n')));
    QCOMPARE(m_program->dialogs.messages.size(), 1);
    QVERIFY(m_program->dialogs.discardQuestions.isEmpty());
    QCOMPARE(design.TotalCases, 33);
    for (int variable = 1; variable <= 4; ++variable) {
        QCOMPARE(design.VarParams.PopSD[variable], 10.0);
        QCOMPARE(design.VarParams.Reliability[variable], 0.8);
        QCOMPARE(design.VarParams.MinScore[variable], 0.0);
    }
    QFile data(path);
    QVERIFY(data.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = data.readAll().split('\n');
    QCOMPARE(lines.size(), 1 + 33 + 1);  // the header, the cases, nothing after the last CR LF
    QCOMPARE(lines.first(), QByteArray("factor1,factor2,score1,score2,score3,score4\r"));
    // Whole numbers of at least 0.
    for (const QByteArray& field : lines[1].trimmed().split(','))
        QVERIFY2(field.toInt() >= 0 && !field.contains('.'), field.constData());
}

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
