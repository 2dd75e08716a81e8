#pragma once

#include <array>

#include <QDialog>

#include "design/design_state.h"
#include "wizard/within_editor_logic.h"

class QLineEdit;
class UiDialogs;

// Step 2's Within Factors...: declares that the design's variables are the repeated
// measures of one to three within-subject factors, a row each of the name, the number
// of levels and the levels' labels separated by commas. OK checks the rows as the
// setup file's block is checked (WithinEditorOk), tells the user what is refused,
// naming the field, and puts the focus in its box; otherwise it stores them in the
// design's extensions. Cancel, Esc and closing the window keep what the design had.
class WithinDialog final : public QDialog {
    Q_OBJECT

public:
    WithinDialog(vorn::DesignState& design, UiDialogs& dialogs, QWidget* parent = nullptr);

    void accept() override;

    // Each row's boxes, row w (from 0) at [w]; named WithinName1, WithinLevels1,
    // WithinLabels1, ... for tests.
    std::array<QLineEdit*, vorn::kMaxWithinFactors> nameBoxes{};
    std::array<QLineEdit*, vorn::kMaxWithinFactors> levelBoxes{};
    std::array<QLineEdit*, vorn::kMaxWithinFactors> labelBoxes{};

private:
    vorn::DesignState& m_design;
    UiDialogs& m_dialogs;
};
