/*
 * Gives the grid editors their common window frame, key handling and way of closing. Keys pressed
 * in an open cell reach the delegate first, which stores or drops the text before it calls back
 * into the window; other keys that the focused control leaves unused arrive at keyPressEvent().
 * Both routes click the real OK or Cancel button, so a key press runs the same handler and closing
 * step as the mouse. Handlers may close the window themselves, and closeByButton() then does
 * nothing more. attach() must run before any command, because the texts, the information box and
 * the dialogs are reached through pointers it sets.
 */
#include "editor_window.h"

#include <utility>

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QShowEvent>
#include <QStringList>
#include <QStyle>
#include <QVBoxLayout>

#include "dialogs.h"
#include "run_box.h"
#include "single_line_edit.h"
#include "string_grid.h"
#include "window_look.h"
#include "window_parts.h"

namespace {

// The editors' text size: the classic 8-point dialog font.
constexpr int kFontPixels = 11;

// Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Qt marks number pad keys with KeypadModifier. Left in, it would make the pad's Enter fail the
// comparisons with NoModifier, as if Ctrl or Shift were held.
Qt::KeyboardModifiers withoutKeypad(Qt::KeyboardModifiers modifiers) {
    return modifiers & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
}

}  // namespace

EditorGridDelegate::EditorGridDelegate(Keys keys, QObject* parent)
    : QStyledItemDelegate(parent), m_keys(std::move(keys)) {}

QWidget* EditorGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The base class picks the editor by the type of the cell's data, so it need not be a line
    // edit; other kinds are passed on unchanged.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        keepSingleLine(line);
    return editor;
}

