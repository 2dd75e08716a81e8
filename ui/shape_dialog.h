#pragma once

#include <vector>

#include <QDialog>

#include "design/design_state.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class UiDialogs;

// Step 2's Score Shapes...: a row for each variable, its shape (normal or skewed), the
// skewness and excess kurtosis of its observed score, and beside them what cannot be
// made at its reliability, updated as the user types; and whether the correlations are
// those of the scores as written. OK refuses a row with a message (ShapeEditorOk),
// naming the variable, and puts the focus in its box; otherwise it stores the shapes in
// the design's extensions. Cancel, Esc and closing the window keep what the design had.
class ShapeDialog final : public QDialog {
    Q_OBJECT

public:
    ShapeDialog(vorn::DesignState& design, UiDialogs& dialogs, QWidget* parent = nullptr);

    void accept() override;

    // Row v (from 0) at [v]; named ShapeKind1, ShapeSkewness1, ShapeKurtosis1,
    // ShapeMessage1, ... and ShapeAsWritten for tests.
    std::vector<QComboBox*> kindBoxes;
    std::vector<QLineEdit*> skewnessBoxes;
    std::vector<QLineEdit*> kurtosisBoxes;
    std::vector<QLabel*> messages;
    QCheckBox* asWritten = nullptr;

private:
    void updateRow(int v);

    vorn::DesignState& m_design;
    UiDialogs& m_dialogs;
};
