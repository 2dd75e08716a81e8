/*
 * Checks the program's small modal boxes, and the starting state of the editor windows, against a
 * whole Program that init() builds anew for each test. A modal box blocks its caller until it
 * closes, so a test first hands onNextModal() the keys or clicks to send and only then opens the
 * box. What the callback sees goes into locals captured by reference, which are compared after the
 * blocking call returns. Slots ending in _data supply the rows that the test of the same name
 * fetches by column name.
 */
#include <memory>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "design/about_texts.h"
#include "window_test_support.h"

class SmallBoxesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowsAreCreatedHiddenWithTheirCaptions_data();
    void windowsAreCreatedHiddenWithTheirCaptions();
    void infoBoxIgnoresEscapeAndClosesOnEnter();
    void infoBoxShowsLinesOneUnderAnother();
    void aboutBoxClosesOnEnterEscapeAndClick_data();
    void aboutBoxClosesOnEnterEscapeAndClick();
    void aboutMenuShowsTheAboutBox();
    void runCopiesTheAboutCaptions();

private:
    std::unique_ptr<Program> m_program;
};

// Each test destroys its main window, and that must not end the application while further tests
// wait.
void SmallBoxesTest::initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

void SmallBoxesTest::init() {
    m_program = std::make_unique<Program>();
    m_program->windows.showMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_program->form.window));
}

void SmallBoxesTest::cleanup() { m_program.reset(); }

void SmallBoxesTest::windowsAreCreatedHiddenWithTheirCaptions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // For the three editors this is the size of the client area, for the two boxes that of the
    // whole window.
    QTest::addColumn<QSize>("size");
    QTest::newRow("cell setup") << "formCellSetup"
                                << "Cell Setup" << QSize(762, 449);
    QTest::newRow("about") << "AboutVORN"
                           << "About VORN" << QSize(550, 337);
    QTest::newRow("correlations") << "formCorrelations"
                                  << "Correlations Among Variables" << QSize(764, 449);
    QTest::newRow("variables") << "formVarInfo"
                               << "Variable Information" << QSize(767, 449);
    QTest::newRow("information") << "RunBox"
                                 << "VORN Info" << QSize(369, 195);
}

void SmallBoxesTest::windowsAreCreatedHiddenWithTheirCaptions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    // Searching direct children only also checks that the main window itself is the parent.
    auto* window = m_program->form.window.findChild<QDialog*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(window);
    QVERIFY(window->isHidden());
    QCOMPARE(window->windowTitle(), caption);
    // The editors' client area lies below their menu bar.
    const auto* client = window->findChild<QWidget*>(QStringLiteral("client"));
    // Only the editors have a "client" child, so its presence tells the two kinds apart, both here
    // and in the check of the size limits below.
    QCOMPARE(client ? client->size() : window->size(), size);
    // The boxes keep their size; the editors may be made larger for a large design.
    QCOMPARE(window->minimumSize() == window->maximumSize(), !client);
    // With neither a close button nor a system menu, the title bar offers no way to dismiss the
    // window past its own buttons.
    QVERIFY(!(window->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(window->windowFlags() & Qt::WindowSystemMenuHint));
}

void SmallBoxesTest::infoBoxIgnoresEscapeAndClosesOnEnter() {
    TRunBox& box = m_program->windows.runBox;
    bool openAfterEscape = false;
    onNextModal([&](QWidget* modal) {
        QTest::keyClick(modal, Qt::Key_Escape);
        // Read between the two keys: after Return the box is hidden in either case, and an Escape
        // that had closed it would go unnoticed.
        openAfterEscape = modal->isVisible();
        QTest::keyClick(modal, Qt::Key_Return);
    });

    box.showLines({QStringLiteral("At least one correlation is not valid")});

    QVERIFY(openAfterEscape);
    QVERIFY(box.isHidden());
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

void SmallBoxesTest::infoBoxShowsLinesOneUnderAnother() {
    TRunBox& box = m_program->windows.runBox;
    // With an old text in place, the comparison below also shows that showLines() replaces the
    // memo and does not append to it.
    box.setMemoText(QStringLiteral("an old message"));
    QString shown;
    onNextModal([&](QWidget* modal) {
        // Taken while the box is open, so it is the text a user would read.
        shown = box.Memo1->toPlainText();
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    });

    box.showLines({QStringLiteral("TOTAL SAMPLE SIZE (3200) is too large.  Reduce some of the cell "
                                  "sizes"),
                   QStringLiteral(" "), QStringLiteral("Maximum total sample size is 3000")});

    // The lines are joined by single line breaks, and the line holding one blank is kept, hence
    // "\n \n" between the two sentences.
    QCOMPARE(shown, QStringLiteral("TOTAL SAMPLE SIZE (3200) is too large.  Reduce some of the "
                                   "cell sizes\n \nMaximum total sample size is 3000"));
    QVERIFY(box.Memo1->isReadOnly());
    QVERIFY(box.isHidden());
}

void SmallBoxesTest::aboutBoxClosesOnEnterEscapeAndClick_data() {
    QTest::addColumn<int>("key");  // 0: a click on Close
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("click") << 0;
}

void SmallBoxesTest::aboutBoxClosesOnEnterEscapeAndClick() {
    QFETCH(int, key);
    TAboutVORN& about = m_program->windows.aboutVORN;
    onNextModal([key](QWidget* modal) {
        if (key)
            QTest::keyClick(modal, Qt::Key(key));
        else
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("BitBtn2")), Qt::LeftButton);
    });

    // Returns only when the callback above has closed the box, so a key that failed to close it
    // would leave the test waiting here.
    about.exec();

    QVERIFY(about.isHidden());
}

void SmallBoxesTest::aboutMenuShowsTheAboutBox() {
    QString shownName;
    QString logo;
    onNextModal([&](QWidget* modal) {
        shownName = modal->objectName();
        logo = modal->findChild<QLabel*>(QStringLiteral("Panel12"))->text();
        QTest::keyClick(modal, Qt::Key_Escape);
    });

    // trigger() runs the box's modal loop before it returns, so both locals are filled by the time
    // they are compared.
    m_program->form.window.findChild<QAction*>(QStringLiteral("About1"))->trigger();

    QCOMPARE(shownName, QStringLiteral("AboutVORN"));
    QCOMPARE(logo, QStringLiteral(" VORN "));
}

void SmallBoxesTest::runCopiesTheAboutCaptions() {
    // The captions are read from a box that was never shown: they must be there from its
    // construction.
    const vorn::AboutCaptions captions = m_program->windows.aboutVORN.captions();
    QCOMPARE(captions.product, std::string("Ostrelyn (Version 2.0.2)"));
    QCOMPARE(captions.notice, std::string(vorn::kAboutNoticeLine));
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the contact line free.
    QVERIFY(captions.contact.rfind("Contact:", 0) == 0);
}

QTEST_MAIN(SmallBoxesTest)
#include "small_boxes_test.moc"