bool EditorGridDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    // Everything but key presses stays with the base filter, including the focus loss on which it
    // stores and closes the edit.
    if (!editor || event->type() != QEvent::KeyPress)
        return QStyledItemDelegate::eventFilter(object, event);

    // The base filter would store the text of an Enter only later (queued), after the
    // window had already run OK on the old text; here it is stored first.
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = withoutKeypad(key->modifiers());
    if (isEnterKey(key->key()) && modifiers == Qt::NoModifier && m_keys.enter) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        m_keys.enter();
        return true;
    }
    // Esc drops only the edit of the cell, as in any grid: the window's Cancel, which
    // empties every cell, takes a second Esc once no cell is being edited.
    if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        // No commitData here, so the typed text is discarded and the cell keeps its old value.
        emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return true;
    }
    // Without a tabOut callback the key falls through to the base filter, which moves the edit to
    // the neighbouring cell.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && m_keys.tabOut) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        // Shift+Tab usually arrives as Key_Backtab but may come as Key_Tab with Shift; both give
        // false, which means backwards.
        m_keys.tabOut(key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

EditorWindow::EditorWindow(vorn::DesignState& design, QWidget* parent, const QString& name, const QString& title,
                           const QSize& clientSize, const QColor& background)
    : QDialog(parent, look::fixedDialogFlags()), m_design(design) {
    setObjectName(name);
    setWindowTitle(title);
    look::setBackground(this, background);
    look::setPixelFont(this, kFontPixels);

    m_menu = new QMenuBar(this);
    m_menu->setObjectName(QStringLiteral("MainMenu1"));
    // Keeps the bar inside the window on platforms with a global menu bar, so that the layout can
    // place it above the client area.
    m_menu->setNativeMenuBar(false);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setFixedSize(clientSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menu);
    layout->addWidget(m_client);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->activate();  // fixed to the menu bar plus the client area from the start
}

// Only the addresses are kept, so the three objects must outlive the window's use of them.
void EditorWindow::attach(vorn::DesignTexts& texts, TRunBox& runBox, UiDialogs& dialogs) {
    m_texts = &texts;
    m_runBox = &runBox;
    m_dialogs = &dialogs;
}

StringGrid* EditorWindow::createGrid(const QRect& place, int fontPixels, bool tabMovesBetweenCells) {
    m_grid = new StringGrid(m_client);
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
    m_grid->setGeometry(place);
    QFont narrow = m_grid->font();
    narrow.setPixelSize(fontPixels);
    narrow.setStretch(QFont::SemiCondensed);
    m_grid->setFont(narrow);
    m_grid->setTabKeyNavigation(tabMovesBetweenCells);

    EditorGridDelegate::Keys keys;
    // m_ok is tested when the key is pressed, not now, because an editor may create its grid
    // before its buttons, as the correlation editor does.
    keys.enter = [this] {
        if (m_ok)
            m_ok->click();
    };
    if (!tabMovesBetweenCells)
        keys.tabOut = [this](bool forward) { focusNextPrevChild(forward); };
    // A view does not take ownership of its delegate; the grid is made its parent so that both are
    // deleted together.
    m_grid->setItemDelegate(new EditorGridDelegate(std::move(keys), m_grid));
    return m_grid;
}

std::pair<QPushButton*, QPushButton*> EditorWindow::createCommandButtons(const QString& okCaption, const QRect& okPlace,
                                                                         const QString& cancelCaption,
                                                                         const QRect& cancelPlace, bool bold) {
    // Cancel first, so that it comes first in the tab order.
    m_cancel = named(new QPushButton(cancelCaption, m_client), "BitBtnCancel");
    m_cancel->setGeometry(cancelPlace);
    m_cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    m_ok = named(new QPushButton(okCaption, m_client), "BitBtnOK");
    m_ok->setGeometry(okPlace);
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    if (bold) {
        look::setBold(m_cancel);
        look::setBold(m_ok);
    }
    m_ok->setDefault(true);
    return {m_ok, m_cancel};
}

void EditorWindow::finishGridEdit() {
    if (!m_grid)
        return;
    // indexWidget() returns the open editor of the current cell, or null when no cell is being
    // edited.
    const QModelIndex index = m_grid->currentIndex();
    QWidget* const editor = index.isValid() ? m_grid->indexWidget(index) : nullptr;
    if (!editor)
        return;
    QAbstractItemDelegate* const delegate = m_grid->itemDelegate();
    // Store first, then close: closing takes the editor away, and its text with it.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void EditorWindow::showStep2Ok(const vorn::Step2OkResult& result) {
    // Emitted before the conversion is checked, so step 2 can become available even when OK then
    // ends with an error.
    if (result.enable_step2)
        emit step2Enabled();
    if (!result.conversion.Ok()) {
        showError(result.conversion.Message());
        return;
    }
    if (!result.info_lines.empty())
        showInfo(result.info_lines);
    // This hides the window, so on the button's path closeByButton() finds it invisible and does
    // not finish the dialog a second time.
    accept();
}

void EditorWindow::showStep2Cancel(bool disableCellMeans) {
    if (disableCellMeans)
        emit cellMeansDisabled();
    reject();
}

void EditorWindow::showInfo(const std::vector<std::string>& lines) { m_runBox->showLines(toQStringList(lines)); }

void EditorWindow::showError(const std::string& text) { m_dialogs->error(this, QString::fromStdString(text)); }

void EditorWindow::guarded(const std::function<void()>& command) { guardedAction(*m_dialogs, this, command); }

void EditorWindow::closeByButton(QDialog::DialogCode result) {
    // Reads and clears the request in one step, so that a keepOpen() serves a single click.
    const bool keep = std::exchange(m_keepOpen, false);
    if (!keep && isVisible())
        done(result);
}

void EditorWindow::keyPressEvent(QKeyEvent* event) {
    if (withoutKeypad(event->modifiers()) == Qt::NoModifier) {
        // QDialog's own answer to Esc would reject the window without running the Cancel command.
        if (event->key() == Qt::Key_Escape && m_cancel) {
            m_cancel->click();
            return;
        }
        if (isEnterKey(event->key()) && m_ok) {
            m_ok->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    // No close box: the window is left through OK or Cancel only.
    if (event->spontaneous()) {
        // A spontaneous event comes from the window system, for example from Alt+F4. A close()
        // called by the program is not spontaneous and goes on to QDialog.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void EditorWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_grid)
        return;
    // Typing goes to the current cell, so it must be one that takes text: the layout
    // may have changed the fixed columns since the grid last placed it.
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || !(current.flags() & Qt::ItemIsEditable)) {
        bool placed = false;
        // Searches row by row for the first editable cell. With only row 0 and column 0 fixed, it
        // stops at (1, 1). If no cell is editable, the current cell stays as it was.
        for (int row = 0; row < m_grid->rowCount() && !placed; ++row) {
            for (int column = 0; column < m_grid->columnCount() && !placed; ++column) {
                if (m_grid->model()->index(row, column).flags() & Qt::ItemIsEditable) {
                    m_grid->setCurrentCell(row, column, QItemSelectionModel::ClearAndSelect);
                    placed = true;
                }
            }
        }
    }
    m_grid->setFocus();
}
