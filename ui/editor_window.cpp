#include "editor_window.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QAction>
#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QStringList>
#include <QStyle>
#include <QVBoxLayout>

#include "dialogs.h"
#include "run_box.h"
#include "screen_fit.h"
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

// The client area: the controls at their places for its given size, which is also
// its least. Given more room, the grid grows by the extra width and height; a control
// wholly to the right of the grid moves right by the extra width, one wholly below it
// down by the extra height, and one of these beyond the middle of the grid along the
// other axis moves along that axis too, so that the controls at the lower right (OK
// and Cancel) stay there.
class EditorClient final : public QWidget {
public:
    EditorClient(QWidget* parent, const QSize& size) : QWidget(parent) {
        setMinimumSize(size);
        resize(size);
    }

    void setStretched(QWidget* grid) { m_grid = grid; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (!m_grid)
            return;
        if (m_places.empty()) {
            // The controls still stand where the editor put them.
            for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                m_places.push_back({child, child->geometry()});
        }
        const int wider = std::max(width() - minimumWidth(), 0);
        const int taller = std::max(height() - minimumHeight(), 0);
        QRect grid;
        for (const Place& place : m_places)
            if (place.widget == m_grid)
                grid = place.rect;
        for (const Place& place : m_places) {
            if (!place.widget)
                continue;
            if (place.widget == m_grid) {
                place.widget->setGeometry(place.rect.adjusted(0, 0, wider, taller));
                continue;
            }
            const bool right = place.rect.left() > grid.right();
            const bool below = place.rect.top() > grid.bottom();
            const bool across = right || (below && place.rect.left() > grid.center().x());
            const bool down = below || (right && place.rect.top() > grid.center().y());
            place.widget->setGeometry(place.rect.translated(across ? wider : 0, down ? taller : 0));
        }
    }

private:
    struct Place {
        QPointer<QWidget> widget;
        QRect rect;
    };
    QWidget* m_grid = nullptr;
    std::vector<Place> m_places;
};

}  // namespace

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
    m_scroll = named(new QScrollArea(this), "clientScroll");
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_client = new EditorClient(m_scroll, clientSize);
    m_client->setObjectName(QStringLiteral("client"));
    look::setBackground(m_client, background);
    m_scroll->setWidget(m_client);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menu);
    layout->addWidget(m_scroll);
}

void EditorWindow::fitTo(const QRect& available) {
    // The menu bar has its commands, and so its height, only once the editor is built.
    const int menuHeight = m_menu->sizeHint().height();
    if (!m_sized) {
        resize(m_client->minimumWidth(), m_client->minimumHeight() + menuHeight);
        m_sized = true;
    }
    if (available.isEmpty())
        return;
    QSize room = roomInside(available, frameAllowance(this));
    room.rheight() -= menuHeight;
    const QSize content = size() - QSize(0, menuHeight);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    const QSize shown = scrolledSize(content, room, bar);
    if (shown != content)
        resize(shown.width(), shown.height() + menuHeight);
}

void EditorWindow::setVisible(bool visible) {
    // Sized before the dialog centres itself over the main window, which also keeps it
    // on the screen.
    if (visible && !isVisible())
        fitTo(availableArea(this));
    QDialog::setVisible(visible);
}

// Only the addresses are kept, so the three objects must outlive the window's use of them.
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
    static_cast<EditorClient*>(m_client)->setStretched(StringGrid1);
    connect(StringGrid1, &StringGrid::cellTyped, this, [this] { m_typed = true; });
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
    bindCommand(BitBtnCancel, Cancel1, &EditorWindow::cancelCommand, QDialog::Rejected);
}

void EditorWindow::cancelCommand() {
    finishGridEdit();
    if (m_typed && !m_dialogs->confirmDiscard(this, tr("Discard the entries typed in this window?"))) {
        keepOpen();
        return;
    }
    BitBtnCancelClick();
    m_typed = false;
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
    // Reads and clears the request in one step, so that a keepOpen() serves a single click.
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
        // A spontaneous event comes from the window system, for example from Alt+F4. A close()
        // called by the program is not spontaneous and goes on to QDialog.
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
