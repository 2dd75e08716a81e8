#pragma once

#include "design/design_state.h"
#include "editor_window.h"

class QFrame;
class QLabel;
class QPushButton;

// The "Cell Setup" editor: a modal window over the main window whose grid StringGrid1
// holds, for every cell of the design, its levels, its size and its means as texts.
// Created once at start-up, hidden between uses. Its commands forward to the core
// (cell_setup_logic.h); the main window lays the grid out before showing it.
class TformCellSetup final : public EditorWindow {
    Q_OBJECT

public:
    explicit TformCellSetup(vorn::DesignState& design, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;

    QFrame* Panel2 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* btncellequal1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;

    QFrame* Panel3 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* btncellmeandefault = nullptr;
    QPushButton* Button7 = nullptr;

    QLabel* Label4 = nullptr;

    void BitBtnOKClick() override;
    void BitBtnCancelClick() override;

public slots:
    void btncellequal1Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void btncellmeandefaultClick();
    void Button7Click();

private:
    void createSizeButtons();
    void createMeanButtons();
    void createCommands();
    void setAllSizes(vorn::Int32 size);
};
