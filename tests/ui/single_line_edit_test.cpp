/*
 * Checks the rule on line breaks at two levels. The table-driven test calls SingleLineValidator
 * directly and compares the rewritten text and cursor position. The other test drives the whole
 * program: it pastes breaks into a grid cell and the title box, saves a setup file, inspects its
 * bytes and opens it again. That walk depends on its order, as each step's OK must come before the
 * controls of the next step are used.
 */
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QValidator>

#include "editor_test_support.h"
#include "setup_walk.h"
#include "single_line_edit.h"

// Edit boxes and grid cells keep to one line: a line break, typed or pasted, becomes a
// blank, so the setup file keeps one text per line.
class SingleLineEditTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void lineBreaksBecomeBlanks_data();
    void lineBreaksBecomeBlanks();
    void pastedLineBreaksLeaveTheSetupFileWhole();

private:
    // Working directory at the start, put back by cleanup() because the paste test moves into a
    // temporary folder.
    QString m_startDir;
};

void SingleLineEditTest::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    m_startDir = QDir::currentPath();
}

// Runs after each test and data row, even when a check has returned early, so the next one never
// starts in another test's folder.
void SingleLineEditTest::cleanup() { QDir::setCurrent(m_startDir); }

void SingleLineEditTest::lineBreaksBecomeBlanks_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("outputPos");

    QTest::newRow("no break") << "12.5" << 2 << "12.5" << 2;
    // The break takes two characters and its blank one, so a cursor at the end moves from 10 to 9.
    QTest::newRow("CR LF") << "Two\r\nlines" << 10 << "Two lines" << 9;
    QTest::newRow("CR alone") << "a\rb" << 3 << "a b" << 3;
    QTest::newRow("LF alone") << "a\nb" << 3 << "a b" << 3;
    // Only CR followed by LF counts as a pair; in the opposite order each becomes its own blank
    // and the cursor stays at 4.
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << 4 << "a  b" << 4;
    QTest::newRow("cursor before the break") << "1\r\n2" << 1 << "1 2" << 1;
    // Position 2 lies between CR and LF; it ends up just after the single blank, which is also 2.
    QTest::newRow("cursor inside CR LF") << "1\r\n2" << 2 << "1 2" << 2;
    QTest::newRow("breaks only") << "\r\n\r\n" << 4 << "  " << 2;
}

void SingleLineEditTest::lineBreaksBecomeBlanks() {
    QFETCH(QString, input);
    QFETCH(int, pos);
    QFETCH(QString, output);
    QFETCH(int, outputPos);
    const SingleLineValidator validator;
    // validate() takes both arguments by reference and rewrites them, so the fetched values are
    // the results compared below.
    QCOMPARE(validator.validate(input, pos), QValidator::Acceptable);
    QCOMPARE(input, output);
    QCOMPARE(pos, outputPos);
}

// Pasted line breaks reach neither a box nor a grid cell, so the setup file keeps one
// text per line and opens again with the texts as they were.
void SingleLineEditTest::pastedLineBreaksLeaveTheSetupFileWhole() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir::setCurrent(folder.path()));
    auto program = std::make_unique<Program>();
    const MainWindowControls& form = program->form;
    program->windows.showMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    const auto paste = [](QLineEdit* box, const QString& text) {
        QApplication::clipboard()->setText(text);
        box->setFocus();
        box->selectAll();
        // A real Ctrl+V sends the text through the box's own paste handling, and the selection
        // made before it lets the paste replace the old text.
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    };

    typeInto(form.txt_fac, QStringLiteral("1"));
    typeInto(form.txt_var, QStringLiteral("1"));
    QTest::mouseClick(form.ok_step1, Qt::LeftButton);
    StringGrid* grid = program->windows.formVarInfo.StringGrid1;
    QString pastedCell;
    // Set up before the click on btnVarInfo, because the editor is worked while that click is
    // still being handled.
    whenShown(QStringLiteral("formVarInfo"), [&](QDialog* editor) {
        // Typing a character first opens the cell's in-place editor, which then has the focus and
        // receives the paste.
        typeInCell(grid, 1, 1, QStringLiteral("x"));
        paste(qobject_cast<QLineEdit*>(QApplication::focusWidget()), QStringLiteral("12\n"));
        // Tab commits the cell, so its stored text can be read before a plain 12 replaces it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        pastedCell = grid->cellText(1, 1);
        typeInCell(grid, 1, 1, QStringLiteral("12"));
        QTest::keyClick(editor, Qt::Key_Return);
    });
    QTest::mouseClick(form.btnVarInfo, Qt::LeftButton);
    QCOMPARE(pastedCell, QStringLiteral("12 "));
    QTest::mouseClick(form.ok_step2, Qt::LeftButton);
    typeInto(form.txt_l1, QStringLiteral("2"));
    acceptEditorOf(form.btnCellMeans);
    QTest::mouseClick(form.ok_step3, Qt::LeftButton);

    // Holds all three kinds of break: CR LF, LF alone and CR alone, each giving one blank.
    paste(form.txtTitle, QStringLiteral("Two\r\nlines\nand\rmore"));
    QCOMPARE(form.txtTitle->text(), QStringLiteral("Two lines and more"));
    const QString path = QDir(folder.path()).filePath(QStringLiteral("pasted.TXT"));
    program->dialogs.fileAnswers = QStringList{path};
    form.SaveVORNFile1->trigger();
    QVERIFY2(program->dialogs.errors.isEmpty(), qPrintable(program->dialogs.errors.join('\n')));
    // Lines end in CR LF, so splitting at LF leaves the CR on each piece. Index 2 is the third
    // line, and a break left in the title would cut it short here.
    QCOMPARE(fileBytes(path).split('\n').at(2), QByteArray("Two lines and more\r"));

    clickMenuItem(form.window.menuBar(), form.Reset1);
    // Emptied so that the title compared after opening can only come from the file.
    typeInto(form.txtTitle, QString());
    openThroughMenu(*program, path);
    QVERIFY2(program->dialogs.messages.isEmpty(), qPrintable(program->dialogs.messages.join('\n')));
    QVERIFY2(program->dialogs.errors.isEmpty(), qPrintable(program->dialogs.errors.join('\n')));
    QCOMPARE(form.txtTitle->text(), QStringLiteral("Two lines and more"));
    QCOMPARE(form.txt_var->text(), QStringLiteral("1"));
}

QTEST_MAIN(SingleLineEditTest)
#include "single_line_edit_test.moc"
