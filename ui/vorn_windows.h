#pragma once

#include "about_box.h"
#include "cell_setup_editor.h"
#include "corr_editor.h"
#include "design/design_state.h"
#include "main_window.h"
#include "run_box.h"
#include "var_info_editor.h"
#include "window_texts.h"

class UiDialogs;

// The program's six windows, created together in their start-up order: the main window,
// the cell setup editor, the About box, the correlation editor, the variable editor and
// the information box, all hidden; then the texts over them. The other windows are
// children of the main window, so they open centred over it. They live as long as this.
class VornWindows final {
public:
    VornWindows(vorn::DesignState& design, UiDialogs& dialogs);

    TForm1 form1;
    TformCellSetup formCellSetup;
    TAboutVORN aboutVORN;
    TformCorrelations formCorrelations;
    TformVarInfo formVarInfo;
    TRunBox runBox;
    WindowTexts texts;

    // Shows the main window centred on the desktop.
    void showMainWindow();
};
