#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "design/design_state.h"
#include "design/design_texts.h"
#include "wizard/step2_ok.h"

class QAction;
class QMenuBar;
class QPushButton;
class QScrollArea;
class StringGrid;
class TRunBox;
class UiDialogs;

// What the three grid editors share: a modal window with a menu bar above a client
// area of a given size, no close box, a grid, and OK and Cancel, each a button that
// also answers Enter or Esc and a menu item. A command's button closes the window
// after the command has run (its modal result), unless the command asked to keep it
// open; the menu item of the same command leaves the window as the command left it.
//
// The window opens at its client area's size where the screen holds it, and is cut
// down to the screen where it does not, the client area scrolling. It may be made
// larger: the grid then takes the extra room, and the controls to its right and
// below it move with its edges, so that a design at full capacity shows more cells.
//
// Cancel (button, Esc or menu item) asks first when entries have been typed into the
// grid since the editor was opened for editing (startEditing()); kept, the window stays
// open as it was.
class EditorWindow : public QDialog {
    Q_OBJECT

public:
    // The texts over all windows, the information box and the message boxes. Set once
    // at start-up.
    void attach(vorn::DesignTexts& texts, TRunBox& runBox, UiDialogs& dialogs);

    // Called by what opens the editor for a round of editing, not when the editor is
    // shown again after an OK refused its values: no entry counts as typed any more.
    void startEditing() { m_typed = false; }

    // Gives the window the size it opens with on a screen whose available area is
    // `available`: its present size (at first, the menu bar over the client area) where
    // that fits with the frame, else cut down to the screen. Each showing does this
    // with the screen the window opens on.
    void fitTo(const QRect& available);

    // The parts every editor has, made by createGrid() and createOkCancel().
    StringGrid* StringGrid1 = nullptr;
    QPushButton* BitBtnCancel = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QAction* Cancel1 = nullptr;
    QAction* OK1 = nullptr;

signals:
    // What an editor's commands mean for the wizard; the main window reacts to them.
    void step2Enabled();       // ok_step2 and lbl_step2 enabled
    void cellMeansDisabled();  // btnCellMeans disabled
    void step3Enabled();       // ok_step3 and lbl_step3 enabled

public slots:
    // Each editor's OK and Cancel. Neither closes the window itself: the buttons do by
    // their modal results (Accepted, Rejected), the menu items leave it open.
    virtual void BitBtnOKClick() = 0;
    virtual void BitBtnCancelClick() = 0;

protected:
    EditorWindow(vorn::DesignState& design, QWidget* parent, const QString& name, const QString& title,
                 const QSize& clientSize, const QColor& background);

    // The area below the menu bar, where the controls go, at their places for the
    // client area's given size.
    [[nodiscard]] QWidget* client() const { return m_client; }
    [[nodiscard]] QMenuBar* menu() const { return m_menu; }

    // Creates the grid StringGrid1 at `place` in the client area, its texts `fontPixels`
    // high in a narrowed face so that headings fit the fixed column widths. Tab moves
    // from cell to cell when `tabMovesBetweenCells` (and leaves the grid from its last
    // cell), else it leaves the grid. The grid takes the room the window gains.
    void createGrid(const QRect& place, int fontPixels, bool tabMovesBetweenCells);

    // Creates OK and Cancel: the buttons BitBtnOK and BitBtnCancel at their places in
    // the client area, with the standard glyphs (and bold captions where `bold`), and
    // the menu items Cancel1 and OK1 after those the menu bar already holds. Enter
    // presses OK and Esc presses Cancel, unless a cell is being edited: there Enter
    // stores the cell's text and Esc drops it (StringGrid).
    void createOkCancel(const QString& okCaption, const QRect& okPlace, const QString& cancelCaption,
                        const QRect& cancelPlace, bool bold);

    // Called by a command that must leave the window open even when its button ran it.
    void keepOpen() { m_keepOpen = true; }

    // Ends an in-place edit of the grid with its text stored, so that a command reads
    // what was typed. Every command calls it first.
    void finishGridEdit();

    // What the OK of a step 2 editor shows once the core has run it: step 2's OK made
    // available where the result enables it; then a refused conversion ends OK at its
    // cell, the window staying open; else the information lines, if any, and the window
    // closes accepted.
    void showStep2Ok(const vorn::Step2OkResult& result);
    // The Cancel of a step 2 editor: the cell setup button shut where
    // `disableCellMeans`, and the window closes rejected.
    void showStep2Cancel(bool disableCellMeans);

    [[nodiscard]] vorn::DesignTexts& texts() const { return *m_texts; }
    void showInfo(const std::vector<std::string>& lines);
    void showError(const std::string& text);
    // The error box of a cell that is no number: the conversion's text, then on a line
    // of its own `cellLine`, which names the cell, when there is one.
    void showConversionError(const std::string& text, const std::string& cellLine);

    // Runs a command's core work; an exception leaving the core ends the command with
    // the error box (a slot must not let it escape).
    void guarded(const std::function<void()>& command);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void setVisible(bool visible) override;

    vorn::DesignState& m_design;

private:
    // A click on `button` runs `handler`, then closes the window with `result` unless
    // the handler called keepOpen() or already closed it; `item` runs `handler` alone.
    void bindCommand(QPushButton* button, QAction* item, void (EditorWindow::*handler)(), QDialog::DialogCode result);
    void closeByButton(QDialog::DialogCode result);
    // Cancel's command: asks before typed entries go, then runs BitBtnCancelClick.
    void cancelCommand();

    QMenuBar* m_menu = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_client = nullptr;  // an EditorClient, which stretches the grid
    bool m_keepOpen = false;
    bool m_typed = false;
    bool m_sized = false;  // given the client area's size at the first fitTo()

    vorn::DesignTexts* m_texts = nullptr;
    TRunBox* m_runBox = nullptr;
    UiDialogs* m_dialogs = nullptr;
};
