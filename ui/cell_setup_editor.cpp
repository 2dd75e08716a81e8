#include "cell_setup_editor.h"

#include "string_grid.h"
#include "window_look.h"

TformCellSetup::TformCellSetup(vorn::DesignState& design, QWidget* parent)
    : QDialog(parent, look::fixedDialogFlags()), m_design(design) {
    setObjectName(QStringLiteral("formCellSetup"));
    setWindowTitle(tr("Cell Setup"));
    setFixedSize(762, 449);
    look::setBackground(this, look::kSilver);

    StringGrid1 = new StringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(8, 40, 745, 233);
    StringGrid1->setAllColumnWidths(80);
}
