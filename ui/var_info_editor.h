/*
 * Declares the variable editor, whose buttons lead to slots that work on the design and the grid's
 * texts. The widget pointers stay null until the constructor's create functions fill them, and
 * Qt's parent tree owns the widgets, so they are not deleted here.
 */
#pragma once

#include "design/design_state.h"
#include "editor_window.h"
#include "wizard/var_info_logic.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

// The "Variable Information" editor: a modal window over the main window whose grid
// StringGrid1 holds the six parameters of each variable as texts. Created once at
// start-up, hidden between uses. Its commands forward to the core (var_info_logic.h).
class TformVarInfo final : public EditorWindow {
    Q_OBJECT

public:
    explicit TformVarInfo(vorn::DesignState& design, QWidget* parent = nullptr);

    // The box on the right: Button1 sets all columns to their defaults, the others one column
    // each.
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* btnpopmeandefault = nullptr;
    QPushButton* btnstddevdefault = nullptr;
    QPushButton* btnreliabilitydefault = nullptr;
    QPushButton* btndecimalsdefault = nullptr;
    QPushButton* btnminscoredefault = nullptr;
    QPushButton* btnmaxscoredefault = nullptr;

    // The panel under the grid, built to the same pattern for copying ROW 1 down the columns.
    QFrame* Panel3 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* btnpopmeanrow1 = nullptr;
    QPushButton* btnstddevrow1 = nullptr;
    QPushButton* btnreliabilityrow1 = nullptr;
    QPushButton* btndecimalsrow1 = nullptr;
    QPushButton* btnminscorerow1 = nullptr;
    QPushButton* btnmaxscorerow1 = nullptr;

    QLabel* Label3 = nullptr;

    void BitBtnOKClick() override;
    void BitBtnCancelClick() override;

public slots:
    void Button1Click();
    void btnpopmeandefaultClick();
    void btnstddevdefaultClick();
    void btnreliabilitydefaultClick();
    void btndecimalsdefaultClick();
    void btnminscoredefaultClick();
    void btnmaxscoredefaultClick();

    void Button2Click();
    void btnpopmeanrow1Click();
    void btnstddevrow1Click();
    void btnreliabilityrow1Click();
    void btndecimalsrow1Click();
    void btnminscorerow1Click();
    void btnmaxscorerow1Click();

private:
    // For the constructor only: a second call would build another set of widgets or connect the
    // buttons twice.
    void createDefaultButtons();
    void createRow1Buttons();
    void createCommands();
    void connectFillButtons();

    void setColumnDefault(vorn::VarColumn column);
    void copyColumnRow1(vorn::VarColumn column);
};
