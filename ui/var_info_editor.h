#pragma once

#include <QDialog>

#include "design_state.h"

class StringGrid;

// The "Variable Information" editor: a modal window over the main window whose grid
// StringGrid1 holds the design's texts. Created once at start-up, hidden between uses.
class TformVarInfo final : public QDialog {
    Q_OBJECT

public:
    explicit TformVarInfo(vorn::DesignState& design, QWidget* parent = nullptr);

    StringGrid* StringGrid1 = nullptr;

private:
    vorn::DesignState& m_design;
};
