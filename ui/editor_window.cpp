#include "editor_window.h"

#include <utility>

#include <QAction>
#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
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

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

Qt::KeyboardModifiers withoutKeypad(Qt::KeyboardModifiers modifiers) {
    return modifiers & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
}

}  // namespace

EditorGridDelegate::EditorGridDelegate(Keys keys, QObject* parent)
    : QStyledItemDelegate(parent), m_keys(std::move(keys)) {}

QWidget* EditorGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        keepSingleLine(line);
    return editor;
}

bool EditorGridDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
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
        emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return true;
    }
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && m_keys.tabOut) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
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

void EditorWindow::attach(vorn::DesignTexts& texts, TRunBox& runBox, UiDialogs& dialogs) {
    m_texts = &texts;
    m_runBox = &runBox;
    m_dialogs = &dialogs;
}

void EditorWindow::createGrid(const QRect& place, int fontPixels, bool tabMovesBetweenCells) {
    StringGrid1 = new StringGrid(m_client);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(place);
    QFont narrow = StringGrid1->font();
    narrow.setPixelSize(fontPixels);
    narrow.setStretch(QFont::SemiCondensed);
    StringGrid1->setFont(narrow);
    StringGrid1->setTabKeyNavigation(tabMovesBetweenCells);

    EditorGridDelegate::Keys keys;
    keys.enter = [this] {
        if (BitBtnOK)
            BitBtnOK->click();
    };
    if (!tabMovesBetweenCells)
        keys.tabOut = [this](bool forward) { focusNextPrevChild(forward); };
    StringGrid1->setItemDelegate(new EditorGridDelegate(std::move(keys), StringGrid1));
}

void EditorWindow::createOkCancel(const QString& okCaption, const QRect& okPlace, const QString& cancelCaption,
                                  const QRect& cancelPlace, bool bold) {
    // Cancel first, so that it comes first in the tab order.
    BitBtnCancel = named(new QPushButton(cancelCaption, m_client), "BitBtnCancel");
    BitBtnCancel->setGeometry(cancelPlace);
    BitBtnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BitBtnOK = named(new QPushButton(okCaption, m_client), "BitBtnOK");
    BitBtnOK->setGeometry(okPlace);
    BitBtnOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    if (bold) {
        look::setBold(BitBtnCancel);
        look::setBold(BitBtnOK);
    }
    BitBtnOK->setDefault(true);

    Cancel1 = named(m_menu->addAction(tr("Cancel")), "Cancel1");
    OK1 = named(m_menu->addAction(tr("OK")), "OK1");
    bindCommand(BitBtnOK, OK1, &EditorWindow::BitBtnOKClick, QDialog::Accepted);
    bindCommand(BitBtnCancel, Cancel1, &EditorWindow::BitBtnCancelClick, QDialog::Rejected);
}

void EditorWindow::bindCommand(QPushButton* button, QAction* item, void (EditorWindow::*handler)(),
                               QDialog::DialogCode result) {
    connect(button, &QPushButton::clicked, this, [this, handler, result] {
        m_keepOpen = false;
        (this->*handler)();
        closeByButton(result);
    });
    connect(item, &QAction::triggered, this, handler);
}

void EditorWindow::finishGridEdit() {
    if (!StringGrid1)
        return;
    const QModelIndex index = StringGrid1->currentIndex();
    QWidget* const editor = index.isValid() ? StringGrid1->indexWidget(index) : nullptr;
    if (!editor)
        return;
    QAbstractItemDelegate* const delegate = StringGrid1->itemDelegate();
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void EditorWindow::showStep2Ok(const vorn::Step2OkResult& result) {
    if (result.enable_step2)
        emit step2Enabled();
    if (!result.conversion.Ok()) {
        // Closing would hide the cell to correct; what was typed stays in the grid.
        keepOpen();
        showConversionError(result.conversion.Message(), result.conversion_cell);
        return;
    }
    if (!result.info_lines.empty())
        showInfo(result.info_lines);
    accept();
}

void EditorWindow::showStep2Cancel(bool disableCellMeans) {
    if (disableCellMeans)
        emit cellMeansDisabled();
    reject();
}

void EditorWindow::showInfo(const std::vector<std::string>& lines) { m_runBox->showLines(toQStringList(lines)); }

void EditorWindow::showError(const std::string& text) { m_dialogs->error(this, QString::fromStdString(text)); }

void EditorWindow::showConversionError(const std::string& text, const std::string& cellLine) {
    showError(cellLine.empty() ? text : text + '\n' + cellLine);
}

void EditorWindow::guarded(const std::function<void()>& command) { guardedAction(*m_dialogs, this, command); }

void EditorWindow::closeByButton(QDialog::DialogCode result) {
    const bool keep = std::exchange(m_keepOpen, false);
    if (!keep && isVisible())
        done(result);
}

void EditorWindow::keyPressEvent(QKeyEvent* event) {
    if (withoutKeypad(event->modifiers()) == Qt::NoModifier) {
        if (event->key() == Qt::Key_Escape && BitBtnCancel) {
            BitBtnCancel->click();
            return;
        }
        if (isEnterKey(event->key()) && BitBtnOK) {
            BitBtnOK->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    // No close box: the window is left through OK or Cancel only.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void EditorWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!StringGrid1)
        return;
    // Typing goes to the current cell, so it must be one that takes text: the layout
    // may have changed the fixed columns since the grid last placed it.
    const QModelIndex current = StringGrid1->currentIndex();
    if (!current.isValid() || !(current.flags() & Qt::ItemIsEditable)) {
        bool placed = false;
        for (int row = 0; row < StringGrid1->rowCount() && !placed; ++row) {
            for (int column = 0; column < StringGrid1->columnCount() && !placed; ++column) {
                if (StringGrid1->model()->index(row, column).flags() & Qt::ItemIsEditable) {
                    StringGrid1->setCurrentCell(row, column, QItemSelectionModel::ClearAndSelect);
                    placed = true;
                }
            }
        }
    }
    StringGrid1->setFocus();
}
