/*
 * Drives the program through simulated clicks, keys and menu commands and compares the outcome
 * with rules worked out from the design state. Each seed row builds a fresh Program in a temporary
 * folder, and a Monkey then runs a chain of single-shot timers, where a firing picks the top
 * window, acts on it and checks the invariants. File dialogs are faked: an answer is loaded before
 * the action that asks for it, and the boxes shown are read back afterwards. The first failed
 * check is stored, and later steps then only close modal windows until the loop can quit. A second
 * thread watches a progress counter and aborts the process when it stands still.
 */
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "editor_test_support.h"
#include "numeric/clock_random.h"
#include "setup_walk.h"
#include "wizard/run.h"

// A monkey test of the windows: a seeded stream of random user actions on the main
// window and its editors, with every modal window answered by the monkey itself, and
// the program's invariants checked after each action. A failure names its seed;
// VORN_MONKEY_SEED=<seed> replays it (VORN_MONKEY_SEED=random draws a fresh one),
// VORN_MONKEY_ACTIONS=<n> sets the number of actions and VORN_MONKEY_TRACE=1 prints
// every action as it runs.

#if defined(__SANITIZE_ADDRESS__)
#define VORN_MONKEY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The __has_feature test has an #if of its own because a preprocessor without that macro could not
// parse the call on the same line as defined().
#define VORN_MONKEY_SANITIZED 1
#endif
#endif

namespace {

#ifdef VORN_MONKEY_SANITIZED
// Instrumented code runs several times slower, hence fewer actions and a longer patience before a
// hang is declared.
constexpr int kDefaultActions = 1500;
constexpr int kHangSeconds = 240;
#else
constexpr int kDefaultActions = 2500;
// Counts seconds without a new action or closing, not the length of the whole test.
constexpr int kHangSeconds = 90;
#endif

// The monkey's own dice. The engine's sequence is fixed by the standard; the
// distributions are not, so none is used.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : m_engine(seed) {}
    // The result lies in 0..n-1. For n of 1 or less it is 0 and the engine does not advance. The
    // number and order of draws are part of what a seed means: one draw more or less anywhere
    // shifts the choices after it, and an old seed then replays another session.
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(m_engine() % static_cast<std::uint64_t>(n)); }
    // Both ends are included: between(1, 3) is 1 + below(3). If high lies below low the result is
    // low, so between(1, 0) gives 1, a case that mutated() meets.
    int between(int low, int high) { return low + below(high - low + 1); }
    // 0 never succeeds and 100 always does, as below(100) gives 0..99.
    bool chance(int percent) { return below(100) < percent; }
    // The reference points into the list, which must outlive its use. The list must not be empty:
    // below(0) gives 0, and at(0) is then out of range.
    template <typename T>
    const T& pick(const QList<T>& list) {
        return list.at(below(static_cast<int>(list.size())));
    }

private:
    std::mt19937_64 m_engine;
};

// The clock behind "Set Randomly", the random means and correlations and a run's
// fresh seed, made a function of the monkey's seed so that a replay meets the same
// draws.
std::uint64_t g_ticks = 0;
// Steps a linear congruential generator whose modulus is the wrap-around of 64-bit unsigned
// arithmetic. The shift drops the 17 lowest bits, which repeat with short periods in such a
// generator. The values jump about instead of rising like those of a real clock.
std::uint64_t monkeyTicks() {
    g_ticks = g_ticks * 6364136223846793005ULL + 1442695040888963407ULL;
    return g_ticks >> 17;
}

// What a text is typed for, so that the monkey can also type something sensible.
enum class Field {
    Title,
    Factors,
    Variables,
    Level1,
    Level2,
    Level3,
    Seed,
    Mean,
    SD,
    Reliability,
    Decimals,
    MinScore,
    MaxScore,
    Correlation,
    CellSize,
    CellMean
};

// Both tests take the parents into account, so a box inside a hidden or disabled group does not
// count as usable either.
bool usable(const QWidget* widget) { return widget->isVisible() && widget->isEnabled(); }

// The box holds a decimal integer in low..high, as step 1 and the level boxes read it.
bool holdsInteger(const QLineEdit* box, int low, int high) {
    bool ok = false;
    const int value = box->text().toInt(&ok);
    // Comparing with the number written back rejects other spellings of a valid value: "03" is
    // read as 3 but written as "3", so it fails.
    return ok && value >= low && value <= high && box->text() == QString::number(value);
}

// Lives on the GUI thread and keeps references into the Program, which must outlive it. The
// watchdog thread reads only the seed, the progress counter, the stop flag and the log; a member
// it is to read in addition needs a lock or an atomic type.
class Monkey final : public QObject {
public:
    Monkey(Program& program, const QString& root, std::uint64_t seed, int actions, const QList<QByteArray>& examples)
        : m_program(program),
          m_form(program.form),
          m_design(program.design),
          m_root(root),
          m_seed(seed),
          m_limit(actions),
          m_dice(seed),
          m_examples(examples),
          m_trace(qEnvironmentVariableIntValue("VORN_MONKEY_TRACE") != 0) {
        // Read from the default locale once, so the locale must be set before a Monkey is built.
        // real() and longText() write their numbers with it.
        m_separator = QLocale().decimalPoint();
    }

    // Acts until the number of actions is reached or an invariant fails, then closes
    // every modal window. Returns the first failure, or an empty text.
    QString run();

    int actions() const { return m_actions; }
    // Meant for after run(), which sets the elapsed time the rate is computed from.
    QString summary() const;
    int runsCompleted() const { return m_runsCompleted; }

private:
    void step();
    void schedule(int milliseconds);
    QWidget* topWindow() const;
    void closeTop(QWidget* top);

    void actOnMain();
    void guidedMain();
    void actOnEditor(EditorWindow* editor);
    void actOnRunBox();
    void actOnAbout();
    void menuOrKey();

    void click(QPushButton* button);
    void clickMainButton(QPushButton* button);
    void runStep4();
    void checkCompletedRun();
    void typeIntoBox(QLineEdit* box, Field field);
    void typeInCell(EditorWindow* editor, StringGrid* grid);
    void typeByKeyboard(EditorWindow* editor, StringGrid* grid);
    void finishCellEdit(StringGrid* grid, QWidget* cellEditor, const QList<QModelIndex>& cells);
    void putText(QLineEdit* line, const QString& text);

    QString text(Field field);
    QString sensible(Field field);
    QString nasty();
    QString longText();
    QString real(double low, double high, int decimals);
    Field cellField(const EditorWindow* editor, int column) const;
    Field boxField(const QLineEdit* box) const;

    QString openAnswer();
    QString saveAnswer();
    QStringList filesInTree() const;
    QString writeFile(const QString& prefix, const QByteArray& bytes);
    QByteArray mutated(QByteArray bytes);
    QByteArray garbage();
    void answerFileDialog(const QString& answer);

    bool check(bool condition, const QString& what);
    void checkInvariants(bool atMainLevel);
    void note(const QString& action);
    QString recentActions() const;
    void startWatchdog();
    void stopWatchdog();

    Program& m_program;
    const MainWindowControls& m_form;
    vorn::DesignState& m_design;
    // The resolved path without symbolic links, as the check on the working directory compares it
    // with the start of QDir::currentPath().
    const QString m_root;
    const std::uint64_t m_seed;
    const int m_limit;
    Dice m_dice;
    const QList<QByteArray> m_examples;
    const bool m_trace;
    QString m_separator;

    QEventLoop m_loop;
    QList<QWidget*> m_busy;  // the windows that unfinished actions were started on
    // Actions started; steps that only wait or close windows at the end are not counted.
    int m_actions = 0;
    // Polls in a row spent waiting for one modal window to become active.
    int m_activationWaits = 0;
    // Closings over the whole wind-down, not for a single window.
    int m_closings = 0;
    // Numbers the file names the monkey makes up, so that two of them do not collide.
    int m_files = 0;
    // Set by runStep4() and read by guidedMain(), which then chooses a new data file name before
    // it tries another run.
    bool m_lastRunFailed = false;
    // Empty as long as no check has failed, and step() reads it as the signal to wind down.
    QString m_failure;
    // The action noted last within the current step, or "-" if none has been noted yet.
    QString m_current;

    int m_runsCompleted = 0;
    int m_runsRefused = 0;
    int m_runsFailed = 0;
    int m_casesWritten = 0;
    // Open commands after which no message or error box had been added.
    int m_opens = 0;
    int m_exits = 0;
    // Counts actions taken on editors, so one editor that stays open for ten actions adds ten.
    int m_editorShows = 0;
    int m_infoBoxes = 0;
    int m_errorBoxes = 0;
    int m_messageBoxes = 0;
    qint64 m_elapsed = 0;

    // Guards m_log, which the GUI thread writes and the watchdog reads. It is mutable so that the
    // const recentActions() can lock it.
    mutable std::mutex m_logMutex;
    std::deque<QString> m_log;
    // Written by the GUI thread and read by the watchdog without a lock, hence atomic.
    std::atomic<int> m_progress{0};
    // stopWatchdog() has to join it before the Monkey is destroyed, since destroying a joinable
    // std::thread terminates the process.
    std::thread m_watchdog;
    // Guards m_watchStop alone. The watchdog holds it while it takes m_logMutex inside
    // recentActions(), so no code may lock the two in the opposite order.
    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    bool m_watchStop = false;
};

// --- The action loop ---------------------------------------------------------------
//
// Every step schedules the next one before it acts, so that when its action opens a
// modal window the next step runs inside that window's event loop and answers it.
// A step that finds the window it would act on still busy with an unfinished action
// (a handler that processes events, or a modal loop about to return) waits instead.

QString Monkey::run() {
    // The tick source is replaced and its state seeded before any action can draw from it: the
    // first step is only queued and does not run until m_loop.exec().
    vorn::ClockRandom::SetTickSource(&monkeyTicks);
    g_ticks = m_seed;
    startWatchdog();
    QElapsedTimer clock;
    clock.start();
    schedule(0);
    m_loop.exec();
    m_elapsed = clock.elapsed();
    // The thread reads members of this object, so it has to be gone before run() returns and the
    // caller may destroy the Monkey.
    stopWatchdog();
    vorn::ClockRandom::SetTickSource(nullptr);
    return m_failure;
}

// With this as the context object, a timer still pending when the Monkey is destroyed never calls
// step(). The timer fires in whichever event loop is running at that moment, which may be that of
// a modal window.
void Monkey::schedule(int milliseconds) {
    QTimer::singleShot(milliseconds, this, [this] { step(); });
}

// When modal windows are stacked, the one opened last takes the input and is the one returned, for
// instance a box above an editor.
QWidget* Monkey::topWindow() const {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : static_cast<QWidget*>(&m_form.window);
}

// Takes one action at most. For example, step A pushes the main window, queues step B and clicks a
// button; the click opens an editor whose event loop runs B. B finds the editor on top, not the
// main window that is last in m_busy, and acts on it. Once the editor closes, the click in A
// returns, and A removes its entry and checks the invariants.
void Monkey::step() {
    QWidget* const top = topWindow();
    if (!m_busy.isEmpty() && m_busy.last() == top) {
        // Waiting moves neither m_actions nor m_progress, so a handler that never finishes ends up
        // with the watchdog. The pause of 1 ms keeps the polling from spinning.
        schedule(1);
        return;
    }
    const bool modal = top != &m_form.window;
    // Keys and the focus need the window active; the platform activates a new window
    // a moment after it is shown.
    if (modal && QApplication::activeWindow() != top && m_activationWaits < 200) {
        // After 200 polls the step goes ahead with the inactive window, so a platform that never
        // activates it slows the test down without stopping it.
        ++m_activationWaits;
        schedule(1);
        return;
    }
    m_activationWaits = 0;

    // Reaching the limit and failing a check end the run the same way: no new action starts, and
    // open modal windows are closed from the top down.
    const bool done = m_actions >= m_limit || !m_failure.isEmpty();
    if (done) {
        if (modal) {
            // Closing one window may uncover or open another, so the bound is generous. Beyond it
            // the process ends, as the loops underneath could never return.
            if (++m_closings > 500)
                qFatal("monkey seed %llu: the modal window %s does not close", static_cast<unsigned long long>(m_seed),
                       qPrintable(top->objectName()));
            // Closings count as progress too, which keeps a slow wind-down from being taken for a
            // hang.
            ++m_progress;
            // The same order as for an action: the window is marked busy and the next step queued
            // before the closing starts, because the closing may open a box that only a nested
            // step can answer.
            m_busy.append(top);
            schedule(0);
            closeTop(top);
            m_busy.removeLast();
        } else if (m_busy.isEmpty()) {
            // With m_busy empty no action further up the call stack is unfinished, so run() can go
            // on without a handler still at work below it.
            m_loop.quit();
        } else {
            schedule(1);
        }
        return;
    }

    // Counted even if the choice made below turns out to do nothing. As the limit is tested before
    // each increment, a run without failures ends at exactly m_limit, which the test compares.
    ++m_actions;
    ++m_progress;
    // Reset so that a failure in an action that notes nothing is not blamed on the action before
    // it.
    m_current = QStringLiteral("-");
    // m_busy works as a stack: nested steps add and remove their own entries above this one, so it
    // is the last entry again when the action returns.
    m_busy.append(top);
    schedule(0);
    if (top == &m_form.window) {
        actOnMain();
    } else if (auto* editor = qobject_cast<EditorWindow*>(top)) {
        actOnEditor(editor);
    } else if (top == &m_program.windows.runBox) {
        actOnRunBox();
    } else if (top == &m_program.windows.aboutVORN) {
        actOnAbout();
    } else {
        check(false, QStringLiteral("an unknown modal window %1 (%2) opened")
                         .arg(top->objectName(), QString::fromLatin1(top->metaObject()->className())));
        // The failure is already stored; the window is closed nonetheless so that the action that
        // opened it can return.
        if (auto* dialog = qobject_cast<QDialog*>(top))
            dialog->reject();
        else
            top->close();
    }
    m_busy.removeLast();
    // The argument tells where this step began, not what is open now. Steps that began on a modal
    // window get the reduced set of checks, because the action that opened the window is still
    // unfinished.
    checkInvariants(!modal);
}

// Leaves each kind of window through the button a user would press. An editor without its Cancel
// button stays open here, and the count of closings in step() then ends the process.
void Monkey::closeTop(QWidget* top) {
    if (auto* editor = qobject_cast<EditorWindow*>(top)) {
        if (auto* cancel = editor->findChild<QPushButton*>(QStringLiteral("BitBtnCancel")))
            QTest::mouseClick(cancel, Qt::LeftButton);
    } else if (top == &m_program.windows.runBox) {
        QTest::mouseClick(m_program.windows.runBox.BitBtn1, Qt::LeftButton);
    } else if (top == &m_program.windows.aboutVORN) {
        QTest::mouseClick(m_program.windows.aboutVORN.BitBtn2, Qt::LeftButton);
    } else if (auto* dialog = qobject_cast<QDialog*>(top)) {
        dialog->reject();
    } else {
        top->close();
    }
}

// --- The main window -----------------------------------------------------------------

void Monkey::actOnMain() {
    // Of 100 rolls, 35 follow the wizard, 27 type into a box, 25 press a usable button and 13 go
    // to the menus and keys.
    const int roll = m_dice.below(100);
    if (roll < 35) {
        guidedMain();
        return;
    }
    if (roll < 62) {
        QList<QLineEdit*> boxes;
        for (QLineEdit* box : m_form.window.designBoxes())
            if (usable(box))
                boxes.append(box);
        QLineEdit* box = m_dice.pick(boxes);
        typeIntoBox(box, boxField(box));
        return;
    }
    if (roll < 87) {
        QList<QPushButton*> buttons;
        for (QPushButton* button :
             {m_form.ok_step1, m_form.btnVarInfo, m_form.btnCorrs, m_form.ok_step2, m_form.btnCellMeans,
              m_form.ok_step3, m_form.btn_random, m_form.btnSaveData, m_form.ok_step4})
            if (usable(button))
                buttons.append(button);
        clickMainButton(m_dice.pick(buttons));
        return;
    }
    menuOrKey();
}

// The next step of the wizard, as a user who knows the way would take it, so that
// runs happen often enough to be checked.
void Monkey::guidedMain() {
    // Tests the furthest step first. An enabled OK of a later step goes with enabled OKs of the
    // earlier ones, so the first usable button found from the end shows how far the wizard has
    // come.
    const MainWindowControls& f = m_form;
    if (usable(f.ok_step4) && m_lastRunFailed && usable(f.btnSaveData)) {
        // The data file's folder may be gone or the name a folder: a fresh name.
        answerFileDialog(QStringLiteral("%1/fresh_%2.TXT").arg(m_root).arg(++m_files));
        // The answer must be in place before the click, since the dialog asks for it while click()
        // is running. It is cleared afterwards so that an unused answer cannot reach a later
        // dialog.
        click(f.btnSaveData);
        m_program.dialogs.fileAnswers.clear();
        // Cleared whether or not the new name was taken; the next run sets it again if it fails.
        m_lastRunFailed = false;
    } else if (usable(f.ok_step4)) {
        clickMainButton(f.ok_step4);
    } else if (usable(f.ok_step3)) {
        click(f.ok_step3);
    } else if (usable(f.btnCellMeans)) {
        // Checks the visible level boxes from factor 1 on and retypes the first bad one, one box
        // per action. The array counts from 0 and kMaxLevels from 1, hence the two different
        // indexes.
        const std::array<QLineEdit*, 3> levels{f.txt_l1, f.txt_l2, f.txt_l3};
        for (int factor = 1; factor <= 3; ++factor) {
            QLineEdit* box = levels[static_cast<std::size_t>(factor - 1)];
            if (box->isVisible() && !holdsInteger(box, 1, vorn::kMaxLevels[static_cast<std::size_t>(factor)])) {
                // The new text may be nonsense as well, as text() gives a sensible one in only 58
                // of 100 draws. A later guided action then finds the box still bad and tries
                // again.
                typeIntoBox(box, boxField(box));
                return;
            }
        }
        click(f.btnCellMeans);
    } else if (usable(f.ok_step2)) {
        click(f.ok_step2);
    } else if (usable(f.btnVarInfo)) {
        // Variables come first and correlations second. With both accepted, one of the two editors
        // is reopened at random, so accepted values get edited as well.
        if (!m_design.VarParamsAccepted || !usable(f.btnCorrs))
            click(f.btnVarInfo);
        else if (!m_design.CorrAccepted)
            click(f.btnCorrs);
        else
            click(m_dice.chance(50) ? f.btnVarInfo : f.btnCorrs);
    } else if (!holdsInteger(f.txt_fac, 1, 3)) {
        typeIntoBox(f.txt_fac, Field::Factors);
    } else if (!holdsInteger(f.txt_var, 1, 36)) {
        typeIntoBox(f.txt_var, Field::Variables);
    } else {
        click(f.ok_step1);
    }
}

// Of 100 rolls, 30 open a file, 15 save one, 12 reset, 8 press F2, 10 show the About box, 3 leave
// the program and 22 send an editing key to a box.
void Monkey::menuOrKey() {
    const MainWindowControls& f = m_form;
    const int roll = m_dice.below(100);
    if (roll < 30) {
        note(QStringLiteral("File > Open VORN File"));
        answerFileDialog(openAnswer());
        // The counts taken before the command show whether it raised a box. Steps nested inside it
        // leave both lists alone, as checkInvariants() clears them only at the main level.
        const int messages = static_cast<int>(m_program.dialogs.messages.size());
        const int errors = static_cast<int>(m_program.dialogs.errors.size());
        f.OpenVORNFile1->trigger();
        m_program.dialogs.fileAnswers.clear();
        if (m_program.dialogs.messages.size() == messages && m_program.dialogs.errors.size() == errors)
            ++m_opens;
    } else if (roll < 45) {
        if (!f.SaveVORNFile1->isEnabled())
            return;
        note(QStringLiteral("File > Save VORN File"));
        answerFileDialog(saveAnswer());
        f.SaveVORNFile1->trigger();
        m_program.dialogs.fileAnswers.clear();
    } else if (roll < 57) {
        note(QStringLiteral("menu Reset"));
        clickMenuItem(f.window.menuBar(), f.Reset1);
    } else if (roll < 65) {
        note(QStringLiteral("key F2"));
        QTest::keyClick(&f.window, Qt::Key_F2);
    } else if (roll < 75) {
        note(QStringLiteral("Help > About"));
        f.About1->trigger();
    } else if (roll < 78) {
        const bool byKey = m_dice.chance(50);
        note(byKey ? QStringLiteral("key Ctrl+X on the window") : QStringLiteral("File > Exit"));
        // File > Exit must close the window in any case; for the key this is worked out below.
        bool mustClose = true;
        if (byKey) {
            // Ctrl+X ends the program unless an edit box has the focus, where it cuts.
            f.ok_step1->setFocus();
            // Closing is demanded only if the key will really reach the active main window with no
            // edit box in focus. setFocus() need not take effect while the window is inactive.
            mustClose =
                QApplication::activeWindow() == &f.window && !qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QTest::keyClick(f.ok_step1, Qt::Key_X, Qt::ControlModifier);
        } else {
            f.Exit1->trigger();
        }
        check(!mustClose || !f.window.isVisible(), QStringLiteral("Exit left the main window open"));
        if (!f.window.isVisible())
            ++m_exits;
        // The program would end here; the monkey brings the window back and goes on.
        m_program.windows.showMainWindow();
        // Showing a window does not by itself make it the active one, and the focus test above and
        // later key actions depend on that.
        f.window.activateWindow();
    } else {
        QList<QLineEdit*> boxes;
        for (QLineEdit* box : f.window.designBoxes())
            if (usable(box))
                boxes.append(box);
        QLineEdit* box = m_dice.pick(boxes);
        // The name serves the log alone; key and modifiers are what is sent.
        struct Key {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char* name;
        };
        static const Key kKeys[] = {
            {Qt::Key_Return, Qt::NoModifier, "Enter"},  {Qt::Key_Tab, Qt::NoModifier, "Tab"},
            {Qt::Key_Escape, Qt::NoModifier, "Esc"},    {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
            {Qt::Key_Delete, Qt::NoModifier, "Delete"}, {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
            {Qt::Key_X, Qt::ControlModifier, "Ctrl+X"}, {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
            {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"}, {Qt::Key_Home, Qt::ShiftModifier, "Shift+Home"},
        };
        const Key& key = kKeys[m_dice.below(static_cast<int>(std::size(kKeys)))];
        note(QStringLiteral("key %1 in %2").arg(QLatin1String(key.name), box->objectName()));
        box->setFocus();
        QTest::keyClick(box, key.key, key.modifiers);
        // In an edit box Ctrl+X cuts; it must not end the program.
        check(f.window.isVisible(), QStringLiteral("a key in an edit box closed the main window"));
    }
}

// Returns only when the button's handler has returned. If that handler runs a modal window, whole
// nested steps take place inside this call, and the state read before it may be out of date after
// it.
void Monkey::click(QPushButton* button) {
    // Noted before the click, so that a crash or hang inside the handler finds it in the log.
    note(QStringLiteral("click %1 in %2").arg(button->objectName(), button->window()->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Two buttons need more than a click: step 4's OK gets its outcome checked, and the data file
// button needs an answer for its dialog.
void Monkey::clickMainButton(QPushButton* button) {
    if (button == m_form.ok_step4) {
        runStep4();
    } else if (button == m_form.btnSaveData) {
        answerFileDialog(saveAnswer());
        click(button);
        m_program.dialogs.fileAnswers.clear();
    } else {
        click(button);
    }
}

// Step 4's OK: the run either completes, with its end message and a data file of at
// most 3000 cases laid out over the cells of the design in force, or ends with one
// error box; a layout that the core finds unfit is always refused.
void Monkey::runStep4() {
    FakeDialogs& dialogs = m_program.dialogs;
    // Boxes are counted by difference, so those already in the lists do not matter. Exactly one
    // new box of either kind must appear.
    const auto messagesBefore = dialogs.messages.size();
    const auto errorsBefore = dialogs.errors.size();
    // Worked out before the click, as the verdict has to be about the design the run starts from.
    // The two messages are joined, so a text from either check means that the run must be refused.
    const std::string problem = vorn::CheckRunLayout(m_design).Message() + vorn::CheckRunDecimals(m_design).Message();
    // A relative name is resolved against the working directory, while an absolute one is left as
    // it is.
    const QString dataPath = QDir::current().absoluteFilePath(QString::fromStdString(m_design.DataFileName));
    QFile before(dataPath);
    const QByteArray dataBefore = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray("<none>");
    // Closed before the run, since on some platforms an open handle would keep the run from
    // replacing the file.
    before.close();

    click(m_form.ok_step4);
    const auto messages = dialogs.messages.size() - messagesBefore;
    const auto errors = dialogs.errors.size() - errorsBefore;
    if (!check(messages + errors == 1,
               QStringLiteral("a run ended with %1 message boxes and %2 error boxes").arg(messages).arg(errors)))
        return;
    // From here on exactly one box was shown, so errors == 1 means an error box and errors == 0
    // the end message.
    if (!problem.empty()) {
        ++m_runsRefused;
        check(errors == 1, QStringLiteral("a run went ahead although %1").arg(QString::fromStdString(problem)));
        QFile after(dataPath);
        const QByteArray dataAfter = after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray("<none>");
        check(dataAfter == dataBefore, QStringLiteral("a refused run changed the data file"));
        return;
    }
    // A refused run has returned above and leaves the flag as it was: a new file name would not
    // cure an unfit layout.
    m_lastRunFailed = errors == 1;
    if (errors == 1) {
        // A fit layout can still fail, for example on a folder that does not exist. That is an
        // accepted outcome and goes to the log, not to m_failure.
        ++m_runsFailed;
        note(QStringLiteral("run failed: %1").arg(dialogs.errors.last().left(200)));
        return;
    }
    ++m_runsCompleted;
    check(dialogs.messages.last() == QString::fromStdString(vorn::RunMessage(m_design)),
          QStringLiteral("the run's end message: %1").arg(dialogs.messages.last().left(300)));
    checkCompletedRun();
}

// Reads the data file back and derives the expected factor levels of every case from CellN and
// Levels alone. Of the scores only the number of fields is checked, not the values.
void Monkey::checkCompletedRun() {
    const vorn::DesignState& d = m_design;
    check(vorn::CheckRunLayout(d).Ok(), QStringLiteral("a completed run left an unfit layout: %1")
                                            .arg(QString::fromStdString(vorn::CheckRunLayout(d).Message())));
    // This check and others below return at once on failure, because the code after them relies on
    // what they test, such as the number of lines before lines are indexed.
    if (!check(d.TotalCases <= vorn::kMaxCases, QStringLiteral("a run generated %1 cases").arg(d.TotalCases)))
        return;
    // Sizes of 0 and below count in the total as they stand; a total below 1 gives a
    // data file of the header alone.
    const int cases = std::max(d.TotalCases, 0);
    // The number of cells is the product of the levels: 2 and 3 levels give 6 cells.
    int cells = 1;
    for (int f = 1; f <= d.NumFactors; ++f)
        cells *= d.Levels[static_cast<std::size_t>(f)];
    if (!check(cells == d.NumCells(),
               QStringLiteral("a run used %1 cells while the levels give %2").arg(d.NumCells()).arg(cells)))
        return;

    const QString path = QDir::current().absoluteFilePath(QString::fromStdString(d.DataFileName));
    QFile file(path);
    if (!check(file.open(QIODevice::ReadOnly), QStringLiteral("a completed run left no data file %1").arg(path)))
        return;
    const QByteArray data = file.readAll();
    // Splitting at LF leaves the CR on each line and an empty piece after the last LF:
    // "h\r\na\r\n" becomes "h\r", "a\r" and "". The check below removes that last piece while
    // testing it, so it also changes the list.
    QList<QByteArray> lines = data.split('\n');
    if (!check(data.endsWith("\r\n") && lines.takeLast().isEmpty(),
               QStringLiteral("the data file does not end with CR LF")))
        return;
    // One line more than there are cases, for the header.
    if (!check(lines.size() == cases + 1, QStringLiteral("the data file has %1 case lines for a total of %2")
                                              .arg(lines.size() - 1)
                                              .arg(d.TotalCases)))
        return;
    QStringList header;
    for (int f = 1; f <= d.NumFactors; ++f)
        header.append(QStringLiteral("factor%1").arg(f));
    for (int v = 1; v <= d.NumVars; ++v)
        header.append(QStringLiteral("score%1").arg(v));
    check(lines.first() == (header.join(QLatin1Char(',')) + QLatin1Char('\r')).toLatin1(),
          QStringLiteral("the data file's header reads %1").arg(QString::fromLatin1(lines.first().left(200))));

    // The cases come cell by cell, CellN[c] of cell c, factor 1 varying slowest.
    int cell = 0;
    // Cases left to read in the current cell. Cells count from 1, so cell 0 means that none has
    // been entered yet.
    int leftInCell = 0;
    for (int i = 1; i <= cases; ++i) {
        // Moves on to the next cell that holds cases, passing over sizes of 0 and below. With
        // sizes 2, 0 and 3, cases 1 and 2 belong to cell 1 and case 3 goes straight to cell 3.
        // With sizes 5 and -2 the total is 3, and all three cases stay in cell 1.
        while (leftInCell <= 0 && cell < d.NumCells())
            leftInCell = d.CellN[static_cast<std::size_t>(++cell)];
        if (!check(leftInCell > 0, QStringLiteral("case %1 lies beyond the last cell").arg(i)))
            return;
        --leftInCell;
        if (!check(lines[i].endsWith('\r'), QStringLiteral("case line %1 does not end with CR LF").arg(i)))
            return;
        const QList<QByteArray> fields = lines[i].chopped(1).split(',');
        if (!check(fields.size() == d.NumFactors + d.NumVars,
                   QStringLiteral("case %1 has %2 fields").arg(i).arg(fields.size())))
            return;
        // Takes the cell number apart like a number with mixed bases, the last factor being the
        // fastest digit. With 2 and 3 levels, cell 5 gives index 4: factor 2 has level 4 % 3 + 1 =
        // 2, the index becomes 4 / 3 = 1, and factor 1 has level 1 % 2 + 1 = 2.
        int index = cell - 1;
        for (int f = d.NumFactors; f >= 1; --f) {
            const int levels = d.Levels[static_cast<std::size_t>(f)];
            const int level = index % levels + 1;
            index /= levels;
            if (!check(fields[f - 1] == QByteArray::number(level),
                       QStringLiteral("case %1 of cell %2 gives factor %3 the level %4, not %5")
                           .arg(i)
                           .arg(cell)
                           .arg(f)
                           .arg(QString::fromLatin1(fields[f - 1].left(40)))
                           .arg(level)))
                return;
        }
    }
    m_casesWritten += cases;
    // These two files are only checked to exist; their contents are not read.
    for (const std::string& name : {d.InfoFileName, d.SetupFileName})
        check(QFile::exists(QDir::current().absoluteFilePath(QString::fromStdString(name))),
              QStringLiteral("a completed run wrote no %1").arg(QString::fromStdString(name)));
}

// --- Editors and small boxes ----------------------------------------------------------

void Monkey::actOnEditor(EditorWindow* editor) {
    ++m_editorShows;
    // The editors use the same object names for their common parts, which lets one routine act on
    // all of them. A renamed part shows up as a failure in the check below.
    StringGrid* grid = editor->findChild<StringGrid*>(QStringLiteral("StringGrid1"));
    auto* ok = editor->findChild<QPushButton*>(QStringLiteral("BitBtnOK"));
    auto* cancel = editor->findChild<QPushButton*>(QStringLiteral("BitBtnCancel"));
    auto* menu = editor->findChild<QMenuBar*>();
    auto* okItem = editor->findChild<QAction*>(QStringLiteral("OK1"));
    auto* cancelItem = editor->findChild<QAction*>(QStringLiteral("Cancel1"));
    if (!check(grid && ok && cancel && menu && okItem && cancelItem,
               QStringLiteral("%1 lacks a grid, a command button or a menu item").arg(editor->objectName())))
        return;
    // Whatever usable button is neither OK nor Cancel is treated as a fill.
    QList<QPushButton*> fills;
    for (QPushButton* button : editor->findChildren<QPushButton*>())
        if (button != ok && button != cancel && usable(button))
            fills.append(button);

    // Of 100 rolls, 30 try the way out, 36 type into a cell, 8 type by keyboard, 11 press a fill,
    // 5 choose OK and 2 Cancel from the menu, 3 press Cancel, 3 press Enter or Esc, and 2 use a
    // correlation file command or OK. Accepting outweighs cancelling by far, without which step 4
    // would seldom be reached.
    const int roll = m_dice.below(100);
    if (roll < 30) {
        // The way out: a fill that makes every text valid, or OK.
        if (m_dice.chance(35) && !fills.isEmpty()) {
            // An editor has only some of these names; those it lacks or has disabled are skipped,
            // and with none left any fill is taken.
            const char* fixes[] = {"Button1", "btncorrdefault", "btncellmeandefault", "Button3"};
            QList<QPushButton*> candidates;
            for (const char* name : fixes)
                if (auto* button = editor->findChild<QPushButton*>(QLatin1String(name)); button && usable(button))
                    candidates.append(button);
            click(candidates.isEmpty() ? m_dice.pick(fills) : m_dice.pick(candidates));
        } else {
            click(ok);
        }
    } else if (roll < 66) {
        typeInCell(editor, grid);
    } else if (roll < 74) {
        typeByKeyboard(editor, grid);
    } else if (roll < 85) {
        if (!fills.isEmpty())
            click(m_dice.pick(fills));
    } else if (roll < 90) {
        note(QStringLiteral("menu OK in %1").arg(editor->objectName()));
        clickMenuItem(menu, okItem);
    } else if (roll < 93) {
        click(cancel);
    } else if (roll < 95) {
        note(QStringLiteral("menu Cancel in %1").arg(editor->objectName()));
        clickMenuItem(menu, cancelItem);
    } else if (roll < 98) {
        const bool enter = m_dice.chance(70);
        note(QStringLiteral("key %1 in %2").arg(enter ? "Enter" : "Esc", editor->objectName()));
        QTest::keyClick(grid, enter ? Qt::Key_Return : Qt::Key_Escape);
    } else if (auto* open = editor->findChild<QAction*>(QStringLiteral("OpenFileofCorrelations1"))) {
        // Only an editor with this menu item gets here; the others fall through to OK.
        QAction* item =
            m_dice.chance(50) ? open : editor->findChild<QAction*>(QStringLiteral("SaveFileofCorrelations1"));
        note(QStringLiteral("menu %1").arg(item->objectName()));
        item->trigger();
    } else {
        click(ok);
    }
}

// This box has to ignore Esc, unlike the About box. The Esc is therefore an extra, and the same
// action goes on to close the box by button or by Enter.
void Monkey::actOnRunBox() {
    ++m_infoBoxes;
    TRunBox& box = m_program.windows.runBox;
    check(!box.memoText().trimmed().isEmpty(), QStringLiteral("the information box shows no text"));
    if (m_dice.chance(20)) {
        note(QStringLiteral("key Esc in the information box"));
        QTest::keyClick(&box, Qt::Key_Escape);
        check(box.isVisible(), QStringLiteral("Esc closed the information box"));
    }
    if (m_dice.chance(70)) {
        click(box.BitBtn1);
    } else {
        note(QStringLiteral("key Enter in the information box"));
        QTest::keyClick(&box, Qt::Key_Return);
    }
    // The box must be hidden as soon as the click or key returns, although the modal loop that
    // showed it has not returned yet.
    check(!box.isVisible(), QStringLiteral("the information box stayed open after its OK"));
}

void Monkey::actOnAbout() {
    TAboutVORN& about = m_program.windows.aboutVORN;
    // A click on the button, Esc and Enter are equally likely, and each of them must close the
    // box.
    const int roll = m_dice.below(3);
    if (roll == 0) {
        click(about.BitBtn2);
    } else {
        note(roll == 1 ? QStringLiteral("key Esc in the About box") : QStringLiteral("key Enter in the About box"));
        QTest::keyClick(&about, roll == 1 ? Qt::Key_Escape : Qt::Key_Return);
    }
    check(!about.isVisible(), QStringLiteral("the About box stayed open"));
}

// --- Typing ----------------------------------------------------------------------------

void Monkey::putText(QLineEdit* line, const QString& text) {
    line->setFocus();
    // Mostly the old text is replaced; in the other cases the new one is added at its end, so that
    // texts also grow out of several actions.
    if (m_dice.chance(85))
        line->selectAll();
    else
        line->end(false);
    // Only short printable ASCII goes in key by key. A text from longText() would take 10000 key
    // events, and control or non-ASCII characters are not plain keys.
    const bool plain = text.size() <= 64 && std::all_of(text.begin(), text.end(), [](QChar ch) {
                           return ch.unicode() >= 0x20 && ch.unicode() < 0x7F;
                       });
    // The empty text has to be tested first, because it counts as plain too and would then type
    // nothing. Delete removes the selected text, or does nothing with the cursor at the end.
    if (text.isEmpty())
        QTest::keyClick(line, Qt::Key_Delete);
    else if (plain)
        QTest::keyClicks(line, text);
    else
        line->insert(text);  // as a paste
}

void Monkey::typeIntoBox(QLineEdit* box, Field field) {
    const QString typed = text(field);
    // The log gets 40 characters at most, plus the full length, so that a text of 10000 does not
    // bury the other actions.
    note(QStringLiteral("type '%1'%2 into %3")
             .arg(typed.left(40),
                  typed.size() > 40 ? QStringLiteral("... (%1 characters)").arg(typed.size()) : QString(),
                  box->objectName()));
    putText(box, typed);
}

// The cells of a grid that take typing, row by row.
static QList<QModelIndex> editableCells(const StringGrid* grid) {
    // Which cells are headings is asked of the model's flags and not assumed from their position.
    // The fixed order matters, as a replayed draw must pick the same cell.
    QList<QModelIndex> cells;
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 0; column < grid->columnCount(); ++column)
            if (const QModelIndex cell = grid->model()->index(row, column); cell.flags() & Qt::ItemIsEditable)
                cells.append(cell);
    return cells;
}

void Monkey::typeInCell(EditorWindow* editor, StringGrid* grid) {
    const QList<QModelIndex> cells = editableCells(grid);
    if (cells.isEmpty())
        return;
    const QModelIndex cell = m_dice.pick(cells);
    // The column decides what a sensible text is, so the cell has to be chosen before the text.
    const QString typed = text(cellField(editor, cell.column()));
    // The typed text goes in with the last arg() call, which fills its places in a single pass. A
    // "%1" inside the text is therefore not taken for a place to fill.
    note(QStringLiteral("type '%4'%5 into cell (%1, %2) of %3")
             .arg(cell.column())
             .arg(cell.row())
             .arg(editor->objectName(), typed.left(40),
                  typed.size() > 40 ? QStringLiteral("... (%1 characters)").arg(typed.size()) : QString()));

    // Without this the cell could lie outside the viewport, and the clicks below would miss it.
    grid->scrollTo(cell);
    const QModelIndex& index = cell;
    const QPoint centre = grid->visualRect(index).center();
    // A real double click begins with a single one, which makes the cell current and ends an edit
    // open elsewhere in the way a user would.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
    auto* line = qobject_cast<QLineEdit*>(grid->indexWidget(index));
    if (!check(line != nullptr, QStringLiteral("a double click on an editable cell opened no editor")))
        return;
    putText(line, typed);
    finishCellEdit(grid, line, cells);
}

// Arrow keys to a cell, then typing over it: the first key opens the in-place editor
// with that key's text, and the editor takes the rest.
void Monkey::typeByKeyboard(EditorWindow* editor, StringGrid* grid) {
    static const Qt::Key kMoves[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,     Qt::Key_Down,
                                     Qt::Key_Home, Qt::Key_End,   Qt::Key_PageUp, Qt::Key_PageDown};
    QStringList moves;
    // Up to four moves; with none, the typing goes to the cell that is current already.
    for (int n = m_dice.below(5); n > 0; --n) {
        const Qt::Key key = kMoves[m_dice.below(static_cast<int>(std::size(kMoves)))];
        moves.append(QKeySequence(key).toString());
        QTest::keyClick(grid, key);
    }
    // Read after the moves, as they decide the column.
    QString typed = text(cellField(editor, grid->currentColumn()));
    if (typed.isEmpty() || typed.size() > 64 ||
        !std::all_of(typed.begin(), typed.end(), [](QChar ch) { return ch.unicode() > 0x20 && ch.unicode() < 0x7F; }))
        typed = nasty().left(1) + QStringLiteral("5");
    // The first character must be a printable key, since it is what opens the editor. The
    // replacement made above may start otherwise: a blank from nasty() gives " 5", which becomes
    // "75" here. An empty one gives "5" and stays, so the text always has a first character.
    if (typed.at(0).unicode() <= 0x20 || typed.at(0).unicode() >= 0x7F)
        typed[0] = QLatin1Char('7');
    note(QStringLiteral("keys %1, then type '%2' over cell (%3, %4) of %5")
             .arg(moves.join(QLatin1Char(' ')), typed)
             .arg(grid->currentColumn())
             .arg(grid->currentRow())
             .arg(editor->objectName()));
    QTest::keyClick(grid, typed.at(0).toLatin1());
    QWidget* cellEditor = grid->indexWidget(grid->currentIndex());
    if (!cellEditor)
        return;  // a heading cell takes no text
    QTest::keyClicks(cellEditor, typed.mid(1));
    const QList<QModelIndex> cells = editableCells(grid);
    finishCellEdit(grid, cellEditor, cells);
}

// The edit is stored by what the user does next.
void Monkey::finishCellEdit(StringGrid* grid, QWidget* cellEditor, const QList<QModelIndex>& cells) {
    // Of 100 rolls, 45 leave the in-place editor open, 20 click a cell, 17 press Tab, 13 Enter and
    // 5 Esc. Leaving it open matters most, as the next button or menu command then meets an
    // unfinished edit.
    const int roll = m_dice.below(100);
    if (roll < 45 || cells.isEmpty()) {
        return;  // the next command stores it
    } else if (roll < 65) {
        // This may be the very cell being edited, which is a valid user action as well.
        const QModelIndex other = m_dice.pick(cells);
        grid->scrollTo(other);
        note(QStringLiteral("click cell (%1, %2)").arg(other.column()).arg(other.row()));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(other).center());
    } else if (roll < 82) {
        note(QStringLiteral("key Tab in the cell"));
        QTest::keyClick(cellEditor, Qt::Key_Tab);
    } else if (roll < 95) {
        note(QStringLiteral("key Enter in the cell"));
        QTest::keyClick(cellEditor, Qt::Key_Return);
    } else {
        note(QStringLiteral("key Esc in the cell"));
        QTest::keyClick(cellEditor, Qt::Key_Escape);
    }
}

// Compares pointers, not names. A box that matches none of them is given titles to type.
Field Monkey::boxField(const QLineEdit* box) const {
    const MainWindowControls& f = m_form;
    if (box == f.txt_fac)
        return Field::Factors;
    if (box == f.txt_var)
        return Field::Variables;
    if (box == f.txt_l1)
        return Field::Level1;
    if (box == f.txt_l2)
        return Field::Level2;
    if (box == f.txt_l3)
        return Field::Level3;
    if (box == f.txtseed)
        return Field::Seed;
    return Field::Title;
}

Field Monkey::cellField(const EditorWindow* editor, int column) const {
    if (qobject_cast<const TformCorrelations*>(editor))
        return Field::Correlation;
    // With 2 factors, columns 0 to 2 are given sizes and the columns from 3 on means.
    if (qobject_cast<const TformCellSetup*>(editor))
        return column <= m_design.NumFactors ? Field::CellSize : Field::CellMean;
    static constexpr Field kColumns[] = {Field::Mean,     Field::Mean,     Field::SD,      Field::Reliability,
                                         Field::Decimals, Field::MinScore, Field::MaxScore};
    // The clamp keeps the index within the seven entries; a column of -1, for instance, is treated
    // as 0.
    return kColumns[std::clamp(column, 0, 6)];
}

QString Monkey::text(Field field) {
    // 58 of 100 texts suit the field, 38 are meant to upset it and 4 are very long.
    const int roll = m_dice.below(100);
    if (roll < 58)
        return sensible(field);
    if (roll < 96)
        return nasty();
    return longText();
}

QString Monkey::real(double low, double high, int decimals) {
    // The draw has a million and one values, so unit covers 0 to 1 with both ends. For real(-0.9,
    // 0.9, 2) a draw of 250000 gives -0.9 + 0.25 * 1.8 = -0.45.
    const double unit = static_cast<double>(m_dice.below(1000001)) / 1000000.0;
    // QString::number() writes a point whatever the default locale is, so the point is exchanged
    // for the separator: "-0.45" becomes "-0,45" with a comma.
    return QString::number(low + unit * (high - low), 'f', decimals).replace(QLatin1Char('.'), m_separator);
}

QString Monkey::sensible(Field field) {
    switch (field) {
        case Field::Title: return QStringLiteral("Study %1").arg(m_dice.below(1000));
        case Field::Factors: return QString::number(m_dice.between(1, 3));
        // One draw in ten goes beyond 6 variables, up to the 36 that guidedMain() accepts.
        case Field::Variables: return QString::number(m_dice.chance(90) ? m_dice.between(1, 6) : m_dice.between(7, 36));
        // The three level ranges multiply to 8 * 4 * 2 = 64 cells at most.
        case Field::Level1: return QString::number(m_dice.between(1, 8));
        case Field::Level2: return QString::number(m_dice.between(1, 4));
        case Field::Level3: return QString::number(m_dice.between(1, 2));
        case Field::Seed:
            return QString::number(m_dice.chance(90) ? m_dice.between(0, 9999999) : -m_dice.between(1, 100000));
        case Field::Mean:
        case Field::CellMean: return real(-100, 100, m_dice.below(4));
        case Field::SD: return real(0.1, 20, 2);
        case Field::Reliability: return real(0.5, 1, 2);
        case Field::Decimals: return QString::number(m_dice.between(0, 4));
        // Half of the draws leave the cell empty, here and for the maximum.
        case Field::MinScore: return m_dice.chance(50) ? QString() : real(-200, 0, 1);
        case Field::MaxScore: return m_dice.chance(50) ? QString() : real(0, 200, 1);
        // Each coefficient is drawn on its own, so a whole matrix of them need not be a possible
        // correlation matrix.
        case Field::Correlation: return real(-0.9, 0.9, 2);
        case Field::CellSize: {
            // Sizes of 0 and below are accepted and count in the total as they stand.
            static const int kSizes[] = {1, 2, 5, 10, 20, 47, 100, 375, 1500, 3000, 0, -5, -3000};
            // Large sizes next to each other soon pass the limit of 3000 cases, for example 3000
            // and 1, while a negative size can bring the total back under it.
            return QString::number(kSizes[m_dice.below(static_cast<int>(std::size(kSizes)))]);
        }
    }
    return {};
}

QString Monkey::nasty() {
    // Gathers texts at the edges of number parsing: both separators, limits of 32-bit and 64-bit
    // integers and one beyond, doubles that overflow or underflow, digits from other scripts,
    // control characters and lines that look like parts of a setup file. The length of the list
    // enters the draw, so a new entry changes what existing seeds replay.
    static const QStringList kTexts = {
        QString(),
        QStringLiteral(" "),
        QStringLiteral("  "),
        QStringLiteral("0"),
        QStringLiteral("-0"),
        QStringLiteral("00"),
        QStringLiteral("-1"),
        QStringLiteral("-5"),
        QStringLiteral("2.5"),
        QStringLiteral("1,5"),
        QStringLiteral("1.5"),
        QStringLiteral(",5"),
        QStringLiteral(".5"),
        QStringLiteral("5."),
        QStringLiteral("5,"),
        QStringLiteral("1.000,5"),
        QStringLiteral("1,000.5"),
        QStringLiteral("3000"),
        QStringLiteral("3001"),
        QStringLiteral("2999"),
        QStringLiteral("1500"),
        QStringLiteral("64"),
        QStringLiteral("65"),
        QStringLiteral("36"),
        QStringLiteral("37"),
        QStringLiteral("8"),
        QStringLiteral("9"),
        QStringLiteral("4"),
        QStringLiteral("5"),
        QStringLiteral("18"),
        QStringLiteral("40"),
        QStringLiteral("341"),
        QStringLiteral("342"),
        QStringLiteral("0.0001"),
        QStringLiteral("1E-5"),
        QStringLiteral("1E15"),
        QStringLiteral("1E300"),
        QStringLiteral("-1E300"),
        QStringLiteral("1E308"),
        QStringLiteral("1.7976931348623157E308"),
        QStringLiteral("1E309"),
        QStringLiteral("1E400"),
        QStringLiteral("-1E400"),
        QStringLiteral("1E-400"),
        QStringLiteral("4.9E-324"),
        QStringLiteral("-1E308"),
        QStringLiteral("nan"),
        QStringLiteral("NaN"),
        QStringLiteral("-nan"),
        QStringLiteral("inf"),
        QStringLiteral("-inf"),
        QStringLiteral("INF"),
        QStringLiteral("Infinity"),
        QStringLiteral("abc"),
        QStringLiteral("x"),
        QStringLiteral("0x10"),
        QStringLiteral("0X1A"),
        QStringLiteral("1e3"),
        QStringLiteral("1E+3"),
        QStringLiteral("+2"),
        QStringLiteral("++2"),
        QStringLiteral("--2"),
        QStringLiteral("2-"),
        QStringLiteral(" 3"),
        QStringLiteral("3 "),
        QStringLiteral("1 2"),
        QStringLiteral("2147483647"),
        QStringLiteral("2147483648"),
        QStringLiteral("-2147483648"),
        QStringLiteral("-2147483649"),
        QStringLiteral("4294967296"),
        QStringLiteral("9223372036854775807"),
        QStringLiteral("9223372036854775808"),
        QStringLiteral("99999999999999999999"),
        QStringLiteral("1..2"),
        QStringLiteral("."),
        QStringLiteral(","),
        QStringLiteral("-"),
        QStringLiteral("+"),
        QStringLiteral("E"),
        QStringLiteral("e"),
        QStringLiteral("1E"),
        QStringLiteral("1E-"),
        QStringLiteral("E5"),
        QString::fromUtf8("\u0663"),
        QString::fromUtf8("\uff13"),
        QString::fromUtf8("\u22121"),
        QString::fromUtf8("\u00bd"),
        QString::fromUtf8("1\u00a0000"),
        QStringLiteral("\t3"),
        QStringLiteral("3\t"),
        QString::fromUtf8("\u00e9t\u00e9"),
        QStringLiteral("'"),
        QStringLiteral("\""),
        QStringLiteral("%s%n%d"),
        QStringLiteral("\\"),
        QStringLiteral("1;2"),
        QStringLiteral("0.5 0.3"),
        QString(QChar(0)) + QStringLiteral("1"),
        QStringLiteral("1\r\n2"),
        QStringLiteral("VORN Input File"),
        QStringLiteral("===================Number of Factors"),
    };
    // Three of five draws make up a number, a power of ten or random printable characters; the
    // other two take an entry of the list.
    switch (m_dice.below(5)) {
        case 0: return QString::number(m_dice.between(-10, 4000));
        case 1: {
            const QString mantissa = QString::number(m_dice.between(-99, 99));
            // Exponents up to 420 either way go past the range of a double, which ends near 1E308
            // and 1E-324.
            return mantissa + (m_dice.chance(50) ? QStringLiteral("E") : QStringLiteral("e")) +
                   QString::number(m_dice.between(-420, 420));
        }
        case 2: {
            QString garbage;
            for (int i = m_dice.between(1, 12); i > 0; --i)
                garbage.append(QChar(m_dice.between(0x20, 0x7E)));
            return garbage;
        }
        default: return m_dice.pick(kTexts);
    }
}

QString Monkey::longText() {
    constexpr int kLength = 10000;
    switch (m_dice.below(6)) {
        case 0: return QString(kLength, QLatin1Char('9'));
        // 10 to the power 9999, far too large for a double, though every character is a valid
        // digit.
        case 1: return QStringLiteral("1") + QString(kLength - 1, QLatin1Char('0'));
        // One digit, the separator, 9997 zeros and a 1 make up the 10000 characters. The value is
        // above 0 but too small for a double.
        case 2: return QStringLiteral("0") + m_separator + QString(kLength - 3, QLatin1Char('0')) + QStringLiteral("1");
        case 3: return QString(kLength, QLatin1Char('x'));
        case 4: return QString(kLength, QLatin1Char(' '));
        default: {
            QString digits;
            digits.reserve(kLength);
            for (int i = 0; i < kLength; ++i)
                digits.append(QChar('0' + m_dice.below(10)));
            // Overwrites one digit, so the length stays the same; the separator may land on the
            // first or the last place.
            digits[m_dice.below(kLength)] = m_separator.at(0);
            return digits;
        }
    }
}

// --- Files the dialogs answer ------------------------------------------------------------

void Monkey::answerFileDialog(const QString& answer) {
    note(QStringLiteral("the file dialog will answer '%1'").arg(answer));
    // Replaces the list instead of adding to it, so one answer is waiting at most. An empty answer
    // stands for a cancelled dialog.
    m_program.dialogs.fileAnswers = QStringList{answer};
}

QStringList Monkey::filesInTree() const {
    QStringList files;
    QDirIterator it(m_root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // The iterator follows the order of the file system, which may differ between runs. Sorting
    // makes the same draw pick the same file in a replay.
    files.sort();
    return files;
}

QString Monkey::writeFile(const QString& prefix, const QByteArray& bytes) {
    // The running number keeps this from overwriting a file it wrote earlier.
    const QString path = QStringLiteral("%1/%2_%3.TXT").arg(m_root, prefix).arg(++m_files);
    QFile file(path);
    if (check(file.open(QIODevice::WriteOnly), QStringLiteral("the monkey cannot write %1").arg(path)))
        file.write(bytes);
    return path;
}

// Works on a copy of the bytes, line by line. Splitting at LF leaves the CR on each line, which is
// why replaced lines get a '\r' and joining restores the LF.
QByteArray Monkey::mutated(QByteArray bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    // One to three changes, each made to the result of the one before. Removing lines can empty
    // the list, which ends the loop early.
    for (int n = m_dice.between(1, 3); n > 0 && !lines.isEmpty(); --n) {
        // Line 1 is the signature; most mutations keep it so that the reader goes on.
        const int line = m_dice.chance(85) ? m_dice.between(1, static_cast<int>(lines.size()) - 1) : 0;
        // With a single line left, between(1, 0) gives 1, which lies outside the list; that round
        // is then used up without a change.
        if (line >= lines.size())
            continue;
        switch (m_dice.below(6)) {
            case 0: lines[line] = nasty().toUtf8() + '\r'; break;
            case 1: lines.removeAt(line); break;
            case 2: lines.insert(line, lines[line]); break;
            case 3: lines[line] = longText().toUtf8() + '\r'; break;
            case 4: {
                static const char* const kNumbers[] = {"0",  "-1",    "4",           "37",  "65",
                                                       "66", "1E400", "99999999999", "2.5", "nan"};
                lines[line] = QByteArray(kNumbers[m_dice.below(static_cast<int>(std::size(kNumbers)))]) + '\r';
                break;
            }
            default: {
                QByteArray joined = lines.join('\n');
                // Cuts at any byte from 0 to the full length, so the file may end in the middle of
                // a line or be empty.
                joined.truncate(m_dice.below(static_cast<int>(joined.size()) + 1));
                lines = joined.split('\n');
                break;
            }
        }
    }
    return lines.join('\n');
}

QByteArray Monkey::garbage() {
    QByteArray bytes;
    switch (m_dice.below(5)) {
        case 0: break;  // empty
        case 1:
            for (int i = m_dice.below(4000); i > 0; --i)
                bytes.append(static_cast<char>(m_dice.below(256)));
            break;
        case 2:
            // The signature breaks off halfway and random bytes follow.
            bytes = "VORN In";
            for (int i = m_dice.below(2000); i > 0; --i)
                bytes.append(static_cast<char>(m_dice.below(256)));
            break;
        // A correct first line with up to 99 blank lines after it, and none of the data.
        case 3: bytes = "VORN Input File\r\n" + QByteArray(m_dice.below(100), '\n'); break;
        default:
            // The first line of an example without its LF, so the file ends right after the
            // signature.
            bytes = m_examples.isEmpty() ? QByteArray("VORN Input File") : m_dice.pick(m_examples).split('\n').first();
            break;
    }
    return bytes;
}

QString Monkey::openAnswer() {
    // Of 100 rolls, 8 cancel, 22 give an untouched example, 15 a file already in the tree, 25 a
    // mutated file, 12 garbage, 9 a path that does not exist and 9 a folder. If the tree holds no
    // file yet, that share goes to the mutated ones.
    const int roll = m_dice.below(100);
    if (roll < 8)
        return {};  // cancelled
    if (roll < 30 && !m_examples.isEmpty())
        return writeFile(QStringLiteral("example"), m_dice.pick(m_examples));
    if (roll < 45) {
        // Includes data and information files, which are not meant to be opened as setup files.
        const QStringList files = filesInTree();
        if (!files.isEmpty())
            return m_dice.pick(files);
    }
    if (roll < 70) {
        QByteArray base = m_examples.isEmpty() ? QByteArray() : m_dice.pick(m_examples);
        const QStringList saved = filesInTree().filter(QStringLiteral("SETUP"), Qt::CaseInsensitive);
        // Half the time a file with SETUP in its path takes the place of the example. If it cannot
        // be read, the example stays the base.
        if (!saved.isEmpty() && m_dice.chance(50)) {
            QFile file(m_dice.pick(saved));
            if (file.open(QIODevice::ReadOnly))
                base = file.readAll();
        }
        return writeFile(QStringLiteral("mutated"), mutated(base));
    }
    if (roll < 82)
        return writeFile(QStringLiteral("garbage"), garbage());
    if (roll < 91)
        return m_dice.chance(50) ? m_root + QStringLiteral("/missing_folder/none.TXT")
                                 : m_root + QStringLiteral("/none.TXT");
    return m_root + QStringLiteral("/sub");  // a folder
}

QString Monkey::saveAnswer() {
    // Of 100 rolls, 10 cancel, 48 give a new name, 14 an existing file, 12 and 6 a path in a
    // missing folder and 10 a folder. Where no file exists yet, that share goes to the missing
    // folder.
    const int roll = m_dice.below(100);
    if (roll < 10)
        return {};  // cancelled
    if (roll < 58) {
        // The names vary in what a program might do with them: no extension, a second dot, a
        // space, lower case and a subfolder.
        static const char* const kNames[] = {"data_%1.TXT",       "my.study_%1.txt", "study_%1",
                                             "with space %1.TXT", "sub/run_%1.TXT",  "sub/deep.name_%1.TXT"};
        const QString name =
            QString::fromLatin1(kNames[m_dice.below(static_cast<int>(std::size(kNames)))]).arg(++m_files);
        return m_root + QLatin1Char('/') + name;
    }
    if (roll < 72) {
        const QStringList files = filesInTree();
        if (!files.isEmpty())
            return m_dice.pick(files);  // overwritten
    }
    if (roll < 84)
        return m_root + QStringLiteral("/missing_folder/out.TXT");
    if (roll < 94)
        return m_root + QStringLiteral("/sub");  // a folder
    return m_root + QStringLiteral("/sub/missing/deeper.TXT");
}

// --- Invariants ----------------------------------------------------------------------------

bool Monkey::check(bool condition, const QString& what) {
    // Only the first failure is kept, as later ones may be mere consequences and the wind-down
    // goes on making checks.
    if (!condition && m_failure.isEmpty()) {
        m_failure = QStringLiteral("monkey seed %1, action %2: ").arg(m_seed).arg(m_actions) + what +
                    QStringLiteral("\nLast action: ") + m_current +
                    QStringLiteral("\nReplay with VORN_MONKEY_SEED=%1 VORN_MONKEY_ACTIONS=%2.\nLast actions:\n")
                        .arg(m_seed)
                        .arg(m_limit) +
                    recentActions();
    }
    return condition;
}

void Monkey::checkInvariants(bool atMainLevel) {
    const vorn::DesignState& d = m_design;
    check(d.NumFactors >= 0 && d.NumFactors <= vorn::kMaxFactors, QStringLiteral("NumFactors %1").arg(d.NumFactors));
    check(d.NumVars >= 0 && d.NumVars <= vorn::kMaxVars, QStringLiteral("NumVars %1").arg(d.NumVars));
    // Factors count from 1 and Levels[0] is not looked at.
    for (int f = 1; f <= vorn::kMaxFactors; ++f) {
        const int levels = d.Levels[static_cast<std::size_t>(f)];
        check(levels >= 0 && levels <= vorn::kMaxLevels[static_cast<std::size_t>(f)],
              QStringLiteral("Levels[%1] = %2").arg(f).arg(levels));
    }
    check(d.TotalRows >= 0 && d.TotalRows <= vorn::kCellTableRows, QStringLiteral("TotalRows %1").arg(d.TotalRows));
    check(d.CellSizesRows >= 0 && d.CellSizesRows <= vorn::kCellTableRows,
          QStringLiteral("CellSizesRows %1").arg(d.CellSizesRows));
    check(d.TotalColumns >= 0 && d.TotalColumns <= vorn::kTableColumns,
          QStringLiteral("TotalColumns %1").arg(d.TotalColumns));
    // The largest size each grid may have, as columns and rows; the line break check further down
    // walks the same list.
    const struct {
        vorn::Grid grid;
        int columns;
        int rows;
    } grids[] = {{vorn::Grid::VarInfo, 7, vorn::kMaxVars + 1},
                 {vorn::Grid::Correlations, vorn::kMaxVars + 1, vorn::kMaxVars + 1},
                 {vorn::Grid::CellSetup, vorn::kTableColumns, vorn::kCellTableRows}};
    for (const auto& g : grids) {
        const auto [columns, rows] = m_program.windows.texts.GridSize(g.grid);
        check(columns <= g.columns && rows <= g.rows,
              QStringLiteral("grid %1 is %2 x %3").arg(static_cast<int>(g.grid)).arg(columns).arg(rows));
    }

    const MainWindowControls& f = m_form;
    // These controls begin the wizard or apply at every stage, so no state of the program may take
    // them away.
    const QWidget* const alwaysEnabled[] = {f.box_step1, f.txt_fac,   f.txt_var, f.lbl_step1, f.GroupBox1,
                                            f.txtTitle,  f.GroupBox3, f.txtseed, f.ok_step1};
    for (const QWidget* widget : alwaysEnabled)
        check(ownEnabled(widget), QStringLiteral("%1 was disabled").arg(widget->objectName()));
    for (const QAction* item : {f.OpenVORNFile1, f.Exit1, f.Reset1, f.About1})
        check(item->isEnabled(), QStringLiteral("menu item %1 was disabled").arg(item->objectName()));
    // The one widget expected to be disabled at all times.
    check(!ownEnabled(f.lbl_step4), QStringLiteral("lbl_step4 was enabled"));
    // Whatever disables an earlier step's OK disables the later ones with it.
    check(!ownEnabled(f.ok_step4) || ownEnabled(f.ok_step3), QStringLiteral("ok_step4 enabled without ok_step3"));
    check(!ownEnabled(f.ok_step3) || ownEnabled(f.ok_step2), QStringLiteral("ok_step3 enabled without ok_step2"));
    // Tested in one direction only: a box that shows must belong to a factor of the design, while
    // a hidden one passes. isHidden() looks at the box's own state, so the check also works while
    // the window is not shown.
    const std::array<const QLineEdit*, 3> levelBoxes{f.txt_l1, f.txt_l2, f.txt_l3};
    for (int factor = 1; factor <= 3; ++factor)
        check(levelBoxes[static_cast<std::size_t>(factor - 1)]->isHidden() || factor <= d.NumFactors,
              QStringLiteral("the level box of factor %1 shows with %2 factors").arg(factor).arg(d.NumFactors));
    check(QDir::currentPath().startsWith(m_root),
          QStringLiteral("the working directory left the test folder: %1").arg(QDir::currentPath()));

    if (atMainLevel) {
        // Every window that the action opened has closed, and the cell editor let no
        // total above 3000 out.
        check(QApplication::activeModalWidget() == nullptr,
              QStringLiteral("a modal window stayed open after the action"));
        check(d.TotalCases <= vorn::kMaxCases, QStringLiteral("TotalCases %1 after the action").arg(d.TotalCases));
        // Only an accepted cell editor opens step 3's OK, so step 4 never starts from
        // cell sizes of another layout. (While the cell editor is open it may not hold
        // yet: the editor's OK or Cancel stores the sizes of the layout it shows.)
        check(!ownEnabled(m_form.ok_step4) || d.CellSizesRows == d.TotalRows,
              QStringLiteral("ok_step4 enabled with cell sizes for %1 rows in a layout of %2")
                  .arg(d.CellSizesRows)
                  .arg(d.TotalRows));
        // The setup file writes every box and cell text on a line of its own, so no
        // text may hold a line break.
        for (const QLineEdit* box : m_form.window.designBoxes())
            check(!box->text().contains(QLatin1Char('\n')),
                  QStringLiteral("the box %1 holds a line break").arg(box->objectName()));
        for (const auto& g : grids) {
            const auto [columns, rows] = m_program.windows.texts.GridSize(g.grid);
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < columns; ++column)
                    check(m_program.windows.texts.CellText(g.grid, column, row).find('\n') == std::string::npos,
                          QStringLiteral("cell (%1, %2) of grid %3 holds a line break")
                              .arg(column)
                              .arg(row)
                              .arg(static_cast<int>(g.grid)));
        }
        FakeDialogs& dialogs = m_program.dialogs;
        for (const QString& text : dialogs.messages + dialogs.errors)
            check(!text.trimmed().isEmpty(), QStringLiteral("an empty message or error box"));
        // Added to the totals before the lists are emptied. Afterwards the lists hold only the
        // boxes of the next main-level action, including those shown by steps nested in it.
        m_messageBoxes += static_cast<int>(dialogs.messages.size());
        m_errorBoxes += static_cast<int>(dialogs.errors.size());
        dialogs.messages.clear();
        dialogs.errors.clear();
    }
}

// --- Log and watchdog -------------------------------------------------------------------

void Monkey::note(const QString& action) {
    m_current = action;
    // The window named here is the one on top at this moment, which may differ from the one the
    // action is aimed at.
    const QString line = QStringLiteral("#%1 [%2] %3").arg(m_actions).arg(topWindow()->objectName(), action);
    if (m_trace)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    // Taken only after the text is ready, so the watchdog never waits for the formatting or the
    // trace output.
    const std::lock_guard lock(m_logMutex);
    m_log.push_back(line);
    // Keeps the last 25 lines, which is what a failure report shows.
    if (m_log.size() > 25)
        m_log.pop_front();
}

QString Monkey::recentActions() const {
    // Called on both threads. The mutex is not recursive, so this must not be called while it is
    // held, for example from inside note() after the lock.
    const std::lock_guard lock(m_logMutex);
    QStringList lines(m_log.begin(), m_log.end());
    return lines.join(QLatin1Char('\n'));
}

// A hang shows as actions that stop coming: a handler at work never returns, whether
// it spins or waits in an event loop of its own. The watchdog then names the seed and
// the last actions and aborts.
void Monkey::startWatchdog() {
    m_watchdog = std::thread([this] {
        // The counter starts at 0, so -1 makes the first round count as progress.
        int last = -1;
        int idle = 0;
        std::unique_lock lock(m_watchMutex);
        // The wait gives the lock up while it sleeps and yields the stop flag when it ends: true
        // leaves the loop, false means that a second has passed.
        while (!m_watchWake.wait_for(lock, std::chrono::seconds(1), [this] { return m_watchStop; })) {
            const int progress = m_progress.load();
            // Any change of the counter sets the idle time back to 0, so only kHangSeconds
            // unchanged rounds in a row lead to the abort.
            idle = progress == last ? idle + 1 : 0;
            last = progress;
            if (idle >= kHangSeconds) {
                std::fprintf(stderr, "monkey seed %llu: no progress for %d s; replay with VORN_MONKEY_SEED=%llu\n%s\n",
                             static_cast<unsigned long long>(m_seed), kHangSeconds,
                             static_cast<unsigned long long>(m_seed), qPrintable(recentActions()));
                // The GUI thread is stuck and cannot be made to return, so ending the process is
                // the only way to report it. The text has to be printed before that.
                std::abort();
            }
        }
    });
}

void Monkey::stopWatchdog() {
    {
        // Set under the lock so that the watchdog cannot test the flag, miss the change and go to
        // sleep for another second. The block frees the lock before the wake-up, since the thread
        // needs it to return from its wait.
        const std::lock_guard lock(m_watchMutex);
        m_watchStop = true;
    }
    m_watchWake.notify_all();
    m_watchdog.join();
}

// A run too short to measure shows a rate of 0 instead of dividing by zero.
QString Monkey::summary() const {
    const double seconds = static_cast<double>(m_elapsed) / 1000.0;
    return QStringLiteral(
               "monkey seed %1: %2 actions in %3 s (%4 actions/s); runs: %5 completed (%6 cases), "
               "%7 refused, %8 failed; %9 files opened; %10 editor actions; %11 information boxes; "
               "%12 message boxes; %13 error boxes; %14 exits")
        .arg(m_seed)
        .arg(m_actions)
        .arg(seconds, 0, 'f', 1)
        .arg(seconds > 0 ? m_actions / seconds : 0.0, 0, 'f', 0)
        .arg(m_runsCompleted)
        .arg(m_casesWritten)
        .arg(m_runsRefused)
        .arg(m_runsFailed)
        .arg(m_opens)
        .arg(m_editorShows)
        .arg(m_infoBoxes)
        .arg(m_messageBoxes)
        .arg(m_errorBoxes)
        .arg(m_exits);
}

// Any text that is not empty counts as given. One that is neither "random" nor a number is read as
// seed 0, because toULongLong() returns 0 on failure.
std::uint64_t seedFromEnvironment(bool* given) {
    const QByteArray text = qgetenv("VORN_MONKEY_SEED");
    *given = !text.isEmpty();
    // The remainder keeps a drawn seed to nine digits at most, short enough to retype for a
    // replay.
    if (text == "random")
        return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) % 1000000000ULL;
    return text.toULongLong();
}

}  // namespace

// Thousands of random actions on the main window and its editors. The seed's parity
// picks the locale: an odd seed types with a comma as the decimal separator.
class MonkeyTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once before the rows and cleanup() after each row, also after
    // one that failed.
    void initTestCase();
    void cleanup();
    void randomActionsKeepTheProgramSound_data();
    void randomActionsKeepTheProgramSound();

private:
    // Each row moves the working directory into its own temporary folder, and cleanup() returns
    // here.
    QString m_startDir;
    QList<QByteArray> m_examples;
};

void MonkeyTest::initTestCase() {
    // Leaving the program is one of the actions. By default Qt would quit the application once its
    // last window closes, and the monkey's event loops would end with it.
    QApplication::setQuitOnLastWindowClosed(false);
    m_startDir = QDir::currentPath();
    const QDir examples(QStringLiteral(VORN_EXAMPLES_DIR));
    // Sorted by name, so that a seed picks the same example on every machine. Adding or removing
    // an example changes what existing seeds replay.
    for (const QString& name : examples.entryList({QStringLiteral("*.TXT")}, QDir::Files, QDir::Name)) {
        QFile file(examples.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_examples.append(file.readAll());
    }
    QVERIFY(!m_examples.isEmpty());
}

void MonkeyTest::cleanup() {
    // The working directory and the default locale belong to the whole process, and without this
    // they would carry over into the next row.
    QDir::setCurrent(m_startDir);
    QLocale::setDefault(QLocale::c());
}

void MonkeyTest::randomActionsKeepTheProgramSound_data() {
    QTest::addColumn<quint64>("seed");
    bool given = false;
    const std::uint64_t seed = seedFromEnvironment(&given);
    // A given seed replaces the fixed rows and is run alone.
    if (given) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << static_cast<quint64>(seed);
        return;
    }
    // An even seed here and an odd one below, so that a normal run covers both separators; a
    // changed seed has to keep its parity.
    QTest::newRow("point separator") << quint64{90210};
    QTest::newRow("comma separator") << quint64{31337};
}

void MonkeyTest::randomActionsKeepTheProgramSound() {
    QFETCH(quint64, seed);
    const int actions = qEnvironmentVariableIsSet("VORN_MONKEY_ACTIONS")
                            ? qEnvironmentVariableIntValue("VORN_MONKEY_ACTIONS")
                            : kDefaultActions;
    // Printed first, so that even a crash names what to replay.
    qInfo("monkey seed %llu, %d actions (replay with VORN_MONKEY_SEED=%llu)", static_cast<unsigned long long>(seed),
          actions, static_cast<unsigned long long>(seed));
    // Has to come before the Program and the Monkey are built, since the Monkey reads the
    // separator in its constructor.
    QLocale::setDefault(seed % 2 == 1 ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());

    // Declared before the program and the monkey, so it is destroyed after them and its files last
    // as long as they do.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // currentPath() may report a temporary folder with its links resolved, and the monkey's check
    // on the working directory would then not match an unresolved path.
    const QString root = QDir(folder.path()).canonicalPath();
    // Used in two ways: as a place to save files in, and as an answer that names a folder where a
    // file is expected.
    QVERIFY(QDir(root).mkpath(QStringLiteral("sub")));
    QVERIFY(QDir::setCurrent(root));

    auto program = std::make_unique<Program>();
    program->windows.showMainWindow();
    // The first actions may send keys at once, and these need an active window.
    QVERIFY(QTest::qWaitForWindowActive(&program->form.window));

    Monkey monkey(*program, root, seed, actions, m_examples);
    const QString failure = monkey.run();
    // Printed before the verdict, as the line below leaves the function when the run has failed.
    qInfo("%s", qPrintable(monkey.summary()));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Guards against a loop that ended early without a failure, which would otherwise pass as a
    // success.
    QCOMPARE(monkey.actions(), actions);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // Short runs, such as replays with few actions, are exempt because they may end before the
    // wizard reaches step 4.
    if (actions >= 300)
        QVERIFY2(monkey.runsCompleted() > 0, "no run completed: the monkey no longer reaches step 4");
}

// Supplies main() with its QApplication. The generated code is included below because a class with
// Q_OBJECT that is declared in a .cpp file has to be visible to it.
QTEST_MAIN(MonkeyTest)
#include "monkey_test.moc"
